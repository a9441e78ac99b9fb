#pragma once

// A temporary folder removed with all it holds when it goes out of scope, also when a test
// fails; and whole-file reads and writes through close-on-exec descriptors, since the tests
// start programs from several threads.
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace tarnwick::testing {

inline std::optional<std::string> readFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return text;
}

// Creates or truncates `path`; `mode` applies to a new file, less the umask.
inline bool writeFile(const std::string& path, const std::string& text, mode_t mode = 0666) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tarnwick-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = std::filesystem::canonical(pattern);
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Its canonical path: what /proc shows for a process working in it.
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

    // Writes `content` to `name` inside the folder, making the folders between, and returns
    // its path.
    std::string write(const std::string& name, const std::string& content,
                      mode_t mode = 0666) const {
        const auto file = path_ / name;
        std::error_code ignored;
        std::filesystem::create_directories(file.parent_path(), ignored);
        writeFile(file.string(), content, mode);
        return file.string();
    }

private:
    std::filesystem::path path_;
};

} // namespace tarnwick::testing
