#pragma once

#include <array>
#include <streambuf>

namespace tarnwick::cli {

// An output buffer over a file descriptor that keeps the error of the first write that
// failed, so that the program can report it at its end: stdio would lose it, or its errno,
// in its own buffer. Line-buffered on a terminal, so output and errors keep their order there.
class DescriptorBuffer final : public std::streambuf {
public:
    explicit DescriptorBuffer(int fd);
    ~DescriptorBuffer() override;
    DescriptorBuffer(const DescriptorBuffer&) = delete;
    DescriptorBuffer& operator=(const DescriptorBuffer&) = delete;

    // Writes out what is buffered; the errno of the first write that failed, or 0.
    int finish();

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    // Writes the buffer out and empties it; after a failure what is left is dropped.
    bool drain();

    int fd_;
    bool lineBuffered_;
    int error_ = 0;
    std::array<char, 4096> buffer_{};
};

} // namespace tarnwick::cli
