// Measures the running tray, `tarnwick` with no command, on a desktop of its own (Xvfb, openbox
// and tint2): its CPU time per minute with the panel closed, first with nothing to list and
// then under a load of listening development servers with many open files, and its resident
// memory with the panel closed and open at that load; and its CPU while the panel is open and
// rescans every 2 seconds.
//
//   tray_bench PATH-TO-tarnwick [--runs N] [--processes N] [--files N] [--ports-each N]
//                               [--seconds S]
#include "LoadGenerator.hpp"
#include "Measure.hpp"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program. environment() copies from it whatever the bench
// does not set itself.
extern char** environ;

namespace {

// Programs of the bench's desktop, each stopped (SIGTERM, then SIGKILL) when it goes.
class Desktop {
public:
    explicit Desktop(std::string home) : home_(std::move(home)) {}
    // Last started goes first: tarnwick, then tint2, openbox and Xvfb. The display server has to
    // outlast its clients, which would otherwise lose their connection before SIGTERM reaches
    // them.
    ~Desktop() {
        for (auto it = started_.rbegin(); it != started_.rend(); ++it)
            stop(*it);
    }

    // Each step needs the one before: clients need the display number, and the tray needs a host
    // to dock in. On failure the programs already started stay in started_, and the destructor
    // stops them.
    bool start(const std::string& tarnwick) {
        int fds[2];
        // Close-on-exec keeps both ends out of the programs started later. Xvfb gets its copy as
        // descriptor 3 through spawn(), and a duplicate does not carry the flag.
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        spawn(
            {"/usr/bin/Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1024x768x24"},
            fds[1]);
        // With the bench's own write end closed, an Xvfb that dies early gives end of file at once
        // instead of the full 10-second wait.
        close(fds[1]);
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        // Xvfb picks a free display and writes its number and a newline once it takes connections,
        // so "99\n" becomes ":99". The 10 seconds apply to each byte, and a timeout or end of file
        // ends the loop.
        for (char c = 0; poll(&ready, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n';)
            number += c;
        close(fds[0]);
        if (number.empty()) return false;
        display_ = ":" + number;
        // The window manager is optional: without openbox the bench goes on, which is why main()
        // does not ask for it.
        if (access("/usr/bin/openbox", X_OK) == 0) spawn({"/usr/bin/openbox", "--sm-disable"});
        spawn({"/usr/bin/tint2", "-c", TARNWICK_SOURCE_DIR "/tests/e2e/tint2rc"});
        // The tray host is up once xdotool sees its window.
        if (!waitFor([&] { return run({"/usr/bin/xdotool", "search", "--class", "tint2"}) == 0; }))
            return false;
        // A failed spawn gives -1 here. No window then appears, and the wait below ends in false
        // after its 60 seconds.
        tarnwick_ = spawn({tarnwick});
        return waitFor([&] {
            return run({"/usr/bin/xdotool", "search", "--onlyvisible", "--class", "tarnwick"}) == 0;
        });
    }

    pid_t tarnwick() const { return tarnwick_; }
    // A second start hands the request to the running one, which opens its panel.
    bool openPanel(const std::string& tarnwickPath) {
        return run({tarnwickPath}) == 0 && waitFor([&] { return panelTitle().has_value(); });
    }
    // The panel's title while it shows, "Tarnwick (N)".
    std::optional<std::string> panelTitle() const {
        std::string out;
        // The search passes its matches on to getwindowname, which prints one name per window. No
        // match gives a non-zero exit code, and of several names only the first line is returned.
        if (run({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^Tarnwick \\(",
                 "getwindowname", "%@"},
                &out) != 0 ||
            out.empty())
            return std::nullopt;
        return out.substr(0, out.find('\n'));
    }

    // The condition is tried at least once, and the limit is checked only between tries, so a slow
    // condition can run past `seconds`.
    static bool waitFor(const std::function<bool()>& condition, double seconds = 60) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return true;
    }

private:
    std::vector<std::string> environment() const {
        std::vector<std::string> variables{"HOME=" + home_,
                                           "XDG_CONFIG_HOME=" + home_ + "/.config",
                                           "XDG_CACHE_HOME=" + home_ + "/.cache",
                                           "XDG_RUNTIME_DIR=" + home_ + "/runtime",
                                           "DISPLAY=" + display_,
                                           "DBUS_SESSION_BUS_ADDRESS=disabled:",
                                           "QT_QPA_PLATFORM=xcb"};
        // The bench's own values win over inherited ones. The name is compared with its '=', so an
        // inherited XDG_CONFIG would not be taken for XDG_CONFIG_HOME. For an entry without '=',
        // npos + 1 wraps to 0 and the empty name matches everything, which drops the entry.
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            const std::string name = entry.substr(0, entry.find('=') + 1);
            bool replaced = false;
            for (const auto& v : variables)
                replaced = replaced || v.starts_with(name);
            if (!replaced) variables.push_back(entry);
        }
        return variables;
    }

    // Starts a program and leaves it running, recorded for the destructor; run() is for those that
    // are waited for. `fd3`, when given, becomes the child's descriptor 3.
    pid_t spawn(const std::vector<std::string>& command, int fd3 = -1) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        if (fd3 >= 0) posix_spawn_file_actions_adddup2(&actions, fd3, 3);
        const pid_t pid = launch(command, actions);
        posix_spawn_file_actions_destroy(&actions);
        // A failed launch must not get into the list: stop() would call kill(-1, ...), which
        // signals every process this user may signal.
        if (pid > 0) started_.push_back(pid);
        return pid;
    }

