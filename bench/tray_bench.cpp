// Measures the running tray, `tarnwick` with no command, on a desktop of its own (Xvfb, openbox
// and tint2): its CPU time per minute with the panel closed, first with nothing to list and
// then under a load of listening development servers with many open files, and its resident
// memory with the panel closed and open at that load; and its CPU while the panel is open and
// rescans every 2 seconds.
//
//   tray_bench PATH-TO-tarnwick [--runs N] [--processes N] [--files N] [--ports-each N]
//                               [--seconds S]
#include "BenchDesktop.hpp"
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
