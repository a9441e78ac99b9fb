#pragma once

// The tests' own listening program, tests/support/tarnwick_test_listener, started with both
// standard streams piped to the test: it reports its ports and pids, and ends with its input.
#include "tests/support/TestProcess.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::testing {

inline std::string listenerPath() {
    return TARNWICK_BINARY_DIR "/tests/support/tarnwick_test_listener";
}

// Options for a program that talks to the test through its standard input and output.
inline ProcessOptions piped(std::optional<std::string> argv0 = std::nullopt) {
    ProcessOptions options;
    options.input = Input::pipe;
    options.output = Output::pipe;
    options.argv0 = std::move(argv0);
    return options;
}

// The numbers after `tag` in a line such as "ports 3000 3001".
inline std::vector<long long> numbersAfter(const std::string& line, const std::string& tag) {
    std::vector<long long> numbers;
    if (line.rfind(tag + " ", 0) != 0 && line != tag) return numbers;
    size_t at = tag.size();
    while (at < line.size()) {
        size_t end = line.find(' ', at + 1);
        numbers.push_back(std::stoll(line.substr(at + 1, end - at - 1)));
        at = end == std::string::npos ? line.size() : end;
    }
    return numbers;
}

// A started listener with the ports and pids it reported.
struct TestListener {
    std::unique_ptr<TestProcess> process;
    std::vector<int64_t> ports;
    std::vector<int32_t> pids;
};

inline TestListener startListener(const std::vector<std::string>& arguments,
                                  std::optional<std::string> path = std::nullopt,
                                  std::optional<std::string> argv0 = std::nullopt) {
    TestListener listener;
    std::vector<std::string> argv{path.value_or(listenerPath()), "--until-eof"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    listener.process = std::make_unique<TestProcess>(argv, piped(std::move(argv0)));
    auto ports = listener.process->readLine();
    auto pids = listener.process->readLine();
    if (ports && pids) {
        for (long long port : numbersAfter(*ports, "ports"))
            listener.ports.push_back(port);
        for (long long pid : numbersAfter(*pids, "pids"))
            listener.pids.push_back(static_cast<int32_t>(pid));
    }
    return listener;
}

} // namespace tarnwick::testing
