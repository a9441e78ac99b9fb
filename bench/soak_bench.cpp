// The long run: the application's scan cycle 10,000 times back to back, each started as the
// fast timer starts it while the panel is open, against listeners that stop and start while
// it runs. Prints the open descriptors and resident memory at the start, after the first
// thousand cycles (a tenth of a shorter run), in the middle and at the end: from the first
// thousand on, neither should grow.
//
//   soak_bench [--cycles N] [--processes N] [--ports N] [--files N] [--churn N]
//              [--churn-every N]
#include "LoadGenerator.hpp"
#include "state/SystemDependencies.hpp"
#include "state/TarnwickViewModel.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Options {
    int cycles = 10000;
    // A modest load, so that ten thousand cycles take minutes.
    int processes = 20;
    int ports = 2;
    int files = 50;
    int churn = 2;      // processes replaced at a time
    int churnEvery = 5; // cycles
};

Options parseOptions(int argc, char** argv) {
    Options options;
    const std::vector<std::pair<std::string, int*>> flags = {
        {"--cycles", &options.cycles}, {"--processes", &options.processes},
        {"--ports", &options.ports},   {"--files", &options.files},
        {"--churn", &options.churn},   {"--churn-every", &options.churnEvery},
    };
    for (int i = 1; i + 1 < argc; ++i)
        for (const auto& [flag, value] : flags)
            if (argv[i] == flag) *value = std::max(0, std::atoi(argv[++i]));
    options.cycles = std::max(1, options.cycles);
    options.churn = std::min(options.churn, options.processes);
    return options;
}

int openDescriptors() {
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return -1;
    int count = 0;
    while (const dirent* entry = readdir(dir))
        count += entry->d_name[0] != '.';
    closedir(dir);
    return count - 1; // the folder's own descriptor
}

long residentKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

struct Sample {
    std::string point;
    int cycle = 0;
    int descriptors = 0;
    long residentKiB = 0;
    size_t rows = 0;
};

// One scan cycle, started as the fast timer's tick starts it; the churn, when due, falls while
// the lister runs on its worker. Waits in an event loop, as the application does.
bool runCycle(tarnwick::TarnwickViewModel& model, tarnwick::bench::LoadGenerator& load, int churn,
              bool& churned) {
    QEventLoop loop;
    QObject::connect(&model.scanCycle(), &tarnwick::ScanCycle::scanFinished, &loop,
                     &QEventLoop::quit, Qt::QueuedConnection);
    model.scanCycle().periodicRefresh();
    if (!model.scanCycle().isPeriodicScanRunning()) return false;
    churned = churn == 0 || load.churn(churn);
    // Owned here rather than a singleShot(): a pending one outlives its loop by its interval.
    bool finished = true;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &loop, [&] {
        finished = false;
        loop.quit();
    });
    watchdog.start(30000);
    loop.exec();
    return finished;
}

// The soak itself, working in `folder`; its exit status.
int soak(const Options& options, const std::string& folder, int argc, char** argv) {
    using tarnwick::bench::LoadGenerator;
    int status = 0;
    LoadGenerator load(options.processes, options.ports, options.files);
    if (!load.ready()) {
        std::fprintf(stderr, "the load could not be started (descriptor limit?)\n");
        return 1;
    }
    QCoreApplication app(argc, argv);
    auto dependencies = tarnwick::systemDependencies();
    dependencies.preferencesPath = folder + "/preferences.json";
    tarnwick::TarnwickViewModel model(dependencies);
    model.navigation().setIsMenuOpen(true);

    // Growth is measured from here on: what the caches hold has settled by then.
    const int warm = std::max(1, std::min(1000, options.cycles / 10));
    const std::vector<std::pair<int, std::string>> points = {
        {0, "start"},
        {warm, "after the first " + std::to_string(warm)},
        {options.cycles / 2, "middle"},
        {options.cycles, "end"}};
    std::vector<Sample> samples;
    auto sample = [&](int cycle) {
        const auto point = std::find_if(points.begin(), points.end(),
                                        [&](const auto& p) { return p.first == cycle; });
        if (point != points.end())
            samples.push_back({point->second, cycle, openDescriptors(), residentKiB(),
                               model.navigation().processes().size()});
    };
    QElapsedTimer clock;
    clock.start();
    int replaced = 0;
    sample(0);
    for (int cycle = 1; cycle <= options.cycles; ++cycle) {
        // Churn falls on cycles 1, 1 + N, ...: the sampled cycles show a settled listing.
        const int churn =
            options.churnEvery > 0 && (cycle - 1) % options.churnEvery == 0 ? options.churn : 0;
        bool churned = true;
        if (!runCycle(model, load, churn, churned) || !churned) {
            std::fprintf(stderr, "cycle %d: %s\n", cycle,
                         churned ? "the scan did not finish" : "the churn failed");
            status = 1;
            break;
        }
        replaced += churn;
        sample(cycle);
    }
    const double seconds = clock.nsecsElapsed() / 1e9;

    std::printf("  %7s  %-24s %12s %12s %6s\n", "cycle", "", "open fds", "RSS KiB", "rows");
    for (const auto& s : samples)
        std::printf("  %7d  %-24s %12d %12ld %6zu\n", s.cycle, s.point.c_str(), s.descriptors,
                    s.residentKiB, s.rows);
    if (status == 0 && samples.size() >= 2) {
        const auto from = std::find_if(samples.begin(), samples.end(),
                                       [&](const Sample& s) { return s.cycle == warm; });
        const Sample& end = samples.back();
        std::printf("\ngrowth from cycle %d to %d: %+d open descriptors, %+ld KiB resident "
                    "(goal: both flat)\n",
                    from->cycle, end.cycle, end.descriptors - from->descriptors,
                    end.residentKiB - from->residentKiB);
    }
    std::printf("%d processes replaced; %d cycles in %.1f s (%.2f ms a cycle)\n", replaced,
                options.cycles, seconds, seconds * 1e3 / options.cycles);
    // Show all is on: other programs' listeners count too, and their files kept open.
    std::printf("rows: every listener of the machine, %d of them the load's; the open descriptors "
                "include\nthe files the scan keeps open for each listening process\n",
                options.processes * options.ports);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);

    // The servers work in a project folder, so each row has a project name to read.
    char folder[] = "/tmp/tarnwick-soak-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::filesystem::path project = std::filesystem::path(folder) / "project";
    std::filesystem::create_directories(project);
    std::ofstream(project / "package.json") << R"({"name": "soak-server"})" << '\n';
    std::ofstream(std::filesystem::path(folder) / "preferences.json") << R"({"showAll": true})";
    if (chdir(project.c_str()) != 0) return 1;

    std::printf("soak: %d scan cycles back to back, each started as the fast timer starts it\n"
                "load: %d processes x %d listening ports x %d other open files; every %d cycles "
                "%d of them\n      stop and as many new ones listen on new ports, while the "
                "scan runs\n\n",
                options.cycles, options.processes, options.ports, options.files, options.churnEvery,
                options.churn);
    std::fflush(stdout);
    const int status = soak(options, folder, argc, argv);
    const bool left = chdir("/") == 0;
    std::filesystem::remove_all(folder);
    return left ? status : 1;
}
