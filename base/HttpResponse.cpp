/*
 * Parses an HTTP/1.x response from a growing buffer and keeps no state between calls: each call
 * starts again at the first byte. It goes from the head, past interim ones, to one of four body
 * rules: none for 204 and 304, chunks, a declared length, or the end of the connection. The
 * caller's `out` is assigned just before `complete` is returned, so it stays as it was on the
 * other results.
 */
#include "base/HttpResponse.hpp"

#include "base/Decimal.hpp"

#include <algorithm>
#include <cctype>
#include <optional>

namespace tarnwick {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// A chunk's size: hexadecimal digits only, few enough to fit.
std::optional<size_t> parseHex(std::string_view text) {
    // Fifteen digits are 60 bits, which fit a 64-bit size_t, so the loop needs no overflow check.
    // Leading zeros count towards the limit.
    if (text.empty() || text.size() > 15) return std::nullopt;
    size_t value = 0;
    for (const char c : text) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<size_t>(digit);
    }
    return value;
}

// What parseHead found. `bodyStart` counts from the start of the bytes it was given, so it serves
// both to skip an interim head and to find the body.
struct Head {
    int status = 0;
    std::optional<size_t> contentLength;
    bool chunked = false;
    size_t bodyStart = 0;
};

// The status line and headers, or nothing while they are incomplete; `invalid` when they
// cannot be HTTP.
std::optional<Head> parseHead(std::string_view bytes, bool& invalid) {
    const size_t end = bytes.find("\r\n\r\n");
    if (end == std::string_view::npos) return std::nullopt;
    Head head;
    head.bodyStart = end + 4;
    // Keeps the line break that ends the last header. Every line then has its own "\r\n", and the
    // searches below cannot come back empty.
    std::string_view lines = bytes.substr(0, end + 2);
    const size_t firstEnd = lines.find("\r\n");
    const std::string_view statusLine = lines.substr(0, firstEnd);
    lines.remove_prefix(firstEnd + 2);
    // "HTTP/1.1 200 OK": the version, one space, three digits.
    if (!statusLine.starts_with("HTTP/1.") || statusLine.size() < 12 || statusLine[8] != ' ' ||
        (statusLine.size() > 12 && statusLine[12] != ' ')) {
        invalid = true;
        return std::nullopt;
    }
    const auto status = parseDecimal<int>(statusLine.substr(9, 3));
    // parseDecimal reads a minus sign for int, so this bound also turns away "-12". Three
    // characters cannot exceed 999.
    if (!status || *status < 100) {
        invalid = true;
        return std::nullopt;
    }
    head.status = static_cast<int>(*status);
    while (!lines.empty()) {
        const size_t lineEnd = lines.find("\r\n");
        const std::string_view line = lines.substr(0, lineEnd);
        lines.remove_prefix(lineEnd + 2);
        const size_t colon = line.find(':');
        // A colon in first place would leave the header without a name.
        if (colon == std::string_view::npos || colon == 0) {
            invalid = true;
            return std::nullopt;
        }
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (equalsIgnoringCase(name, "Content-Length")) {
            const auto length = parseDecimal<size_t>(value);
            // Two different lengths make the body's end ambiguous.
            if (!length || (head.contentLength && *head.contentLength != *length)) {
                invalid = true;
                return std::nullopt;
            }
            head.contentLength = length;
        } else if (equalsIgnoringCase(name, "Transfer-Encoding")) {
            // Only the last coding tells where the body ends. "gzip, chunked" is accepted: the
            // chunks are joined, and the body stays compressed.
            const size_t comma = value.rfind(',');
            const auto last =
                trimmed(comma == std::string_view::npos ? value : value.substr(comma + 1));
            if (!equalsIgnoringCase(last, "chunked")) {
                invalid = true;
                return std::nullopt;
            }
            head.chunked = true;
        }
    }
    return head;
}

