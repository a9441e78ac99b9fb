#pragma once

// The one way the tests start programs: directly through posix_spawn (never a shell), with
// every descriptor of ours close-on-exec, killed and reaped when the owner goes, so a failing
// test leaves nothing behind.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace tarnwick::testing {

enum class Input { null, pipe };
enum class Output { null, pipe, file };
enum class Errors { inherit, quiet, toOutput };

struct ProcessOptions {
    std::string directory{}; // empty: this process's own
    // Its own session and process group, without a controlling terminal.
    bool newSession = false;
    // "NAME=value" entries; each replaces an inherited NAME.
    std::vector<std::string> environment{};
    Input input = Input::null;
    Output output = Output::null;
    std::string outputFile{}; // with Output::file: created or truncated
    Errors errors = Errors::inherit;
    std::optional<std::string> argv0{}; // the name it sees; the program's path by default
    int fd3 = -1;                       // a descriptor it receives as its fd 3
    // When stopping: SIGTERM first and this long to end before SIGKILL; none at 0.
    double termGraceSeconds = 0;
};

// A program run to its end: its wait status and what it wrote.
struct Finished {
    int status = -1;
    std::string out;
    std::string err; // empty with Errors::toOutput, where it joins `out` as 2>&1 would
    // Its exit code, or -1 when it did not start or was killed.
    int exitCode() const { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }
};

// Runs `argv` to its end, its standard output and error captured.
inline Finished runToEnd(const std::vector<std::string>& argv, const ProcessOptions& options = {});

