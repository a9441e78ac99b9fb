// The per-process /proc files of LinuxProcessInfo (stat, status, statm, the threads' status)
// and the system-wide stat, read from a scratch /proc tree whose files all hold the input.
#include "base/UnicodeText.hpp"
#include "discovery/linux/LinuxProcessInfo.hpp"
#include "fuzz/FuzzInput.hpp"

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tree().write(fuzz::asText(data, size));
    // A new reader for each input: one keeps the boot time and device names it has read.
    const LinuxProcessInfo info(tree().path("proc"), tree().path("dev"));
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
