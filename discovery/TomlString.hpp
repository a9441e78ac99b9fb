#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick {

// The text of the TOML string that `value` (what follows a key's "=") holds: a basic
// string in double quotes with its escapes, or a literal string in apostrophes, on one line,
// with white space around it and perhaps a comment after it. Nothing for any other value,
// an invalid escape, an unterminated string, a multi-line string or bytes that are not
// UTF-8.
std::optional<std::string> parseTomlString(std::string_view value);

} // namespace tarnwick
