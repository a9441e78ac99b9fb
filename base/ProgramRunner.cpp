/*
 * Starts child processes with posix_spawn and collects them with waitpid. capture, run and
 * startDetached each prepare FileActions and Attributes and pass them to spawn; they differ in
 * what follows. capture drains a pipe and then waits, run waits at once, and startDetached leaves
 * the wait to a queued task. Children get this process's environment. spawn does not search PATH,
 * so a bare program name has to go through findOnPath first.
 */
#include "base/ProgramRunner.hpp"

#include "base/SystemLog.hpp"
#include "base/WorkQueue.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tarnwick::program {

namespace {

// Owns the descriptor changes the child makes before its program starts. Copying is off, since two
// owners would destroy the same object twice.
class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// The same ownership for the spawn attributes, which keep their defaults except in startDetached.
class Attributes {
public:
    Attributes() { posix_spawnattr_init(&attr_); }
    ~Attributes() { posix_spawnattr_destroy(&attr_); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;
    posix_spawnattr_t* get() { return &attr_; }

private:
    posix_spawnattr_t attr_;
};

// Builds the null-terminated array that exec expects, with the path as the first item. The
// pointers reach into `path` and `arguments`, so both must outlive the result and stay unchanged.
std::vector<char*> argv(const std::string& path, const std::vector<std::string>& arguments) {
    std::vector<char*> out;
    out.reserve(arguments.size() + 2);
    out.push_back(const_cast<char*>(path.c_str()));
    for (const auto& a : arguments)
        out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

// Returns the raw wait status, to be read with the W macros, or -1. An interrupted wait is
// repeated, as giving up would leave the child a zombie.
int waitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return status;
}

std::optional<pid_t> spawn(const std::string& path, const std::vector<std::string>& arguments,
                           FileActions& actions, Attributes& attributes) {
    pid_t pid = 0;
    auto args = argv(path, arguments);
    // posix_spawn returns the error number itself, so errno is not consulted.
    const int error =
        posix_spawn(&pid, path.c_str(), actions.get(), attributes.get(), args.data(), environ);
    if (error == 0) return pid;
    // A missing program is an ordinary fallback; a process limit is worth a line.
    if (error == EAGAIN || error == ENOMEM)
        systemLog("Could not start " + path + ": " + std::strerror(error));
    return std::nullopt;
}

} // namespace

std::optional<std::string> capture(const std::string& path,
                                   const std::vector<std::string>& arguments) {
    int fds[2];
    // Close-on-exec keeps both pipe ends out of the started program. The copy that dup2 makes on
    // standard output does not carry the flag and stays open.
    if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    FileActions actions;
    Attributes attributes;
    posix_spawn_file_actions_adddup2(actions.get(), fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto pid = spawn(path, arguments, actions, attributes);
    // The parent's write end must be closed before reading: while it is open, read never reports
    // the end and the loop would hang.
    close(fds[1]);
    if (!pid) {
        close(fds[0]);
        return std::nullopt;
    }
    std::string out;
    char buffer[65536];
    // Reading comes before waiting because a child that fills the pipe blocks until someone
    // empties it.
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(fds[0]);
    waitFor(*pid);
    return out;
}

std::optional<int> run(const std::string& path, const std::vector<std::string>& arguments) {
    FileActions actions;
    Attributes attributes;
    posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto pid = spawn(path, arguments, actions, attributes);
    if (!pid) return std::nullopt;
    const int status = waitFor(*pid);
    // An exit with 3 gives 3; death by signal 9 gives 137, as in shells.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::optional<int> startDetached(const std::string& path, const std::vector<std::string>& arguments,
                                 const std::optional<std::string>& directory) {
    FileActions actions;
    Attributes attributes;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Only the child changes folder, and before exec, so a relative `path` is looked up from
    // `directory`.
    if (directory) posix_spawn_file_actions_addchdir_np(actions.get(), directory->c_str());
    // A session of its own parts the child from the controlling terminal, so closing that does not
    // hang it up.
    posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSID);
    const auto pid = spawn(path, arguments, actions, attributes);
    if (!pid) return std::nullopt;
    // Reap it whenever it ends, so a long-running tray leaves no zombies behind. Without a
    // thread for that the child still runs; it stays a zombie until Tarnwick exits.
    WorkQueue::detached().post([p = *pid] { waitFor(p); });
    return *pid;
}

std::optional<std::string> findOnPath(const std::string& name) {
    if (name.empty()) return std::nullopt;
    // Folders often pass the X_OK test too, hence the check for a regular file.
    auto executable = [](const std::string& p) {
        struct stat st {};
        return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(p.c_str(), X_OK) == 0;
    };
    if (name.find('/') != std::string::npos)
        return executable(name) ? std::optional(name) : std::nullopt;
    // An unset PATH falls back to a fixed list; one that is set but empty names no folders, so
    // nothing is found.
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const size_t colon = rest.find(':');
        // An empty entry would mean the current folder, which is no place to take programs from.
        if (const std::string_view dir = rest.substr(0, colon); !dir.empty()) {
            const std::string candidate = std::string(dir) + "/" + name;
            if (executable(candidate)) return candidate;
        }
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

} // namespace tarnwick::program
