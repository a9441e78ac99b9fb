#pragma once

#include "discovery/ListeningSocketSource.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// /usr/sbin/lsof when it exists, else /usr/bin/lsof.
std::string lsofPath();
// Runs lsof with `arguments`; its standard output when it started and printed valid UTF-8.
std::optional<std::string> runLsof(const std::vector<std::string>& arguments);
// runLsof with the program given, so tests can stand a script of their own in for lsof.
std::optional<std::string> runLsofProgram(const std::string& program,
                                          const std::vector<std::string>& arguments);
std::vector<ListeningPort> parseLsofOutput(std::string_view text);
std::optional<int64_t> extractPort(std::string_view name);
std::vector<ListeningPort> scanListeningSockets();
// The working directory through lsof's cwd descriptor.
std::optional<std::string> lsofWorkingDirectory(int32_t pid);
// The first non-empty name field of lsof's field output.
std::optional<std::string> parseLsofWorkingDirectory(std::string_view text);

class LsofSocketSource final : public ListeningSocketSource {
public:
    std::vector<ListeningPort> scan() override { return scanListeningSockets(); }
};

} // namespace tarnwick
