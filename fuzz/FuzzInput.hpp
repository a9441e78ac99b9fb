#pragma once

// What the fuzz targets share: the input as text, a check that crashes the run when a parser
// breaks a promise of its header, and a scratch tree for parsers that read only from paths.
#include "tests/support/TempDir.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <initializer_list>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace tarnwick::fuzz {

inline std::string_view asText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// libFuzzer records the input of an abort as a crash, like any sanitizer report.
inline void require(bool holds, const char* promise) {
    if (holds) return;
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
}

// A temporary folder made once per fuzzing process, holding `folders` and one input file that
// appears under every name of `files` (hard links): one write per input then changes every
// file of a tree such as a fake /proc. Removed when the process exits normally.
class InputTree {
public:
    InputTree(std::initializer_list<const char*> folders,
              std::initializer_list<const char*> files) {
        require(!dir_.path().empty(), "a scratch folder below $TMPDIR");
        for (const char* folder : folders)
            require(::mkdir(path(folder).c_str(), 0700) == 0, "a scratch sub-folder");
        for (const char* file : files) {
            if (fd_ < 0) {
                fd_ = ::open(path(file).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                require(fd_ >= 0, "the scratch input file");
                first_ = path(file);
            } else {
                require(::link(first_.c_str(), path(file).c_str()) == 0, "a link to the input");
            }
        }
    }
    ~InputTree() {
        if (fd_ >= 0) ::close(fd_);
    }
    InputTree(const InputTree&) = delete;
    InputTree& operator=(const InputTree&) = delete;

    std::string path(std::string_view relative) const {
        return dir_.str() + "/" + std::string(relative);
    }

    // Replaces the contents of the input file, under all its names.
    void write(std::string_view contents) const {
        require(::pwrite(fd_, contents.data(), contents.size(), 0) ==
                    static_cast<ssize_t>(contents.size()),
                "writing the input file");
        require(::ftruncate(fd_, static_cast<off_t>(contents.size())) == 0,
                "cutting the input file to size");
    }

private:
    testing::TempDir dir_;
    int fd_ = -1;
    std::string first_;
};

} // namespace tarnwick::fuzz