    // Runs `command` to its end; its exit code, -1 when it did not run or was killed.
    int run(const std::vector<std::string>& command, std::string* output = nullptr) const {
        int fds[2] = {-1, -1};
        if (output && pipe2(fds, O_CLOEXEC) != 0) return -1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (output)
            posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        else
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const pid_t pid = launch(command, actions);
        posix_spawn_file_actions_destroy(&actions);
        if (output) {
            // While this process held the write end, the read loop below would never see end of
            // file. After a failed launch it sees it at once.
            close(fds[1]);
            char chunk[4096];
            // The pipe is drained before waitpid(): a child blocked on a full pipe would never
            // exit.
            for (ssize_t got; (got = read(fds[0], chunk, sizeof chunk)) > 0;)
                output->append(chunk, size_t(got));
            close(fds[0]);
        }
        int status = 0;
        if (pid <= 0 || waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    pid_t launch(const std::vector<std::string>& command,
                 const posix_spawn_file_actions_t& actions) const {
        // argv and envp point into these copies, so both vectors must stay unchanged until
        // posix_spawn() returns. Copies are needed because it takes non-const char pointers. It
        // does not search PATH, so command[0] has to be a path.
        std::vector<std::string> texts = command, variables = environment();
        std::vector<char*> argv, envp;
        for (auto& text : texts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        for (auto& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) return -1;
        return pid;
    }

    // Allows 50 waits of 20 ms, about one second, before SIGKILL. The pid is still an unreaped
    // child here, so it cannot have passed to another process, and signalling one that has already
    // exited does no harm.
    static void stop(pid_t pid) {
        kill(pid, SIGTERM);
        for (int i = 0; i < 50; ++i) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

    std::string home_;
    std::string display_;
    // In order of starting, which the destructor reverses; these children are reaped only by
    // stop().
    std::vector<pid_t> started_;
    pid_t tarnwick_ = -1;
};

double cpuSeconds(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), {});
    // The program name, field 2, stands in parentheses and may itself hold spaces or ')', so the
    // split starts after the last ')' and the blank behind it.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int index = 3; index <= 15 && fields >> field; ++index)
        if (index >= 14) ticks += std::atof(field.c_str());
    // At 100 ticks per second, 150 ticks are 1.5 seconds. Time of child processes is kept in later
    // fields and is not counted.
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// The kernel gives the value in kB; atol() skips the blanks before it and stops at the unit. A
// process that is gone gives 0.
long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// CPU seconds per minute over `seconds`.
double cpuPerMinute(pid_t pid, double seconds) {
    // Blocks for the whole period. As an example, 0.5 CPU seconds used over 30 seconds give 1.0
    // per minute.
    const double before = cpuSeconds(pid);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return (cpuSeconds(pid) - before) * 60 / seconds;
}

} // namespace

int main(int argc, char** argv) {
    using namespace tarnwick::bench;
    LoadOptions options = parseLoadOptions(argc, argv);
    // Set after the parsing so that it is this bench's default; --ports-each below can still
    // change it.
    options.ports = 10;
    double seconds = 60;
    std::string tarnwick;
    for (size_t i = 0; i < options.rest.size(); ++i) {
        if (options.rest[i] == "--seconds" && i + 1 < options.rest.size())
            seconds = std::atof(options.rest[++i].c_str());
        else if (options.rest[i] == "--ports-each" && i + 1 < options.rest.size())
            options.ports = std::atoi(options.rest[++i].c_str());
        else
            tarnwick = options.rest[i];
    }
    if (tarnwick.empty() || access("/usr/bin/Xvfb", X_OK) != 0 ||
        access("/usr/bin/tint2", X_OK) != 0 || access("/usr/bin/xdotool", X_OK) != 0) {
        std::fprintf(stderr, "usage: tray_bench PATH-TO-tarnwick [options]; needs Xvfb, tint2 "
                             "and xdotool\n");
        return 2;
    }
    // The working directory changes before openPanel() starts the program a second time, so a
    // relative path would no longer lead to it.
    tarnwick = std::filesystem::absolute(tarnwick).string();
    const int rows = options.processes * options.ports;
    std::printf("load: %d processes x %d listening ports x %d other open files (%d rows); "
                "CPU over %.0f s\n\n",
                options.processes, options.ports, options.files, rows, seconds);

    // mkdtemp() writes the final name over the X's, so this has to be a writable array.
    char folder[] = "/tmp/tarnwick-tray-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string home = folder;
    // The load works in a project folder of the home, so each listener is a development server.
    const std::string project = home + "/projects/load";
    std::filesystem::create_directories(project);
    std::filesystem::create_directories(home + "/runtime");
    // The XDG rules want the runtime folder open to its owner alone, mode 0700.
    std::filesystem::permissions(home + "/runtime", std::filesystem::perms::owner_all);

    int status = 0;
    {
        // This block ends before remove_all(): the load, declared later, goes first, then the
        // desktop, so nothing started here is still using the home folder when it is deleted.
        Desktop desktop(home);
        if (!desktop.start(tarnwick)) {
            std::fprintf(stderr, "the desktop or the tray did not start\n");
            status = 1;
        } else {
            const pid_t tray = desktop.tarnwick();
            std::this_thread::sleep_for(std::chrono::seconds(2)); // its first scan
            // The idle figures must come before the load exists, as they are what the later ones
            // are compared with.
            const double idleCpu = cpuPerMinute(tray, seconds);
            const long idleResident = residentKiB(tray);

            // The load forks; this process has no threads.
            if (chdir(project.c_str()) != 0) return 1;
            // The forked processes inherit the working directory of this moment, so the
            // constructor has to run between the two chdir() calls.
            LoadGenerator load(options.processes, options.ports, options.files);
            if (chdir("/") != 0 || !load.ready()) {
                std::fprintf(stderr, "the load could not be started (descriptor limit?)\n");
                status = 1;
            } else {
                // The panel's window, and with it the count in its title, exists only once it
                // has been opened: give the slow timer (10 s) two turns to list the load.
                std::this_thread::sleep_for(std::chrono::seconds(21));
                const double loadCpu = cpuPerMinute(tray, seconds);
                // Read before openPanel(), since the memory of a panel once created would
                // otherwise count as closed.
                const long closedResident = residentKiB(tray);
                const bool opened = desktop.openPanel(tarnwick);
                std::this_thread::sleep_for(std::chrono::seconds(3)); // the rows drawn
                // The machine's other listeners may add rows of their own.
                const std::string title = desktop.panelTitle().value_or("");
                const std::string prefix = "Tarnwick (";
                // atoi() stops at the ')', so "Tarnwick (503)" gives 503, enough for 500 rows. A
                // panel that does not show gives an empty title and fails the check.
                const bool counted =
                    title.starts_with(prefix) && std::atoi(title.c_str() + prefix.size()) >= rows;
                if (!counted)
                    std::fprintf(stderr, "the tray does not count %d rows (%s)\n", rows,
                                 desktop.panelTitle().value_or("no title").c_str());
                // Half the period is enough with a rescan every 2 seconds: the default 60 gives 30
                // seconds, about 15 rescans. The result is still per minute and compares with the
                // other rows.
                const double openCpu = opened ? cpuPerMinute(tray, seconds / 2) : 0;
                const long openResident = residentKiB(tray);

                std::printf("  %-52s %12s %12s\n", "", "CPU s/min", "RSS MB");
                std::printf("  %-52s %12.3f %12.1f\n", "panel closed, without the load", idleCpu,
                            idleResident / 1024.0);
                std::printf("  %-52s %12.3f %12.1f\n", "panel closed, under the load", loadCpu,
                            closedResident / 1024.0);
                if (opened)
                    std::printf("  %-52s %12.3f %12.1f\n",
                                "panel open (rescans every 2 s), under the load", openCpu,
                                openResident / 1024.0);
                else
                    std::printf("  the panel did not open\n");
                // residentKiB() gives 0 for a process that is gone; the 1 keeps that from being a
                // division by zero.
                std::printf("\n  %-52s %12.2f\n", "RSS open / RSS closed, under the load",
                            double(openResident) / double(std::max(closedResident, 1L)));
                std::printf("\n");
                // The figures are printed either way, but the exit code tells a script that they
                // do not describe the intended load or an open panel.
                if (!counted || !opened) status = 1;
            }
        }
    }
    std::filesystem::remove_all(home);
    return status;
}
