#include "discovery/linux/ProcessFolder.hpp"

#include "base/Decimal.hpp"
#include "base/FileReader.hpp"
#include "discovery/linux/ProcFile.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

namespace tarnwick {

namespace {

// A stat line is far below 1 KiB; status files stay within a few KiB.
using StatBuffer = std::array<char, 4096>;
using StatusBuffer = std::array<char, 16384>;
// The kernel keeps arguments and environment within 6 MiB together.
constexpr size_t kMaxCmdlineBytes = size_t{8} << 20;

std::optional<uint64_t> switchesIn(std::string_view status) {
    const auto value = statusValue(status, "voluntary_ctxt_switches");
    return value ? parseDecimal<uint64_t>(*value) : std::nullopt;
}

} // namespace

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

std::shared_ptr<ProcessFolder> ProcessFolder::open(int procFd, int32_t pid) {
    if (pid <= 0 || procFd < 0) return nullptr;
    return openAt(procFd, NumberName(pid).text, pid);
}

std::shared_ptr<ProcessFolder> ProcessFolder::open(const std::string& procRoot, int32_t pid) {
    if (pid <= 0) return nullptr;
    const std::string path = procRoot + "/" + NumberName(pid).text;
    return openAt(AT_FDCWD, path.c_str(), pid);
}

std::shared_ptr<ProcessFolder> ProcessFolder::openAt(int directoryFd, const char* name,
                                                     int32_t pid) {
    UniqueFd dir = openProcAt(directoryFd, name, O_PATH | O_DIRECTORY);
    struct stat info {};
    if (!dir || fstat(dir.get(), &info) != 0) return nullptr;
    return std::shared_ptr<ProcessFolder>(new ProcessFolder(pid, std::move(dir), info.st_ino));
}

std::shared_ptr<ProcessFolder> ProcessFolder::adopt(UniqueFd dir, int32_t pid, uint64_t inode) {
    if (!dir || pid <= 0) return nullptr;
    return std::shared_ptr<ProcessFolder>(new ProcessFolder(pid, std::move(dir), inode));
}

ProcessFolder::ProcessFolder(int32_t pid, UniqueFd dir, uint64_t inode)
    : pid_(pid), dir_(std::move(dir)), inode_(inode) {}

int ProcessFolder::fd() {
    std::lock_guard lock(mutex_);
    return dirLocked();
}

void ProcessFolder::detach(const std::string& procRoot) {
    std::lock_guard lock(mutex_);
    reopenRoot_ = procRoot;
    dir_.reset();
}

int ProcessFolder::dirLocked() {
    if (dir_ || reopenRoot_.empty()) return dir_.get();
    const std::string root = std::exchange(reopenRoot_, std::string());
    // The start time read through the first descriptor tells this process from a later
    // holder of its pid.
    const auto* kept = stat_.find(generation_);
    const auto known = kept ? *kept : nullptr;
    UniqueFd dir =
        openProcAt(AT_FDCWD, (root + "/" + NumberName(pid_).text).c_str(), O_PATH | O_DIRECTORY);
    StatBuffer buffer;
    const UniqueFd statFd = dir ? openProcAt(dir.get(), "stat", O_RDONLY | O_NOCTTY) : UniqueFd();
    const auto text = statFd ? readProcRecord(statFd.get(), buffer) : std::nullopt;
    const auto fields = text ? parseProcStat(*text) : std::nullopt;
    if (known && fields && fields->startTicks == known->fields.startTicks) dir_ = std::move(dir);
    return dir_.get();
}

bool ProcessFolder::enter(uint64_t generation) {
    std::lock_guard lock(mutex_);
    if (generation == generation_) return alive_;
    const bool known = generation_ != 0;
    // The readings of the earlier scan no longer answer.
    generation_ = generation;
    // A folder from an earlier scan may belong to a process that has gone since, whose pid
    // another may now hold: its stat answers only while the process lives.
    alive_ = !known || statLocked() != nullptr;
    return alive_;
}

void ProcessFolder::keepFiles(bool keep) {
    std::lock_guard lock(mutex_);
    keepFiles_ = keep;
    if (!keep) {
        statFd_.reset();
        statusFd_.reset();
        schedstatFd_.reset();
    }
}

std::optional<std::string_view> ProcessFolder::readRecord(UniqueFd& kept, const char* name,
                                                          std::span<char> buffer) {
    if (kept) {
        // A kept file fails only once its process is gone: opening it again would not help.
        if (auto text = readProcRecord(kept.get(), buffer)) return text;
        kept.reset();
        return std::nullopt;
    }
    UniqueFd fd = openProcAt(dirLocked(), name, O_RDONLY | O_NOCTTY);
    if (!fd) return std::nullopt;
    auto text = readProcRecord(fd.get(), buffer);
    if (text && keepFiles_) kept = std::move(fd);
    return text;
}

std::shared_ptr<const ProcessFolder::Stat> ProcessFolder::stat() {
    std::lock_guard lock(mutex_);
    return statLocked();
}

std::shared_ptr<const ProcessFolder::Stat> ProcessFolder::statLocked() {
    return stat_.get(generation_, [&]() -> std::shared_ptr<const Stat> {
        StatBuffer buffer;
        const auto text = readRecord(statFd_, "stat", buffer);
        if (!text) return nullptr;
        auto record = std::make_shared<Stat>();
        record->text.assign(*text);
        // Parsed from the record's own text, which never moves, so the name can point into it.
        const auto fields = parseProcStat(record->text);
        if (!fields) return nullptr;
        record->fields = *fields;
        return record;
    });
}

std::shared_ptr<const std::string> ProcessFolder::status() {
    std::lock_guard lock(mutex_);
    return statusLocked();
}

std::shared_ptr<const std::string> ProcessFolder::statusLocked() {
    return status_.get(generation_, [&]() -> std::shared_ptr<const std::string> {
        StatusBuffer buffer;
        const auto text = readRecord(statusFd_, "status", buffer);
        return text ? std::make_shared<const std::string>(*text) : nullptr;
    });
}

const std::optional<ProcessFolder::Runs>& ProcessFolder::runsLocked() {
    return runs_.get(generation_, [&]() -> std::optional<Runs> {
        // Only a single thread's schedstat speaks for the whole process (a leader that has
        // ended, state Z, does not).
        const auto stat = statLocked();
        if (!stat || stat->fields.threads != 1 || stat->fields.state == 'Z') return std::nullopt;
        std::array<char, 128> buffer;
        const auto text = readRecord(schedstatFd_, "schedstat", buffer);
        if (!text) return std::nullopt;
        // "run-time wait-time times-run"; all zero where the kernel keeps no such figures.
        std::string_view rest = *text;
        auto next = [&]() -> std::optional<uint64_t> {
            const size_t end = std::min(rest.find_first_of(" \n"), rest.size());
            const auto value = parseDecimal<uint64_t>(rest.substr(0, end));
            rest.remove_prefix(std::min(end + 1, rest.size()));
            return value;
        };
        const auto runtime = next();
        next();
        const auto count = next();
        if (runtime && count && *count > 0) return Runs{*runtime, *count};
        return std::nullopt;
    });
}

std::optional<ProcessFolder::Runs> ProcessFolder::runs() {
    std::lock_guard lock(mutex_);
    return runsLocked();
}

template <typename Value, typename Read>
Value ProcessFolder::reuseOrRead(Kept<Value>& kept, Read read) {
    // Only a kept folder has readings of its own to reuse.
    if (!keepFiles_) return read();
    const auto& runs = runsLocked();
    if (runs && kept.at == runs) return kept.value;
    kept.value = read();
    kept.at = runs;
    return kept.value;
}

std::optional<uint64_t> ProcessFolder::voluntarySwitches() {
    std::lock_guard lock(mutex_);
    return switches_.get(generation_, [&] {
        // A process that has not run since cannot have slept since.
        return reuseOrRead(keptSwitches_, [&]() -> std::optional<uint64_t> {
            // A process of one thread counts what its own status says; a leader that has
            // ended (state Z) while other threads run would not, so then the threads are read.
            const auto stat = statLocked();
            const bool single = stat && stat->fields.threads == 1 && stat->fields.state != 'Z';
            std::optional<uint64_t> switches = single ? std::nullopt : threadSwitches();
            if (!switches)
                if (const auto own = statusLocked()) switches = switchesIn(*own);
            return switches;
        });
    });
}

std::optional<uint64_t> ProcessFolder::threadSwitches() {
    const UniqueFd tasks = openProcAt(dirLocked(), "task", O_RDONLY | O_DIRECTORY);
    if (!tasks) return std::nullopt;
    bool read = false;
    uint64_t sum = 0;
    StatusBuffer buffer;
    forEachDirectoryEntry(tasks.get(), [&](const char* name, uint64_t, unsigned char) {
        if (!parseDecimal<uint32_t>(name)) return;
        char path[32];
        const int length = std::snprintf(path, sizeof path, "%s/status", name);
        if (length < 0 || static_cast<size_t>(length) >= sizeof path) return;
        // A thread that ends meanwhile simply no longer counts.
        const UniqueFd status = openProcAt(tasks.get(), path, O_RDONLY | O_NOCTTY);
        const auto text = status ? readProcRecord(status.get(), buffer) : std::nullopt;
        if (const auto count = text ? switchesIn(*text) : std::nullopt) {
            sum += *count;
            read = true;
        }
    });
    return read ? std::optional(sum) : std::nullopt;
}

std::optional<std::string> ProcessFolder::executableLink() {
    std::lock_guard lock(mutex_);
    return exe_.get(generation_, [&] {
        // Only the process itself can exec or change its executable link.
        return reuseOrRead(keptExe_, [&] { return readProcLinkAt(dirLocked(), "exe"); });
    });
}

std::optional<std::string> ProcessFolder::workingDirectoryLink() {
    std::lock_guard lock(mutex_);
    return cwd_.get(generation_, [&] { return readProcLinkAt(dirLocked(), "cwd"); });
}

std::optional<std::string> ProcessFolder::cmdline() {
    std::lock_guard lock(mutex_);
    return cmdline_.get(generation_, [&]() -> std::optional<std::string> {
        // Nearly always in one read: /proc answers a read with all it has up to the count, so
        // one that leaves room in the buffer has the whole of it.
        std::array<char, 4096> buffer;
        const int dir = dirLocked();
        const UniqueFd fd = openProcAt(dir, "cmdline", O_RDONLY | O_NOCTTY | O_NONBLOCK);
        if (!fd) return std::nullopt;
        if (const auto text = readProcRecord(fd.get(), buffer)) return std::string(*text);
        return readFileAt(dir, "cmdline", kMaxCmdlineBytes);
    });
}

} // namespace tarnwick
