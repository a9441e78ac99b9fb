#include "discovery/linux/LinuxProcessInfo.hpp"

#include "base/Decimal.hpp"
#include "base/FileReader.hpp"
#include "base/UnicodeText.hpp"
#include "discovery/linux/ProcFile.hpp"
#include "discovery/linux/ProcStat.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace tarnwick {

namespace {

// A stat line is far below 1 KiB; status files stay within a few KiB.
using StatBuffer = std::array<char, 4096>;
using StatusBuffer = std::array<char, 16384>;
// The system-wide stat grows with CPUs and interrupts: tens of KiB on large machines.
constexpr size_t kMaxSystemStatBytes = size_t{4} << 20;

UniqueFd openProcessFolder(int procFd, int32_t pid) {
    if (pid <= 0) return UniqueFd();
    return openProcAt(procFd, NumberName(pid).text, O_PATH | O_DIRECTORY);
}

// The value of the "Key:" line of a status file, without its leading white space.
std::optional<std::string_view> statusValue(std::string_view status, std::string_view key) {
    while (!status.empty()) {
        const size_t end = std::min(status.find('\n'), status.size());
        std::string_view line = status.substr(0, end);
        if (line.size() > key.size() && line.substr(0, key.size()) == key &&
            line[key.size()] == ':') {
            line.remove_prefix(key.size() + 1);
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
                line.remove_prefix(1);
            return line;
        }
        status.remove_prefix(std::min(end + 1, status.size()));
    }
    return std::nullopt;
}

std::optional<uint64_t> voluntarySwitches(int dir, const char* statusPath) {
    StatusBuffer buffer;
    const auto status = readFileAt(dir, statusPath, buffer);
    if (!status) return std::nullopt;
    const auto value = statusValue(*status, "voluntary_ctxt_switches");
    return value ? parseDecimal<uint64_t>(*value) : std::nullopt;
}

// The status file shows "\n" and "\\" for a newline and a backslash in the name.
std::string unescapeStatusName(std::string_view name) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '\\' && i + 1 < name.size() && (name[i + 1] == 'n' || name[i + 1] == '\\')) {
            out += name[i + 1] == 'n' ? '\n' : '\\';
            ++i;
        } else {
            out += name[i];
        }
    }
    return out;
}

