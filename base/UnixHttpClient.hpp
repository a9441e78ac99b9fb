#pragma once

#include "base/HttpTransport.hpp"

#include <cstddef>
#include <string>

namespace tarnwick {

// Plain HTTP/1.1 over a Unix socket, one connection per request, closed after the answer.
class UnixHttpClient : public HttpTransport {
public:
    static constexpr size_t kDefaultMaxBody = 8 * 1024 * 1024;

    explicit UnixHttpClient(std::string socketPath, size_t maxBody = kDefaultMaxBody);

    std::optional<HttpResponse> send(const HttpRequest& request,
                                     std::chrono::milliseconds timeout) const override;

    const std::string& socketPath() const { return socketPath_; }

private:
    std::string socketPath_;
    size_t maxBody_;
};

} // namespace tarnwick
