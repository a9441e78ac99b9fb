#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text helpers shared by every layer: decoding kernel bytes, Unicode case and classes.
namespace tarnwick::text {

bool isValidUtf8(std::string_view bytes);
// The bytes up to the first NUL, as UTF-8 with each invalid sequence replaced by U+FFFD.
std::string decodeLossy(std::string_view bytes);
// Like decodeLossy, but keeps NULs and never stops early.
std::string sanitizeUtf8(std::string_view bytes);

// The most a process or device name keeps, in bytes.
inline constexpr size_t kShortNameBytes = 127;
// A name from the kernel's records: decodeLossy, then cut to at most kShortNameBytes bytes
// at a character boundary, so that the cut never leaves half a character behind.
std::string shortName(std::string_view bytes);

std::u32string toCodePoints(std::string_view utf8);
std::string fromCodePoints(std::u32string_view codePoints);
void appendUtf8(std::string& out, char32_t codePoint);

// Text for a person to read, in a terminal or on screen: valid UTF-8 in which every character
// that acts instead of showing is U+FFFD, as each invalid sequence is. Those are the C0 and C1
// controls and DEL (escape sequences, line breaks, tabs), the line and paragraph separators,
// and the bidirectional embeddings, overrides, isolates and marks, which can show a name
// reversed or carry its text into the next column.
std::string displaySafe(std::string_view bytes);

// Full Unicode lower-case mapping.
std::string toLower(std::string_view utf8);

bool isLetter(char32_t c);
bool isNumeric(char32_t c);
bool isLetterOrNumber(char32_t c);
bool isWhiteSpace(char32_t c);

} // namespace tarnwick::text