// Walks the chunks from size line to size line, so a caller that reads again as more arrives
// pays for the chunks, not the bytes; the body is copied only into a complete `out`.
HttpParse parseChunked(std::string_view body, size_t maxBody, std::string* out) {
    // Body bytes accepted so far, never more than `maxBody`.
    size_t total = 0;
    while (true) {
        const size_t lineEnd = body.find("\r\n");
        // An unfinished size line is waited for only while at most 64 bytes are there.
        if (lineEnd == std::string_view::npos)
            return body.size() > 64 ? HttpParse::invalid : HttpParse::incomplete;
        std::string_view sizeText = body.substr(0, lineEnd);
        if (const size_t extension = sizeText.find(';'); extension != std::string_view::npos)
            sizeText = sizeText.substr(0, extension);
        const auto size = parseHex(trimmed(sizeText));
        if (!size) return HttpParse::invalid;
        body.remove_prefix(lineEnd + 2);
        if (*size == 0) {
            // Trailers, if any, end with an empty line.
            if (body.starts_with("\r\n") || body.find("\r\n\r\n") != std::string_view::npos)
                return HttpParse::complete;
            return HttpParse::incomplete;
        }
        // Subtracting avoids the overflow that adding could cause. With a cap of 100 and 90 bytes
        // joined, a chunk of 11 is refused before its data arrives.
        if (*size > maxBody - total) return HttpParse::invalid;
        total += *size;
        // The 2 is the line break after the data: "5", a break, "hello", a break needs 7 bytes
        // after the size line.
        if (body.size() < *size + 2) return HttpParse::incomplete;
        if (body.substr(*size, 2) != "\r\n") return HttpParse::invalid;
        if (out) out->append(body.substr(0, *size));
        body.remove_prefix(*size + 2);
    }
}

} // namespace

HttpParse parseHttpResponse(std::string_view bytes, bool atEnd, size_t maxBody, HttpResponse& out) {
    std::optional<Head> head;
    // Interim answers (100 Continue) come before the real one.
    while (true) {
        bool invalid = false;
        head = parseHead(bytes, invalid);
        if (invalid) return HttpParse::invalid;
        if (!head) {
            // A head never runs this long; nor may it stop half way.
            if (atEnd || bytes.size() > 64 * 1024) return HttpParse::invalid;
            return HttpParse::incomplete;
        }
        if (head->status >= 200) break;
        bytes.remove_prefix(head->bodyStart);
    }
    const std::string_view body = bytes.substr(head->bodyStart);
    HttpResponse response{head->status, {}};
    // These two statuses carry no body whatever the headers say, so a declared length must not
    // make the caller wait.
    if (head->status == 204 || head->status == 304) {
        out = std::move(response);
        return HttpParse::complete;
    }
    // Chunks are looked at before the length, so a Content-Length beside them has no effect.
    if (head->chunked) {
        const HttpParse state = parseChunked(body, maxBody, nullptr);
        if (state == HttpParse::incomplete && atEnd) return HttpParse::invalid;
        if (state != HttpParse::complete) return state;
        // The first pass proved these same bytes complete, so the second only copies and its
        // result needs no check.
        parseChunked(body, maxBody, &response.body);
        out = std::move(response);
        return state;
    }
    if (head->contentLength) {
        // Refused on the declared length alone, without waiting for the bytes.
        if (*head->contentLength > maxBody) return HttpParse::invalid;
        if (body.size() < *head->contentLength)
            return atEnd ? HttpParse::invalid : HttpParse::incomplete;
        response.body = body.substr(0, *head->contentLength);
        out = std::move(response);
        return HttpParse::complete;
    }
    // Neither: the body runs to the end of the connection.
    if (body.size() > maxBody) return HttpParse::invalid;
    // The cap is tested first, so a connection that never closes cannot make the body grow without
    // end.
    if (!atEnd) return HttpParse::incomplete;
    response.body = body;
    out = std::move(response);
    return HttpParse::complete;
}

} // namespace tarnwick