class TestProcess {
public:
    // `argv[0]` is the program's path.
    explicit TestProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {}) {
        start(argv, options, -1, -1);
    }
    ~TestProcess() { stop(); }
    TestProcess(const TestProcess&) = delete;
    TestProcess& operator=(const TestProcess&) = delete;

    // The pid it had, also once it has ended; -1 when it did not start.
    pid_t pid() const { return pid_; }

    // Whether it has not ended yet; reaps it when it has.
    bool isRunning() { return pid_ > 0 && !reap(WNOHANG); }

    // The wait status once it has ended within `seconds`.
    std::optional<int> wait(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (pid_ > 0 && !reap(WNOHANG) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return status_;
    }

    // One line of its output (Output::pipe) without the line feed; nothing at its end or when
    // none is complete within `seconds`.
    std::optional<std::string> readLine(double seconds = 10) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            if (const size_t at = buffer_.find('\n'); at != std::string::npos) {
                std::string line = buffer_.substr(0, at);
                buffer_.erase(0, at + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (output_ < 0 || left.count() <= 0) return std::nullopt;
            pollfd ready{output_, POLLIN, 0};
            const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
            if (polled < 0 && errno == EINTR) continue;
            if (polled <= 0) return std::nullopt;
            char chunk[4096];
            const ssize_t got = ::read(output_, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return std::nullopt;
            buffer_.append(chunk, static_cast<size_t>(got));
        }
    }

    // Writes `line` and a line feed to its input (Input::pipe).
    bool writeLine(const std::string& line) {
        const std::string text = line + "\n";
        return input_ >= 0 &&
               ::write(input_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }

    // Ends it (see termGraceSeconds) and reaps it; afterwards its pid is free for reuse.
    void stop() {
        closeFd(input_);
        closeFd(output_);
        if (pid_ <= 0 || status_) return;
        if (termGraceSeconds_ > 0) {
            signal(SIGTERM);
            if (wait(termGraceSeconds_)) return;
        }
        signal(SIGKILL);
        waitToEnd();
    }

private:
    friend Finished runToEnd(const std::vector<std::string>&, const ProcessOptions&);

    TestProcess(const std::vector<std::string>& argv, const ProcessOptions& options, int outFd,
                int errFd) {
        start(argv, options, outFd, errFd);
    }

    // `outFd`/`errFd`, when not -1, become its standard output and error whatever `options` say.
    void start(const std::vector<std::string>& argv, const ProcessOptions& options, int outFd,
               int errFd) {
        termGraceSeconds_ = options.termGraceSeconds;
        group_ = options.newSession;
        if (argv.empty()) return;
        int inPipe[2] = {-1, -1}, outPipe[2] = {-1, -1};
        if (options.input == Input::pipe && ::pipe2(inPipe, O_CLOEXEC) != 0) return;
        if (outFd < 0 && options.output == Output::pipe && ::pipe2(outPipe, O_CLOEXEC) != 0) {
            closeFd(inPipe[0]);
            closeFd(inPipe[1]);
            return;
        }
        // dup2 onto the same number would keep close-on-exec; a copy above 3 is moved instead.
        int report = options.fd3 == 3 ? ::fcntl(3, F_DUPFD_CLOEXEC, 10) : options.fd3;

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (inPipe[0] >= 0)
            posix_spawn_file_actions_adddup2(&actions, inPipe[0], STDIN_FILENO);
        else
            posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (outFd >= 0)
            posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
        else if (outPipe[1] >= 0)
            posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
        else if (options.output == Output::file)
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.outputFile.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
        else
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        if (errFd >= 0)
            posix_spawn_file_actions_adddup2(&actions, errFd, STDERR_FILENO);
        else if (options.errors == Errors::toOutput)
            posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        else if (options.errors == Errors::quiet)
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (report >= 0) posix_spawn_file_actions_adddup2(&actions, report, 3);
        if (!options.directory.empty())
            posix_spawn_file_actions_addchdir_np(&actions, options.directory.c_str());
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        if (options.newSession) posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

        std::vector<std::string> texts = argv;
        if (options.argv0) texts[0] = *options.argv0;
        std::vector<char*> args;
        for (auto& text : texts)
            args.push_back(text.data());
        args.push_back(nullptr);
        std::vector<std::string> variables = options.environment;
        for (char** e = environ; *e; ++e) {
            const std::string_view entry(*e);
            const auto name = entry.substr(0, entry.find('=') + 1);
            bool replaced = false;
            for (const auto& extra : options.environment)
                replaced = replaced || (!name.empty() && extra.starts_with(name));
            if (!replaced) variables.emplace_back(entry);
        }
        std::vector<char*> envp;
        for (auto& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);

        pid_t pid = -1;
        if (::posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, args.data(), envp.data()) ==
            0)
            pid_ = pid;
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (report != options.fd3) closeFd(report);
        closeFd(inPipe[0]);
        closeFd(outPipe[1]);
        input_ = inPipe[1];
        output_ = outPipe[0];
    }

    // Signals it, and its process group when it leads one; only while it is unreaped, so the
    // pid cannot belong to anyone else yet.
    void signal(int number) const {
        if (group_) ::kill(-pid_, number);
        ::kill(pid_, number);
    }

    void waitToEnd() {
        while (!reap(0) && errno == EINTR) {
        }
    }

    // Whether it has ended (or never started), reaping it when it has.
    bool reap(int flags) {
        if (status_ || pid_ <= 0) return true;
        int status = 0;
        const pid_t reaped = ::waitpid(pid_, &status, flags);
        if (reaped == pid_) status_ = status;
        // Someone else reaped it (or it never was ours): treat it as gone.
        if (reaped < 0 && errno == ECHILD) status_ = -1;
        return status_.has_value();
    }

    static void closeFd(int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }

    pid_t pid_ = -1;
    std::optional<int> status_;
    bool group_ = false;
    double termGraceSeconds_ = 0;
    int input_ = -1;
    int output_ = -1;
    std::string buffer_;
};

// Output and error go to memory files rather than pipes, so a detached grandchild holding
// them open cannot keep the test waiting.
inline Finished runToEnd(const std::vector<std::string>& argv, const ProcessOptions& options) {
    const int out = ::memfd_create("tarnwick-test-out", MFD_CLOEXEC);
    const int err =
        options.errors == Errors::toOutput ? -1 : ::memfd_create("tarnwick-test-err", MFD_CLOEXEC);
    auto slurp = [](int fd) {
        std::string text;
        if (fd < 0 || ::lseek(fd, 0, SEEK_SET) != 0) return text;
        char chunk[4096];
        for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;)
            text.append(chunk, static_cast<size_t>(got));
        return text;
    };
    Finished result;
    if (out >= 0 && (err >= 0 || options.errors == Errors::toOutput)) {
        ProcessOptions plain = options;
        plain.termGraceSeconds = 0;
        TestProcess process(argv, plain, out, err >= 0 ? err : out);
        process.waitToEnd();
        result.status = process.status_.value_or(-1);
        result.out = slurp(out);
        result.err = slurp(err);
    }
    if (out >= 0) ::close(out);
    if (err >= 0) ::close(err);
    return result;
}

} // namespace tarnwick::testing
