// The per-process /proc files of LinuxProcessInfo (stat, status, schedstat, the threads'
// status) and the system-wide stat, read from a scratch /proc tree whose files all hold the
// input; the exe and cwd links point at the input up to its first NUL. Each query is asked
// alone, then in three scans that keep the folder, and must answer the same every time: the
// process does not change, so what a scan shares or keeps must not either.
#include "base/UnicodeText.hpp"
#include "discovery/linux/LinuxProcessInfo.hpp"
#include "fuzz/FuzzInput.hpp"

#include <algorithm>
#include <climits>
#include <tuple>

using namespace tarnwick;

namespace {

constexpr int32_t kPid = 4242;

const fuzz::InputTree& tree() {
    static const fuzz::InputTree tree(
        {"proc", "proc/4242", "proc/4242/task", "proc/4242/task/4242", "dev"},
        {"proc/4242/stat", "proc/4242/status", "proc/4242/schedstat", "proc/4242/cmdline",
         "proc/4242/task/4242/status", "proc/stat"});
    return tree;
}

// A link cannot be rewritten in place: a new one replaces it. An empty target makes none.
void pointLink(const std::string& link, std::string_view target) {
    ::unlink(link.c_str());
    const std::string path(target.substr(0, std::min(target.find('\0'), size_t{PATH_MAX - 1})));
    if (!path.empty())
        fuzz::require(::symlink(path.c_str(), link.c_str()) == 0, "a link to the input");
}

// Every answer about the process, in a form that compares.
auto answers(const LinuxProcessInfo& info) {
    const auto path = info.executablePath(kPid);
    if (path) fuzz::require(text::isValidUtf8(*path), "an executable path is valid UTF-8");
    const auto directory = info.workingDirectory(kPid);
    if (directory)
        fuzz::require(directory->starts_with('/') && !directory->ends_with(" (deleted)"),
                      "a working directory is absolute and still there");
    const ProcessCounters counters = info.counters(kPid);
    const ProcessCounters instant = info.instantCounters(kPid);
    fuzz::require(instant.idleWakeups == 0 || instant.idleWakeups == counters.idleWakeups,
                  "a lone reading's wakeups are none or the counters'");
    std::optional<std::tuple<int32_t, std::string, uint64_t, uint64_t, uint64_t>> bsd;
    std::optional<std::string> device;
    if (const auto stat = info.bsdInfo(kPid)) {
        fuzz::require(stat->name.size() <= text::kShortNameBytes && text::isValidUtf8(stat->name),
                      "a short UTF-8 name from stat");
        fuzz::require(stat->parentPid >= 0, "a parent pid is never negative");
        bsd.emplace(stat->parentPid, stat->name, stat->ttyDevice, stat->startSeconds,
                    stat->startTicks);
        device = info.deviceName(stat->ttyDevice);
    }
    std::optional<std::pair<int32_t, std::string>> table;
    if (const auto status = info.processTable(kPid)) {
        fuzz::require(status->name.size() <= text::kShortNameBytes &&
                          text::isValidUtf8(status->name),
                      "a short UTF-8 name from status");
        fuzz::require(status->parentPid >= 0, "a parent pid is never negative");
        table.emplace(status->parentPid, status->name);
    }
    return std::make_tuple(path, directory, counters.cpuTimeNs, counters.residentBytes,
                           counters.startSeconds, counters.idleWakeups, instant.cpuTimeNs,
                           instant.residentBytes, bsd, device, table);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = fuzz::asText(data, size);
    tree().write(input);
    pointLink(tree().path("proc/4242/exe"), input);
    pointLink(tree().path("proc/4242/cwd"), input);
    // A new reader for each input: one keeps the boot time, device names and folders it read.
    const LinuxProcessInfo info(tree().path("proc"), tree().path("dev"));
    const auto alone = answers(info);
    for (int scan = 0; scan < 3; ++scan) {
        // The first scan keeps the folder, the second opens and keeps its files, the third
        // reads them again through the kept descriptors.
        const auto reading = info.beginScan();
        fuzz::require(answers(info) == alone, "a scan answers as a lone query does");
        info.folders()->keep(kPid);
    }
    return 0;
}
