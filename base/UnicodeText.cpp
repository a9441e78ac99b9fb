/*
 * Checks, cleans, converts and classifies text. The functions that take UTF-8 rely on decodeOne,
 * which moves an index forward by at least one byte per call, so their loops always end. The
 * cleaning ones build on each other: shortName cuts what decodeLossy returns, and that comes from
 * sanitizeUtf8. Beyond ASCII, letters and case are asked of the C library through utf8Locale
 * rather than the process's current locale, while numerals come from a table.
 */
#include "base/UnicodeText.hpp"

#include <algorithm>
#include <array>
#include <clocale>
#include <cwctype>
#include <locale.h>
#include <utility>

namespace tarnwick::text {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one sequence at `i`; returns the code point and advances `i`, or U+FFFD for an
// invalid sequence (advancing by its maximal valid prefix, as WHATWG and Python do).
std::pair<char32_t, bool> decodeOne(std::string_view s, size_t& i) {
    // `i` must be below the size; callers test that before each call.
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return {b0, true};
    }
    int length = 0;
    char32_t cp = 0;
    // Limits for the second byte, narrowed below for four lead bytes and reset after it. They keep
    // out overlong forms (E0 80), surrogates (ED A0 would begin U+D800) and values past U+10FFFF
    // (F4 90).
    unsigned char lo = 0x80, hi = 0xBF;
    // C0 and C1 are left out because they could only spell ASCII in two bytes.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        ++i;
        return {kReplacement, false};
    }
    size_t j = i + 1;
    for (int k = 1; k < length; ++k, ++j) {
        if (j >= s.size()) {
            i = j;
            return {kReplacement, false};
        }
        const auto b = static_cast<unsigned char>(s[j]);
        if (b < lo || b > hi) {
            // The byte that does not fit is left for the next call: E2 82 41 gives one U+FFFD for
            // two bytes, then "A".
            i = j;
            return {kReplacement, false};
        }
        lo = 0x80;
        hi = 0xBF;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC, the euro
        // sign.
        cp = (cp << 6) | (b & 0x3F);
    }
    i = j;
    return {cp, true};
}

// Control characters, tab and line feed among them, line and paragraph separators, and the marks
// that steer text direction. Shown raw, these could break or reorder the text around them.
bool actsInsteadOfShowing(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// Created once, on first use, and kept for the life of the process. Where "C.UTF-8" is missing,
// the locale named by the environment takes its place.
locale_t utf8Locale() {
    static const locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        return l ? l : newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    }();
    return loc;
}

// Decimal digits outside ASCII and the common other numerics (Nd, Nl, No), by block.
constexpr std::array<std::pair<char32_t, char32_t>, 48> kNumericRanges{{
    {0x00B2, 0x00B3}, {0x00B9, 0x00B9}, {0x00BC, 0x00BE},   {0x0660, 0x0669}, {0x06F0, 0x06F9},
    {0x07C0, 0x07C9}, {0x0966, 0x096F}, {0x09E6, 0x09EF},   {0x0A66, 0x0A6F}, {0x0AE6, 0x0AEF},
    {0x0B66, 0x0B6F}, {0x0BE6, 0x0BF2}, {0x0C66, 0x0C6F},   {0x0CE6, 0x0CEF}, {0x0D66, 0x0D78},
    {0x0DE6, 0x0DEF}, {0x0E50, 0x0E59}, {0x0ED0, 0x0ED9},   {0x0F20, 0x0F33}, {0x1040, 0x1049},
    {0x1090, 0x1099}, {0x1369, 0x137C}, {0x16EE, 0x16F0},   {0x17E0, 0x17E9}, {0x1810, 0x1819},
    {0x1946, 0x194F}, {0x19D0, 0x19DA}, {0x1A80, 0x1A99},   {0x1B50, 0x1B59}, {0x1BB0, 0x1BB9},
    {0x1C40, 0x1C49}, {0x1C50, 0x1C59}, {0x2070, 0x2070},   {0x2074, 0x2079}, {0x2080, 0x2089},
    {0x2150, 0x2189}, {0x2460, 0x249B}, {0x24EA, 0x24FF},   {0x2776, 0x2793}, {0x3007, 0x3007},
    {0x3021, 0x3029}, {0x3038, 0x303A}, {0x3192, 0x3195},   {0x3220, 0x3229}, {0xA620, 0xA629},
    {0xA8D0, 0xA8D9}, {0xFF10, 0xFF19}, {0x1D7CE, 0x1D7FF},
}};

} // namespace

