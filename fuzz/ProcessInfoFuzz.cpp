// The per-process /proc files of LinuxProcessInfo (stat, status, statm, the threads' status)
// and the system-wide stat, read from a scratch /proc tree whose files all hold the input; the
// exe and cwd links point at the input up to its first NUL.
#include "base/UnicodeText.hpp"
#include "discovery/linux/LinuxProcessInfo.hpp"
#include "fuzz/FuzzInput.hpp"

#include <algorithm>
#include <climits>

using namespace tarnwick;

namespace {

constexpr int32_t kPid = 4242;

const fuzz::InputTree& tree() {
    static const fuzz::InputTree tree(
        {"proc", "proc/4242", "proc/4242/task", "proc/4242/task/4242", "dev"},
        {"proc/4242/stat", "proc/4242/status", "proc/4242/statm", "proc/4242/task/4242/status",
         "proc/stat"});
    return tree;
}

// A link cannot be rewritten in place: a new one replaces it. An empty target makes none.
void pointLink(const std::string& link, std::string_view target) {
    ::unlink(link.c_str());
    const std::string path(target.substr(0, std::min(target.find('\0'), size_t{PATH_MAX - 1})));
    if (!path.empty())
        fuzz::require(::symlink(path.c_str(), link.c_str()) == 0, "a link to the input");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = fuzz::asText(data, size);
    tree().write(input);
    pointLink(tree().path("proc/4242/exe"), input);
    pointLink(tree().path("proc/4242/cwd"), input);
    // A new reader for each input: one keeps the boot time and device names it has read.
    const LinuxProcessInfo info(tree().path("proc"), tree().path("dev"));
    if (const auto path = info.executablePath(kPid))
        fuzz::require(text::isValidUtf8(*path), "an executable path is valid UTF-8");
    if (const auto directory = info.workingDirectory(kPid))
        fuzz::require(directory->starts_with('/') && !directory->ends_with(" (deleted)"),
                      "a working directory is absolute and still there");
    info.counters(kPid);
    if (const auto bsd = info.bsdInfo(kPid)) {
        fuzz::require(bsd->name.size() <= text::kShortNameBytes && text::isValidUtf8(bsd->name),
                      "a short UTF-8 name from stat");
        fuzz::require(bsd->parentPid >= 0, "a parent pid is never negative");
        info.deviceName(bsd->ttyDevice);
    }
    if (const auto table = info.processTable(kPid)) {
        fuzz::require(table->name.size() <= text::kShortNameBytes && text::isValidUtf8(table->name),
                      "a short UTF-8 name from status");
        fuzz::require(table->parentPid >= 0, "a parent pid is never negative");
    }
    return 0;
}
