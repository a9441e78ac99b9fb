#include "discovery/linux/LinuxProcessInfo.hpp"

#include "base/Decimal.hpp"
#include "base/FileReader.hpp"
#include "base/UnicodeText.hpp"
#include "discovery/linux/ProcFile.hpp"
#include "discovery/linux/ProcStat.hpp"
#include "discovery/linux/ProcessFolder.hpp"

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

// The system-wide stat grows with CPUs and interrupts: tens of KiB on large machines.
constexpr size_t kMaxSystemStatBytes = size_t{4} << 20;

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
    : folders_(std::make_shared<ProcessFolders>(std::move(procRoot))),
      devRoot_(std::move(devRoot)) {
    if (const long ticks = sysconf(_SC_CLK_TCK); ticks > 0)
        ticksPerSecond_ = static_cast<uint64_t>(ticks);
    if (const long page = sysconf(_SC_PAGESIZE); page > 0) pageSize_ = static_cast<uint64_t>(page);
}

std::unique_ptr<ProcessInfoSource::Scan> LinuxProcessInfo::beginScan() const {
    return folders_->beginScan();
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
        bootSeconds_ = readBootSeconds(folders_->rootFd());
        bootReadNs_ = nowNs;
    }
    return bootSeconds_;
}

std::optional<std::string> LinuxProcessInfo::executablePath(int32_t pid) const {
    const auto folder = folders_->get(pid);
    auto path = folder ? folder->executableLink() : std::nullopt;
    if (!path) return std::nullopt;
    // A replaced or removed executable still names its old path, marked as deleted.
    constexpr std::string_view deleted = " (deleted)";
    if (path->size() > deleted.size() && path->ends_with(deleted))
        path->resize(path->size() - deleted.size());
    return text::decodeLossy(*path);
}

std::optional<std::string> LinuxProcessInfo::workingDirectory(int32_t pid) const {
    const auto folder = folders_->get(pid);
    auto path = folder ? folder->workingDirectoryLink() : std::nullopt;
    if (!path || path->front() != '/' || path->ends_with(" (deleted)")) return std::nullopt;
    // The path's own bytes, even where they are not UTF-8: marker files are read and new
    // terminals are opened in that very folder. Output replaces such bytes as it prints.
    return path;
}

ProcessCounters LinuxProcessInfo::counters(int32_t pid) const {
    return countersOf(pid, true);
}

ProcessCounters LinuxProcessInfo::instantCounters(int32_t pid) const {
    return countersOf(pid, false);
}

ProcessCounters LinuxProcessInfo::countersOf(int32_t pid, bool wakeups) const {
    ProcessCounters counters;
    const auto folder = folders_->get(pid);
    if (!folder) return counters;
    if (const auto stat = folder->stat()) {
        // stat's rss is the resident size statm gives, from the same counters.
        counters.cpuTimeNs =
            ticksToNanoseconds(stat->fields.utime + stat->fields.stime, ticksPerSecond_);
        counters.residentBytes = stat->fields.rssPages * pageSize_;
        counters.startSeconds = startSeconds(stat->fields.startTicks);
    }
    // Voluntary context switches stand in for idle wakeups: each is a sleep ended by a wakeup.
    if (!wakeups) return counters;
    if (const auto switches = folder->voluntarySwitches()) counters.idleWakeups = *switches;
    return counters;
}

std::optional<BsdInfo> LinuxProcessInfo::bsdInfo(int32_t pid) const {
    const auto folder = folders_->get(pid);
    const auto stat = folder ? folder->stat() : nullptr;
    if (!stat) return std::nullopt;
    const ProcStat& fields = stat->fields;
    if (fields.parentPid < 0 || fields.parentPid > INT32_MAX) return std::nullopt;
    BsdInfo info;
    info.parentPid = static_cast<int32_t>(fields.parentPid);
    info.name = text::shortName(fields.name);
    // tty_nr is the kernel's 32-bit device encoding, printed signed.
    info.ttyDevice = static_cast<uint32_t>(fields.ttyNr);
    info.startTicks = fields.startTicks;
    info.startSeconds = startSeconds(fields.startTicks);
    return info;
}

std::optional<ParentAndName> LinuxProcessInfo::processTable(int32_t pid) const {
    const auto folder = folders_->get(pid);
    const auto status = folder ? folder->status() : nullptr;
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

std::optional<std::vector<std::string>> LinuxProcessInfo::arguments(int32_t pid) const {
    const auto folder = folders_->get(pid);
    const auto cmdline = folder ? folder->cmdline() : std::nullopt;
    if (!cmdline || cmdline->empty()) return std::nullopt;
    // NUL-separated, the last one NUL-terminated; a process that rewrote its title (npm does)
    // may show one text without the terminating NUL.
    std::vector<std::string> arguments;
    std::string_view rest = *cmdline;
    if (rest.ends_with('\0')) rest.remove_suffix(1);
    while (true) {
        const size_t end = rest.find('\0');
        arguments.push_back(text::decodeLossy(rest.substr(0, end)));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    return arguments;
}

} // namespace tarnwick