bool isValidUtf8(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();)
        if (!decodeOne(bytes, i).second) return false;
    return true;
}

// Takes a Unicode scalar value and picks the length by range. U+00E9 needs two bytes: 0xE9 >> 6 is
// 3, giving C3, and the low six bits, 0x29, give A9.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

namespace {

// The bytes with every character that is not valid UTF-8, or that `keep` refuses, replaced.
template <typename Keep> std::string replacing(std::string_view bytes, Keep keep) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const size_t start = i;
        const auto [cp, ok] = decodeOne(bytes, i);
        // Accepted characters keep their original bytes. A replacement takes three, so a lone FF
        // grows to EF BF BD and the result can be longer than the input.
        if (ok && keep(cp))
            out.append(bytes.substr(start, i - start));
        else
            appendUtf8(out, kReplacement);
    }
    return out;
}

} // namespace

std::string sanitizeUtf8(std::string_view bytes) {
    return replacing(bytes, [](uint32_t) { return true; });
}

std::string displaySafe(std::string_view bytes) {
    return replacing(bytes, [](uint32_t cp) { return !actsInsteadOfShowing(cp); });
}

std::string decodeLossy(std::string_view bytes) {
    // Text after the first NUL is dropped. Without one, find returns npos and min turns that into
    // the full size.
    return sanitizeUtf8(bytes.substr(0, std::min(bytes.find('\0'), bytes.size())));
}

// The cut comes after the cleaning, because replacements lengthen the text. The result can fall a
// few bytes short of the limit, but never ends in half a character.
std::string shortName(std::string_view bytes) {
    std::string name = decodeLossy(bytes);
    if (name.size() > kShortNameBytes) {
        size_t end = kShortNameBytes;
        // Back over continuation bytes to the start of the character that crosses the cut.
        while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80)
            --end;
        name.resize(end);
    }
    return name;
}

std::u32string toCodePoints(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();)
        out += decodeOne(utf8, i).first;
    return out;
}

std::string fromCodePoints(std::u32string_view codePoints) {
    std::string out;
    out.reserve(codePoints.size());
    for (char32_t cp : codePoints)
        appendUtf8(out, cp);
    return out;
}

// The result may differ from the input in byte length, so offsets into one do not hold for the
// other.
std::string toLower(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) { // fast path: ASCII
            out += static_cast<char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
            ++i;
            continue;
        }
        const char32_t cp = decodeOne(utf8, i).first;
        if (cp == 0x0130) { // the one unconditional multi-character lower-case mapping
            // An "i" followed by U+0307, the combining dot above; towlower_l can return only one
            // character.
            out += "i\xCC\x87";
            continue;
        }
        appendUtf8(out, static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), utf8Locale())));
    }
    return out;
}

bool isNumeric(char32_t c) {
    if (c >= '0' && c <= '9') return true;
    if (c < 0x80) return false;
    return std::any_of(kNumericRanges.begin(), kNumericRanges.end(),
                       [c](const auto& r) { return c >= r.first && c <= r.second; });
}

bool isLetter(char32_t c) {
    // Setting bit 0x20 folds capitals onto small letters. The neighbours stay outside: "@" becomes
    // 0x60, just below "a", and "[" becomes 0x7B, just above "z".
    if (c < 0x80) return (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    // glibc counts digits of other scripts as alphabetic, so numerals are ruled out first.
    return !isNumeric(c) && iswalpha_l(static_cast<wint_t>(c), utf8Locale());
}

bool isLetterOrNumber(char32_t c) {
    // Numerals are already settled here, so beyond ASCII iswalpha_l is asked directly; isLetter
    // would search the table again.
    return isNumeric(c) ||
           (c >= 0x80 ? iswalpha_l(static_cast<wint_t>(c), utf8Locale()) != 0 : isLetter(c));
}

// A fixed list, independent of any locale. It includes the no-break spaces U+00A0 and U+202F, and
// the range in the default case stops just before the zero-width U+200B.
bool isWhiteSpace(char32_t c) {
    switch (c) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

} // namespace tarnwick::text
