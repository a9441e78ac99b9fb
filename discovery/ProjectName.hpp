#pragma once

#include <optional>
#include <string>

// A process's display name: the project's name from its marker file, else the directory's
// name, else the command cleaned up.
namespace tarnwick {

// The "name" member of a JSON marker (package.json, composer.json), last path piece.
std::optional<std::string> readJSONName(const std::string& file);
// The first line of a TOML marker (pyproject.toml, Cargo.toml) that starts with "name" and
// sets it to a non-empty TOML string, whatever table the line stands in.
std::optional<std::string> readTOMLName(const std::string& file);
// The last piece of go.mod's module path.
std::optional<std::string> readGoModuleName(const std::string& file);
// The first marker file of the directory that yields a name.
std::optional<std::string> projectName(const std::string& directory);
// The command without a parenthesised role.
std::string fallbackName(const std::string& command);
std::string resolveDisplayName(const std::optional<std::string>& cwd, const std::string& command);

} // namespace tarnwick
