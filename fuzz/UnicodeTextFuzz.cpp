// The decoding of the kernel's and other programs' bytes into UTF-8 text, which every parser
// above leans on, and the case and class lookups run on what it yields.
#include "base/UnicodeText.hpp"
#include "fuzz/FuzzInput.hpp"

using namespace tarnwick;

namespace {

// The characters that act instead of showing, listed apart from the code that replaces them.
bool acts(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
           c == 0x200F || c == 0x061C;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::asText(data, size);
    const bool valid = text::isValidUtf8(bytes);

    const std::string sanitized = text::sanitizeUtf8(bytes);
    fuzz::require(text::isValidUtf8(sanitized), "sanitizeUtf8 yields UTF-8");
    fuzz::require(!valid || sanitized == bytes, "valid UTF-8 passes unchanged");
    const std::string decoded = text::decodeLossy(bytes);
    fuzz::require(text::isValidUtf8(decoded) && decoded.find('\0') == std::string::npos,
                  "decodeLossy yields UTF-8 up to the first NUL");
    const std::string name = text::shortName(bytes);
    fuzz::require(name.size() <= text::kShortNameBytes && text::isValidUtf8(name),
                  "shortName yields at most 127 bytes of UTF-8");
    fuzz::require(decoded.starts_with(name), "shortName cuts decodeLossy's text");

    const std::u32string codePoints = text::toCodePoints(bytes);
    const std::string again = text::fromCodePoints(codePoints);
    fuzz::require(again == sanitized, "code points and back give the sanitized text");
    fuzz::require(text::isValidUtf8(text::toLower(bytes)), "toLower yields UTF-8");

    const std::string safe = text::displaySafe(bytes);
    fuzz::require(text::isValidUtf8(safe), "displaySafe yields UTF-8");
    const std::u32string shown = text::toCodePoints(safe);
    fuzz::require(shown.size() == codePoints.size(), "displaySafe replaces character by character");
    for (size_t i = 0; i < shown.size(); ++i)
        fuzz::require(!acts(shown[i]) && (shown[i] == codePoints[i] || shown[i] == 0xFFFD),
                      "displaySafe leaves only characters that show");
    for (const char32_t c : codePoints) {
        text::isLetter(c);
        text::isNumeric(c);
        text::isLetterOrNumber(c);
        text::isWhiteSpace(c);
    }
    return 0;
}