// The number on the line "btime N" of the system-wide stat file; 0 when it cannot be read.
uint64_t readBootSeconds(int procFd) {
    const auto stat = readFileAt(procFd, "stat", kMaxSystemStatBytes);
    if (!stat) return 0;
    constexpr std::string_view key = "btime ";
    std::string_view rest = *stat;
    while (!rest.empty() && !rest.starts_with(key)) {
        const size_t end = rest.find('\n');
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
    if (rest.empty()) return 0;
    rest.remove_prefix(key.size());
    return parseDecimal<uint64_t>(rest.substr(0, rest.find('\n'))).value_or(0);
}

uint64_t ticksToNanoseconds(uint64_t ticks, uint64_t perSecond) {
    constexpr uint64_t kNs = 1'000'000'000;
    return ticks / perSecond * kNs + ticks % perSecond * kNs / perSecond;
}

std::optional<std::string> lookUpDevice(const std::string& devRoot, unsigned major,
                                        unsigned minor) {
    // The top level first, then one level of sub-folders (pts, and the like), each in name
    // order, so a device with several nodes always gets the same name.
    auto scan = [&](const std::string& folder, const std::string& prefix)
        -> std::pair<std::optional<std::string>, std::vector<std::string>> {
        std::vector<std::string> matches, folders;
        const UniqueFd dir = openProcAt(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY);
        if (!dir) return {};
        forEachDirectoryEntry(dir.get(), [&](const char* entry, uint64_t, unsigned char) {
            const std::string name = entry;
            if (name == "." || name == "..") return;
            struct stat st {};
            if (fstatat(dir.get(), entry, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
            if (S_ISCHR(st.st_mode) && ::major(st.st_rdev) == major && ::minor(st.st_rdev) == minor)
                matches.push_back(prefix + name);
            else if (S_ISDIR(st.st_mode))
                folders.push_back(name);
        });
        std::sort(matches.begin(), matches.end());
        std::sort(folders.begin(), folders.end());
        if (!matches.empty()) return {text::decodeLossy(matches.front()), {}};
        return {std::nullopt, folders};
    };
    auto [found, folders] = scan(devRoot, "");
    if (found) return found;
    for (const auto& folder : folders)
        if (auto nested = scan(devRoot + "/" + folder, folder + "/").first) return nested;
    return std::nullopt;
}

} // namespace

LinuxProcessInfo::LinuxProcessInfo(std::string procRoot, std::string devRoot)
    : procFd_(open(procRoot.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
      devRoot_(std::move(devRoot)) {
    if (const long ticks = sysconf(_SC_CLK_TCK); ticks > 0)
        ticksPerSecond_ = static_cast<uint64_t>(ticks);
    if (const long page = sysconf(_SC_PAGESIZE); page > 0) pageSize_ = static_cast<uint64_t>(page);
}

uint64_t LinuxProcessInfo::startSeconds(uint64_t startTicks) const {
    const uint64_t boot = bootSeconds();
    return boot == 0 ? 0 : boot + startTicks / ticksPerSecond_;
}

uint64_t LinuxProcessInfo::bootSeconds() const {
    // The boot time moves whenever the wall clock is set, so a copy kept for the program's
    // life would put every later start off by the step. Reading it for each conversion
    // costs a scan about a third more, so one reading serves the conversions of a moment.
    constexpr uint64_t kValidNs = 1'000'000'000;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t nowNs =
        static_cast<uint64_t>(now.tv_sec) * 1'000'000'000 + static_cast<uint64_t>(now.tv_nsec);
    const std::lock_guard lock(bootMutex_);
    if (bootSeconds_ == 0 || nowNs - bootReadNs_ >= kValidNs) {
        bootSeconds_ = readBootSeconds(procFd_.get());
        bootReadNs_ = nowNs;
    }
    return bootSeconds_;
}

std::optional<std::string> LinuxProcessInfo::executablePath(int32_t pid) const {
    const UniqueFd dir = openProcessFolder(procFd_.get(), pid);
    if (!dir) return std::nullopt;
    auto path = readProcLinkAt(dir.get(), "exe");
    if (!path) return std::nullopt;
    // A replaced or removed executable still names its old path, marked as deleted.
    constexpr std::string_view deleted = " (deleted)";
    if (path->size() > deleted.size() && path->ends_with(deleted))
        path->resize(path->size() - deleted.size());
    return text::decodeLossy(*path);
}

std::optional<std::string> LinuxProcessInfo::workingDirectory(int32_t pid) const {
    const UniqueFd dir = openProcessFolder(procFd_.get(), pid);
    if (!dir) return std::nullopt;
    const auto path = readProcLinkAt(dir.get(), "cwd");
    if (!path || path->front() != '/' || path->ends_with(" (deleted)")) return std::nullopt;
    // The path's own bytes, even where they are not UTF-8: marker files are read and new
    // terminals are opened in that very folder. Output replaces such bytes as it prints.
    return path;
}

ProcessCounters LinuxProcessInfo::counters(int32_t pid) const {
    ProcessCounters counters;
    const UniqueFd dir = openProcessFolder(procFd_.get(), pid);
    if (!dir) return counters;

    StatBuffer statBuffer;
    bool complete = false;
    const auto statText = readFileAt(dir.get(), "stat", statBuffer, &complete);
    const auto stat = statText && complete ? parseProcStat(*statText) : std::nullopt;

    std::array<char, 256> statmBuffer;
    std::optional<uint64_t> residentPages;
    if (const auto statm = readFileAt(dir.get(), "statm", statmBuffer)) {
        // "size resident shared text lib data dt", in pages.
        const size_t first = statm->find(' ');
        if (first != std::string_view::npos) {
            const std::string_view rest = statm->substr(first + 1);
            residentPages = parseDecimal<uint64_t>(rest.substr(0, rest.find(' ')));
        }
    }
    if (stat && residentPages) {
        counters.cpuTimeNs = ticksToNanoseconds(stat->utime + stat->stime, ticksPerSecond_);
        counters.residentBytes = *residentPages * pageSize_;
    }
    if (stat) counters.startSeconds = startSeconds(stat->startTicks);

    // Voluntary context switches stand in for idle wakeups: each is a sleep ended by a wakeup.
    bool threadsRead = false;
    uint64_t switches = 0;
    if (const UniqueFd tasks = openProcAt(dir.get(), "task", O_RDONLY | O_DIRECTORY)) {
        forEachDirectoryEntry(tasks.get(), [&](const char* name, uint64_t, unsigned char) {
            if (!parseDecimal<uint32_t>(name)) return;
            char statusPath[32];
            const int length = std::snprintf(statusPath, sizeof statusPath, "%s/status", name);
            if (length < 0 || static_cast<size_t>(length) >= sizeof statusPath) return;
            // A thread that ends meanwhile simply no longer counts.
            if (const auto count = voluntarySwitches(tasks.get(), statusPath)) {
                switches += *count;
                threadsRead = true;
            }
        });
    }
    if (threadsRead)
        counters.idleWakeups = switches;
    else if (const auto own = voluntarySwitches(dir.get(), "status"))
        counters.idleWakeups = *own;
    return counters;
}

std::optional<BsdInfo> LinuxProcessInfo::bsdInfo(int32_t pid) const {
    const UniqueFd dir = openProcessFolder(procFd_.get(), pid);
    if (!dir) return std::nullopt;
    StatBuffer buffer;
    bool complete = false;
    const auto text = readFileAt(dir.get(), "stat", buffer, &complete);
    if (!text || !complete) return std::nullopt;
    const auto stat = parseProcStat(*text);
    if (!stat || stat->parentPid < 0 || stat->parentPid > INT32_MAX) return std::nullopt;
    BsdInfo info;
    info.parentPid = static_cast<int32_t>(stat->parentPid);
    info.name = text::shortName(stat->name);
    // tty_nr is the kernel's 32-bit device encoding, printed signed.
    info.ttyDevice = static_cast<uint32_t>(stat->ttyNr);
    info.startTicks = stat->startTicks;
    info.startSeconds = startSeconds(stat->startTicks);
    return info;
}

std::optional<ParentAndName> LinuxProcessInfo::processTable(int32_t pid) const {
    const UniqueFd dir = openProcessFolder(procFd_.get(), pid);
    if (!dir) return std::nullopt;
    StatusBuffer buffer;
    const auto status = readFileAt(dir.get(), "status", buffer);
    if (!status) return std::nullopt;
    const auto name = statusValue(*status, "Name");
    const auto parent = statusValue(*status, "PPid");
    const auto parentPid = parent ? parseDecimal<uint32_t>(*parent) : std::nullopt;
    if (!name || !parentPid || *parentPid > INT32_MAX) return std::nullopt;
    return ParentAndName{static_cast<int32_t>(*parentPid),
                         text::shortName(unescapeStatusName(*name))};
}

std::optional<std::string> LinuxProcessInfo::deviceName(uint64_t device) const {
    if (device == 0 || device > UINT32_MAX) return std::nullopt;
    // tty_nr: major in bits 8-19, minor in bits 0-7 and 20-31.
    const auto major = static_cast<unsigned>((device >> 8) & 0xfff);
    const auto minor = static_cast<unsigned>((device & 0xff) | ((device >> 12) & 0xfff00));
    if (major >= 136 && major <= 143) return "pts/" + std::to_string((major - 136) * 256 + minor);
    if (major == 4)
        return minor < 64 ? "tty" + std::to_string(minor) : "ttyS" + std::to_string(minor - 64);
    const std::lock_guard lock(deviceMutex_);
    if (const auto cached = deviceNames_.find(device); cached != deviceNames_.end())
        return cached->second;
    auto name = lookUpDevice(devRoot_, major, minor);
    deviceNames_.emplace(device, name);
    return name;
}

} // namespace tarnwick
