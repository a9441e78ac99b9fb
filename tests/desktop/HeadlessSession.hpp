#pragma once

// A desktop session of a test's own: a temporary home with its runtime folder, a session bus
// of its own configuration, and programs started into it with a clean environment (only what
// the session sets), each logging to a file in the home. Every process that carries the
// session's runtime folder in its environment ends with it, also those the bus activated.
#include "base/ProgramRunner.hpp"
#include "tests/support/Eventually.hpp"
#include "tests/support/TempDir.hpp"
#include "tests/support/TestProcess.hpp"

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tarnwick::testing {

class HeadlessSession {
public:
    struct Options {
        // sway refuses to run as root: then the session's programs run as this user.
        std::optional<std::string> user;
        // Whether the bus starts services on demand, as the desktops' own components expect.
        bool activation = false;
    };

    // The programs among `tools` that are not on PATH, separated by spaces; empty when none.
    static std::string missing(const std::vector<std::string>& tools) {
        std::string missing;
        for (const auto& tool : tools)
            if (!program::findOnPath(tool)) missing += tool + " ";
        return missing;
    }

    explicit HeadlessSession(Options options) : options_(std::move(options)) {
        for (const char* folder : {".config", ".cache", ".local/share", "runtime", "logs"})
            std::filesystem::create_directories(home_.path() / folder);
        ::chmod(runtime().c_str(), 0700);
        if (runsAsOtherUser()) {
            const passwd* account = ::getpwnam(options_.user->c_str());
            if (!account) return;
            uid_ = account->pw_uid;
            gid_ = account->pw_gid;
            ::chmod(home_.str().c_str(), 0755);
            for (const auto& entry : std::filesystem::recursive_directory_iterator(home_.path()))
                ::chown(entry.path().c_str(), uid_, gid_);
            ::chown(home_.str().c_str(), uid_, gid_);
        }
        variables_ = {
            {"PATH", "/usr/local/bin:/usr/bin:/bin"},
            {"LANG", "C.UTF-8"},
            {"HOME", home_.str()},
            {"XDG_CONFIG_HOME", home_.str() + "/.config"},
            {"XDG_CACHE_HOME", home_.str() + "/.cache"},
            {"XDG_DATA_HOME", home_.str() + "/.local/share"},
            {"XDG_RUNTIME_DIR", runtime()},
        };
        startBus();
    }

    virtual ~HeadlessSession() {
        processes_.clear();
        bus_.reset();
        endStragglers();
    }
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    const TempDir& home() const { return home_; }
    std::string runtime() const { return home_.str() + "/runtime"; }
    const std::string& busAddress() const { return busAddress_; }
    bool busReady() const { return !busAddress_.empty(); }

    // The session's environment with `extra` ("NAME=value", "NAME=" to leave it out) applied.
    std::vector<std::string> environment(const std::vector<std::string>& extra = {}) const {
        auto variables = variables_;
        for (const auto& entry : extra) {
            const auto equals = entry.find('=');
            variables[entry.substr(0, equals)] = entry.substr(equals + 1);
        }
        std::vector<std::string> list;
        for (const auto& [name, value] : variables)
            if (!value.empty()) list.push_back(name + "=" + value);
        return list;
    }
    // Sets a variable for everything started from now on.
    void setVariable(const std::string& name, const std::string& value) {
        variables_[name] = value;
    }
    std::optional<std::string> variable(const std::string& name) const {
        const auto found = variables_.find(name);
        if (found == variables_.end() || found->second.empty()) return std::nullopt;
        return found->second;
    }

    // Starts `argv` in the session (as its user), its output and errors in logs/NAME.log.
    TestProcess& start(const std::string& name, const std::vector<std::string>& argv,
                       const std::vector<std::string>& extra = {}) {
        auto process = std::make_unique<TestProcess>(wrapped(argv, extra),
                                                     ProcessOptions{.directory = home_.str(),
                                                                    .newSession = true,
                                                                    .output = Output::file,
                                                                    .outputFile = logPath(name),
                                                                    .errors = Errors::toOutput,
                                                                    .termGraceSeconds = 3});
        auto& started = *process;
        processes_[name] = std::move(process);
        return started;
    }
    // Ends the program started as `name`.
    void stop(const std::string& name) { processes_.erase(name); }
    TestProcess* process(const std::string& name) {
        const auto found = processes_.find(name);
        return found == processes_.end() ? nullptr : found->second.get();
    }
    // Runs `argv` in the session to its end.
    Finished run(const std::vector<std::string>& argv,
                 const std::vector<std::string>& extra = {}) const {
        return runToEnd(wrapped(argv, extra), {.directory = home_.str(), .errors = Errors::quiet});
    }

    std::string logPath(const std::string& name) const {
        return home_.str() + "/logs/" + name + ".log";
    }
    std::string log(const std::string& name) const { return readFile(logPath(name)).value_or(""); }
    // Every log of the session, for a failing test's output.
    std::string logs() const {
        std::string all;
        for (const auto& entry : std::filesystem::directory_iterator(home_.path() / "logs"))
            all += "--- " + entry.path().filename().string() + "\n" +
                   readFile(entry.path().string()).value_or("") + "\n";
        return all;
    }

    // Tells the bus what to give the services it starts (the desktops read their display
    // and platform from it).
    bool updateActivationEnvironment(const std::vector<std::string>& assignments) {
        std::vector<std::string> argv{"dbus-update-activation-environment"};
        argv.insert(argv.end(), assignments.begin(), assignments.end());
        return run(argv).exitCode() == 0;
    }

    // The ":N" of the Xwayland a compositor of this session started.
    std::optional<std::string> xwaylandDisplay() const {
        for (const pid_t pid : processesWith("XDG_RUNTIME_DIR=" + runtime())) {
            const auto cmdline = readFile("/proc/" + std::to_string(pid) + "/cmdline");
            if (!cmdline || cmdline->find("Xwayland") == std::string::npos) continue;
            for (size_t at = 0; at < cmdline->size();) {
                const std::string argument = cmdline->c_str() + at;
                if (argument.size() > 1 && argument[0] == ':') return argument;
                at += argument.size() + 1;
            }
        }
        return std::nullopt;
    }

protected:
    bool runsAsOtherUser() const { return options_.user && ::geteuid() == 0; }

private:
    std::vector<std::string> wrapped(const std::vector<std::string>& argv,
                                     const std::vector<std::string>& extra) const {
        std::vector<std::string> full;
        if (runsAsOtherUser())
            full = {"/usr/bin/setpriv", "--reuid=" + std::to_string(uid_),
                    "--regid=" + std::to_string(gid_), "--clear-groups"};
        full.push_back("/usr/bin/env");
        full.push_back("-i");
        for (auto& variable : environment(extra))
            full.push_back(std::move(variable));
        full.insert(full.end(), argv.begin(), argv.end());
        return full;
    }

    void startBus() {
        // Its own configuration: the session's user (and root, which drives the tests) may
        // connect, and services are started on demand only where the desktop needs them.
        const std::string config = home_.write(
            "bus.conf", "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                        "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/"
                        "busconfig.dtd\">\n<busconfig><type>session</type>"
                        "<listen>unix:path=" +
                            runtime() + "/bus</listen><auth>EXTERNAL</auth>" +
                            (options_.activation ? "<standard_session_servicedirs/>" : "") +
                            "<policy context=\"default\"><allow user=\"*\"/>"
                            "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                            "</busconfig>\n");
        if (runsAsOtherUser()) ::chown(config.c_str(), uid_, gid_);
        start("dbus-daemon", {"dbus-daemon", "--config-file=" + config, "--nofork", "--nopidfile"});
        const std::string socket = runtime() + "/bus";
        if (eventually([&] { return std::filesystem::exists(socket); })) {
            busAddress_ = "unix:path=" + socket;
            variables_["DBUS_SESSION_BUS_ADDRESS"] = busAddress_;
        }
        bus_ = std::move(processes_["dbus-daemon"]);
        processes_.erase("dbus-daemon");
    }

    // Services the bus started, and whatever they started, are nobody's children here: they
    // are found by the runtime folder in their environment.
    void endStragglers() const {
        const std::string marker = "XDG_RUNTIME_DIR=" + runtime();
        for (const int signal : {SIGTERM, SIGKILL}) {
            bool any = false;
            for (const pid_t pid : processesWith(marker)) {
                ::kill(pid, signal);
                any = true;
            }
            if (!any) return;
            eventually([&] { return processesWith(marker).empty(); }, std::chrono::seconds(3));
        }
    }
    static std::vector<pid_t> processesWith(const std::string& marker) {
        std::vector<pid_t> found;
        DIR* proc = ::opendir("/proc");
        if (!proc) return found;
        while (const dirent* entry = ::readdir(proc)) {
            const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
            if (pid <= 0 || pid == ::getpid()) continue;
            const auto environ = readFile("/proc/" + std::to_string(pid) + "/environ");
            if (!environ) continue;
            // A zombie has an empty environment: it is already gone.
            for (size_t at = 0; at < environ->size();) {
                const std::string entryText = environ->c_str() + at;
                if (entryText == marker) {
                    found.push_back(pid);
                    break;
                }
                at += entryText.size() + 1;
            }
        }
        ::closedir(proc);
        return found;
    }

    Options options_;
    TempDir home_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
    std::map<std::string, std::string> variables_;
    std::unique_ptr<TestProcess> bus_;
    std::string busAddress_;
    std::map<std::string, std::unique_ptr<TestProcess>> processes_;
};

} // namespace tarnwick::testing
