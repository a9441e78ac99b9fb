#pragma once

// A tmux server of the test's own (its -L name), its sockets in a folder the program under
// test is pointed at through TMUX_TMPDIR; killed when the test ends.
#include "base/ProgramRunner.hpp"
#include "tests/support/TestProcess.hpp"

#include <string>
#include <vector>

namespace tarnwick::testing {

class TmuxServer {
public:
    TmuxServer(std::string folder, std::string name)
        : folder_(std::move(folder)), name_(std::move(name)) {}
    ~TmuxServer() { run({"kill-server"}); }

    Finished run(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), {tmux(), "-L", name_, "-f", "/dev/null"});
        return runToEnd(arguments, {.environment = environment()});
    }
    std::string query(const std::string& target, const std::string& format) const {
        auto out = run({"display-message", "-p", "-t", target, format}).out;
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    // Where the program looks for the user's tmux servers.
    std::vector<std::string> environment() const { return {"TMUX=", "TMUX_TMPDIR=" + folder_}; }

    static std::string tmux() { return program::findOnPath("tmux").value_or("/usr/bin/tmux"); }

private:
    std::string folder_;
    std::string name_;
};

} // namespace tarnwick::testing
