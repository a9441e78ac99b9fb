// The built program's standard output when it cannot be written: closed, on a full device,
// or a pipe that nobody reads any more.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tarnwick {
namespace {

enum class Sink { closed, full, abandonedPipe };

struct Run {
    int status = -1;
    std::string err;
};

// Runs the program with its standard output on `sink` and its errors captured. TestProcess
// cannot close a standard descriptor, hence posix_spawn here. With a pipe SIGPIPE is ignored,
// as a shell started with `trap '' PIPE` passes on, so the write fails with EPIPE instead of
// killing the program.
Run runInto(Sink sink, const std::vector<std::string>& args) {
    Run run;
    const int err = ::memfd_create("tarnwick-test-err", MFD_CLOEXEC);
    int pipe[2] = {-1, -1};
    if (err < 0 || (sink == Sink::abandonedPipe && ::pipe2(pipe, O_CLOEXEC) != 0)) return run;
    if (pipe[0] >= 0) ::close(pipe[0]); // the reader leaves before anything is written

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    switch (sink) {
    case Sink::closed:
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
        break;
    case Sink::full:
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
        break;
    case Sink::abandonedPipe:
        posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
        break;
    }
    posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);

    std::vector<std::string> texts{TARNWICK_BINARY_DIR "/app/tarnwick"};
    texts.insert(texts.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    // An ignored signal stays ignored across exec; the child is running once spawn returns.
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    if (sink == Sink::abandonedPipe) ::sigaction(SIGPIPE, &ignore, &previous);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    if (sink == Sink::abandonedPipe) ::sigaction(SIGPIPE, &previous, nullptr);
    posix_spawn_file_actions_destroy(&actions);
    if (pipe[1] >= 0) ::close(pipe[1]);

    if (spawned == 0)
        while (::waitpid(pid, &run.status, 0) < 0 && errno == EINTR) {
        }
    char chunk[4096];
    ::lseek(err, 0, SEEK_SET);
    for (ssize_t got; (got = ::read(err, chunk, sizeof chunk)) > 0;)
        run.err.append(chunk, static_cast<size_t>(got));
    ::close(err);
    return run;
}

TEST(CommandLine, AFailedWriteIsReportedAndFailsTheCommand) {
    struct Case {
        Sink sink;
        const char* says;
    };
    const std::vector<Case> sinks{
        {Sink::closed, "tarnwick: write error: Bad file descriptor\n"},
        {Sink::full, "tarnwick: write error: No space left on device\n"},
        {Sink::abandonedPipe, "tarnwick: write error: Broken pipe\n"},
    };
    const std::vector<std::vector<std::string>> commands{
        {"list", "--interval", "0"},
        {"list", "--json", "--interval", "0"},
        {"--help"},
        {"--version"},
        {"kill", "--help"},
    };
    for (const auto& sink : sinks)
        for (const auto& args : commands) {
            const auto run = runInto(sink.sink, args);
            const std::string label = args[0] + " " + args.back() + " into " + sink.says;
            ASSERT_TRUE(WIFEXITED(run.status)) << label << " ended with status " << run.status;
            EXPECT_EQ(WEXITSTATUS(run.status), 1) << label;
            EXPECT_EQ(run.err, sink.says) << label;
        }
}

} // namespace
} // namespace tarnwick
