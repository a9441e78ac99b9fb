#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick::cli {

// Pieces of JSON appended to `out`, for output written as it is produced instead of built as
// a document first.

// A string literal. `utf8` must be valid UTF-8; controls, quotes and backslashes are escaped.
void appendJsonString(std::string& out, std::string_view utf8);
// The shortest text that reads back as `value`, always with a fraction or an exponent so that
// it reads back as a floating-point number; null for NaN and the infinities.
void appendJsonNumber(std::string& out, double value);
void appendJsonNumber(std::string& out, int64_t value);
void appendJsonNumber(std::string& out, uint64_t value);

} // namespace tarnwick::cli
