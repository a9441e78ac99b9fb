#pragma once

// The commands run in the test's own process over a fake machine: scripted listening
// processes, ports whose owner nobody can read, a signaller that refuses whom the test says,
// and recorders for the terminal, tmux and browser calls.

#include "app/cli/CommandParts.hpp"
#include "app/cli/Commands.hpp"
#include "tests/support/FakeMachine.hpp"

#include <algorithm>
#include <set>
#include <sstream>

namespace tarnwick::testing {

// Refuses the pids in `refused`, as the kernel refuses another user's process or one that
// has just ended.
class RefusingSignaller : public ProcessSignaller {
public:
    bool signal(int32_t pid, uint64_t, int signalNumber) override {
        sent.emplace_back(pid, signalNumber);
        return !refused.contains(pid);
    }
    std::set<int32_t> refused;
    std::vector<std::pair<int32_t, int>> sent; // every attempt, refused or not
};

struct FakeCommandLine {
    struct Result {
        int status = -1;
        std::string out, err;
    };
    using Command = int (*)(const std::vector<std::string>&, std::ostream&, std::ostream&,
                            const cli::CommandParts&);

    // A process of the user's that listens on `port`, on terminal pts/PID when `onTty`.
    void listen(int32_t pid, const std::string& command, int64_t port, bool onTty = false) {
        machine.addProcess(pid, command, "/home/dev/" + command);
        listening.push_back({pid, command, port});
        machine.sockets->setPorts(listening);
        if (onTty) ttys.insert(pid);
    }

    cli::CommandParts parts() {
        cli::CommandParts parts;
        parts.system = [this](const SystemPartsOptions&) {
            SystemParts system = machine.systemParts();
            system.discovery.detectTerminal = [this](int32_t pid) {
                return ttys.contains(pid)
                           ? TerminalInfo{TerminalKind::terminal, "pts/" + std::to_string(pid)}
                           : TerminalInfo{TerminalKind::unknown, std::nullopt};
            };
            system.activateTerminal = [this](TerminalKind kind,
                                             const std::optional<std::string>& tty,
                                             const std::optional<std::string>& cwd, int32_t pid) {
                focused.push_back({kind, tty, cwd, pid});
                return focusOutcome;
            };
            system.schemeProbe = [](int64_t, double) { return std::string("http"); };
            system.signaller = signaller;
            return system;
        };
        parts.listeningPorts = [this] {
            std::vector<int64_t> ports = ownerless;
            for (const auto& socket : listening)
                ports.push_back(socket.port);
            return ports;
        };
        parts.hasDisplay = [this] { return hasDisplay; };
        parts.isWaylandSession = [this] { return wayland; };
        parts.selectTmuxPane = [this](const std::string& device) {
            if (std::find(tmuxPanes.begin(), tmuxPanes.end(), device) == tmuxPanes.end())
                return false;
            selectedPanes.push_back(device);
            return true;
        };
        parts.waitForEnd = [this](const std::vector<ProcessStart>& processes,
                                  std::chrono::milliseconds timeout) {
            waitedFor = timeout;
            std::vector<bool> running;
            for (const auto& process : processes)
                running.push_back(outliveTheWait.contains(process.pid));
            return running;
        };
        return parts;
    }

    Result run(Command command, const std::vector<std::string>& args) {
        std::ostringstream out, err;
        Result result;
        result.status = command(args, out, err, parts());
        result.out = out.str();
        result.err = err.str();
        return result;
    }

    FakeMachine machine;
    std::shared_ptr<RefusingSignaller> signaller = std::make_shared<RefusingSignaller>();
    std::vector<ListeningPort> listening;
    std::set<int32_t> ttys;
    std::vector<int64_t> ownerless; // ports that listen under an owner nobody can read
    bool hasDisplay = true;
    bool wayland = false;
    TerminalOutcome focusOutcome;       // what the terminal action comes to
    std::vector<std::string> tmuxPanes; // devices such as "/dev/pts/10" with a tmux pane
    std::vector<std::string> selectedPanes;
    std::vector<FakeMachine::Focus> focused;
    std::set<int32_t> outliveTheWait; // still running when a kill's time-out ends
    std::optional<std::chrono::milliseconds> waitedFor;
};

} // namespace tarnwick::testing
