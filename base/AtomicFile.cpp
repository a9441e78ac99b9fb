#include "base/AtomicFile.hpp"

#include "base/FileReader.hpp"
#include "base/UniqueFd.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick::atomicfile {

namespace {

std::string parentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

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

int write(const std::string& path, std::string_view contents, unsigned mode) {
    std::string temporary = path + ".XXXXXX";
    UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd) return errno;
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
    if (::close(fd.release()) != 0) return abandon(errno);
    if (::rename(temporary.c_str(), path.c_str()) != 0) return abandon(errno);
    // The rename itself survives a crash only once the folder is on disk too.
    UniqueFd dir(::open(parentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir) ::fsync(dir.get());
    return 0;
}

} // namespace tarnwick::atomicfile
