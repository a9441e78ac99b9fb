// The decoding of the kernel's and other programs' bytes into UTF-8 text, which every parser
// above leans on, and the case and class lookups run on what it yields.
#include "base/UnicodeText.hpp"
#include "fuzz/FuzzInput.hpp"

using namespace tarnwick;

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
    for (const char32_t c : codePoints) {
        text::isLetter(c);
        text::isNumeric(c);
        text::isLetterOrNumber(c);
        text::isWhiteSpace(c);
    }
    return 0;
}
