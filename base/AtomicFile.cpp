#include "base/AtomicFile.hpp"

#include "base/FileReader.hpp"
#include "base/UniqueFd.hpp"

#include <cctype>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tarnwick::atomicfile {

namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr size_t kUniqueChars = 6; // mkostemp's XXXXXX

std::string parentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isTemporaryOf(std::string_view entry, std::string_view prefix) {
    if (entry.size() != prefix.size() + kUniqueChars || !entry.starts_with(prefix)) return false;
    for (const char c : entry.substr(prefix.size()))
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether `name` below `dirFd` is still the regular file `fd` holds open.
bool stillNamed(int dirFd, const char* name, int fd) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
           ::fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(held, named);
}

// A new temporary file beside `path`, locked, so that no other writer's clean-up takes it.
UniqueFd createTemporary(const std::string& path, std::string& temporary, int& error) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = path + std::string(kTemporaryMark) + std::string(kUniqueChars, 'X');
        UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
        if (!fd) {
            error = errno;
            return {};
        }
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            // Another writer's clean-up took it between its creation and the lock and is
            // removing it; a folder without locks (EINVAL, ENOLCK) is written unlocked.
            if (errno == EWOULDBLOCK) continue;
            return fd;
        }
        // The clean-up may also have come and gone in that moment, taking the name with it.
        if (stillNamed(AT_FDCWD, temporary.c_str(), fd.get())) return fd;
    }
    error = EAGAIN;
    return {};
}

// Temporary files of `path` whose writers died: their locks died with them. One that is
// locked belongs to a writer at work; where locks fail, nothing is taken.
void removeStaleTemporaries(const std::string& path) {
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(parentOf(path).c_str()), ::closedir);
    if (!dir) return;
    const std::string prefix = nameOf(path) + std::string(kTemporaryMark);
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir.get()))
        if (isTemporaryOf(entry->d_name, prefix)) stale.emplace_back(entry->d_name);
    const int dirFd = ::dirfd(dir.get());
    for (const auto& name : stale) {
        UniqueFd fd(::openat(dirFd, name.c_str(),
                             O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
        if (!fd || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
        // Another clean-up may have removed it since and a writer taken the name anew.
        if (stillNamed(dirFd, name.c_str(), fd.get())) ::unlinkat(dirFd, name.c_str(), 0);
    }
}

} // namespace

std::string linkTarget(const std::string& path) {
    std::string current = path;
    // The kernel's own limit on the links one lookup follows.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length <= 0 || size_t(length) >= target.size()) return path;
        target.resize(size_t(length));
        current = target.front() == '/' ? target : parentOf(current) + "/" + target;
    }
    return path;
}

std::optional<std::string> read(const std::string& path, int& error) {
    // Preferences and autostart entries are a few hundred bytes; a megabyte is no such file.
    return readFile(path, 1 << 20, &error);
}

int makeDirectories(const std::string& directory, unsigned mode) {
    if (directory.empty()) return ENOENT;
    struct stat st {};
    if (::stat(directory.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    const std::string parent = parentOf(directory);
    if (parent != directory)
        if (const int error = makeDirectories(parent, mode)) return error;
    if (::mkdir(directory.c_str(), mode) == 0 || errno == EEXIST) return 0;
    return errno;
}

int write(const std::string& linkOrPath, std::string_view contents, unsigned mode) {
    const std::string path = linkTarget(linkOrPath);
    std::string temporary;
    int failure = 0;
    UniqueFd fd = createTemporary(path, temporary, failure);
    if (!fd) return failure;
    auto abandon = [&](int error) {
        ::unlink(temporary.c_str());
        return error;
    };
    if (::fchmod(fd.get(), mode) != 0) return abandon(errno);
    while (!contents.empty()) {
        const ssize_t written = ::write(fd.get(), contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return abandon(errno);
        }
        contents.remove_prefix(static_cast<size_t>(written));
    }
    if (::fsync(fd.get()) != 0) return abandon(errno);
    // The lock is held through the rename, so no clean-up takes the file before it; the fsync
    // has reported what a close would.
    if (::rename(temporary.c_str(), path.c_str()) != 0) return abandon(errno);
    fd.reset();
    // The rename itself survives a crash only once the folder is on disk too.
    UniqueFd dir(::open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir) ::fsync(dir.get());
    removeStaleTemporaries(path);
    return 0;
}

} // namespace tarnwick::atomicfile
