#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnwick {

// One HTTP/1.1 response: its status code and its body, chunks joined.
struct HttpResponse {
    int status = 0;
    std::string body;

    bool operator==(const HttpResponse&) const = default;
};

enum class HttpParse { incomplete, complete, invalid };

// Reads the response at the start of `bytes`, the whole of what arrived so far; `atEnd` when
// the peer has closed, which ends a body that has neither a length nor chunks. A body longer
// than `maxBody` is invalid, as is anything that is not HTTP/1.x. Fills `out` when complete.
HttpParse parseHttpResponse(std::string_view bytes, bool atEnd, size_t maxBody, HttpResponse& out);

} // namespace tarnwick
