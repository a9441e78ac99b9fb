/*
 * Runs a child process and talks to it line by line over two pipes. startListener builds on this:
 * it launches the test listener, reads one line of ports and then one of pids, and parses both
 * with numbersAfter. The returned Listener owns the child, so the ports stay open only as long as
 * that object lives. Failures do not throw when starting or reading; they show as a pid of -1, an
 * empty line result or empty lists.
 */
#pragma once

// A program the tests start, with pipes on its standard input and output; killed and
// reaped when it goes, so a failing test leaves nothing behind.
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tarnwick::testing {

// TARNWICK_BINARY_DIR has to be a string literal from the build, since it is joined to the path at
// compile time.
inline std::string listenerPath() {
    return TARNWICK_BINARY_DIR "/tests/support/tarnwick_test_listener";
}

class ChildProcess {
public:
    // `argv0` defaults to `path`.
    ChildProcess(const std::string& path, const std::vector<std::string>& arguments,
                 std::optional<std::string> argv0 = std::nullopt) {
        // Both pipes are close-on-exec so the child does not inherit the parent's ends; holding
        // the write end of its own input, it would never see end of file. The dup2 copies on
        // descriptors 0 and 1 lose that flag and survive.
        int input[2];
        int output[2];
        if (pipe2(input, O_CLOEXEC) != 0) return;
        if (pipe2(output, O_CLOEXEC) != 0) {
            close(input[0]);
            close(input[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        std::vector<std::string> texts{argv0.value_or(path)};
        texts.insert(texts.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ) == 0)
            pid_ = pid;
        posix_spawn_file_actions_destroy(&actions);
        // The parent drops the child's ends. With output[1] still open here, readLine would not
        // see end of file after the child exits.
        close(input[0]);
        close(output[1]);
        input_ = input[1];
        output_ = output[0];
    }
    ~ChildProcess() { stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

    // One line of its output without the line feed; nothing at its end or after `timeoutMs`.
    std::optional<std::string> readLine(int timeoutMs = 10000) {
        for (;;) {
            // One read may bring several lines, so the rest stays in buffer_ for the next call.
            // Text without a final line feed is not returned at end of file.
            if (size_t end = buffer_.find('\n'); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            pollfd ready{output_, POLLIN, 0};
            // The timeout applies to each poll, so it starts afresh whenever a chunk arrives.
            if (poll(&ready, 1, timeoutMs) <= 0) return std::nullopt;
            char chunk[4096];
            ssize_t got = read(output_, chunk, sizeof(chunk));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<size_t>(got));
        }
    }

    // True only if a single write took the whole line; false after stop, when input_ is -1.
    bool writeLine(const std::string& line) {
        std::string text = line + "\n";
        return write(input_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }

    // Kills it and waits for it; afterwards its pid is free for reuse.
    void stop() {
        // Everything is reset to -1, so a second call, such as the destructor's after an explicit
        // stop, does nothing.
        if (input_ >= 0) close(input_);
        if (output_ >= 0) close(output_);
        input_ = output_ = -1;
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    std::string buffer_;
};

// A started tarnwick_test_listener with the ports and pids it reported.
struct Listener {
    std::unique_ptr<ChildProcess> process;
    std::vector<int64_t> ports;
    std::vector<int32_t> pids;
};

// For "ports 3000 3001" and tag "ports", `at` starts on the space at 5, the next space is at 10,
// and characters 6 to 9 give 3000; the last number runs to the end of the line. A bare tag or
// another tag gives an empty list, and text that is no number makes stoll throw.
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

inline Listener startListener(const std::vector<std::string>& arguments,
                              std::optional<std::string> path = std::nullopt,
                              std::optional<std::string> argv0 = std::nullopt) {
    Listener listener;
    std::vector<std::string> all{"--until-eof"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    listener.process = std::make_unique<ChildProcess>(path.value_or(listenerPath()), all, argv0);
    auto ports = listener.process->readLine();
    auto pids = listener.process->readLine();
    // Both lines are needed; if either is missing, `ports` and `pids` stay empty, which is how a
    // caller can tell that the start failed.
    if (ports && pids) {
        for (long long port : numbersAfter(*ports, "ports"))
            listener.ports.push_back(port);
        for (long long pid : numbersAfter(*pids, "pids"))
            listener.pids.push_back(static_cast<int32_t>(pid));
    }
    return listener;
}

} // namespace tarnwick::testing
