/*
 * Collects stream output in a fixed array and writes it to a descriptor when the array fills, on a
 * flush, at the end and, on a terminal, after a newline. These paths meet in drain(), which writes
 * nothing more once error_ is set, and finish() hands that error to the caller.
 */
#include "app/cli/DescriptorBuffer.hpp"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace tarnwick::cli {

DescriptorBuffer::DescriptorBuffer(int fd) : fd_(fd), lineBuffered_(::isatty(fd) == 1) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

DescriptorBuffer::~DescriptorBuffer() {
    drain();
}

int DescriptorBuffer::finish() {
    drain();
    return error_;
}

bool DescriptorBuffer::drain() {
    const char* at = pbase();
    const char* const end = pptr();
    while (error_ == 0 && at < end) {
        const ssize_t written = ::write(fd_, at, static_cast<size_t>(end - at));
        // A write may take only part of the bytes, so the loop goes on from the first one not
        // taken.
        if (written > 0)
            at += written;
        else if (written == 0)
            error_ = EIO; // no progress: stop rather than spin
        else if (errno != EINTR)
            error_ = errno;
    }
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return error_ == 0;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
    if (!drain()) return traits_type::eof();
    // With eof there is no character to store, and success must be answered with something other
    // than eof.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    if (lineBuffered_ && traits_type::to_char_type(c) == '\n' && !drain())
        return traits_type::eof();
    return c;
}

std::streamsize DescriptorBuffer::xsputn(const char* text, std::streamsize count) {
    const std::streamsize put = std::streambuf::xsputn(text, count);
    if (lineBuffered_ && std::memchr(text, '\n', static_cast<size_t>(put)) && !drain()) return 0;
    return put;
}

int DescriptorBuffer::sync() {
    return drain() ? 0 : -1;
}

} // namespace tarnwick::cli
