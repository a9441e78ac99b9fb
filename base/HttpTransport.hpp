#pragma once

#include "base/HttpResponse.hpp"

#include <chrono>
#include <optional>
#include <string>

namespace tarnwick {

struct HttpRequest {
    std::string method = "GET";
    std::string target; // "/containers/json"
    std::string body;   // sent as JSON when not empty
};

// Sends one HTTP request and waits for the whole answer, at most `timeout` in all. Nothing
// when it cannot connect, times out or gets no well-formed answer. Safe to call from several
// threads at once.
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual std::optional<HttpResponse> send(const HttpRequest& request,
                                             std::chrono::milliseconds timeout) const = 0;
};

} // namespace tarnwick
