/*
 * Feeds raw bytes to parseHttpResponse and checks whether it calls them complete, incomplete or
 * invalid. One table covers the ways a body can end: by its length, by its last chunk, by a status
 * without a body, or by the end of the connection. A second test cuts good answers at each
 * position, as a client would see them while they arrive. The parser gets the whole text so far
 * with each call, and these tests keep no state between calls.
 */
#include "base/HttpResponse.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnwick {
namespace {

// atEnd says that the peer has closed the connection, so no more bytes will follow. It can turn
// the same bytes from incomplete into invalid, or into complete where the body runs to the end.
struct Case {
    const char* name;
    std::string bytes;
    bool atEnd;
    HttpParse expected;
    // Left out in the rows that do not expect a complete answer, where it is not compared.
    HttpResponse response{};
};

const std::vector<Case>& cases() {
    // Chunk sizes are hexadecimal: in the row with the extension, "3" brings "[1," and "A" brings
    // the ten bytes "2,3,4,5,6]", while the extension and the trailer stay out of the body.
    static const std::vector<Case> table{
        {"content length",
         "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n[1,2]",
         false,
         HttpParse::complete,
         {200, "[1,2]"}},
        {"bytes past the length are not the body",
         "HTTP/1.1 200 OK\r\ncontent-length: 2\r\n\r\n[]junk",
         false,
         HttpParse::complete,
         {200, "[]"}},
        {"length not yet arrived", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n[1,", false,
         HttpParse::incomplete},
        {"connection closed before the length", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n[1,",
         true, HttpParse::invalid},
        {"chunked, with an extension and a trailer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3;x=y\r\n[1,\r\nA\r\n2,3,4,5,6]"
         "\r\n0\r\nX-Trailer: 1\r\n\r\n",
         false,
         HttpParse::complete,
         {200, "[1,2,3,4,5,6]"}},
        {"chunked, last chunk not yet arrived",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\n[1,\r\n", false,
         HttpParse::incomplete},
        {"chunked, cut by the peer",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\n[1,\r\n", true,
         HttpParse::invalid},
        {"chunk without its line end",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\n[1,XX0\r\n\r\n", false,
         HttpParse::invalid},
        {"chunk size not hexadecimal",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false, HttpParse::invalid},
        {"204 has no body",
         "HTTP/1.1 204 No Content\r\nApi-Version: 1.45\r\n\r\n",
         false,
         HttpParse::complete,
         {204, ""}},
        {"304 has no body",
         "HTTP/1.1 304 Not Modified\r\n\r\n",
         false,
         HttpParse::complete,
         {304, ""}},
        {"body to the end of the connection",
         "HTTP/1.0 200 OK\r\n\r\n{\"a\":1}",
         true,
         HttpParse::complete,
         {200, "{\"a\":1}"}},
        {"body to the end, still open", "HTTP/1.0 200 OK\r\n\r\n{\"a\":1}", false,
         HttpParse::incomplete},
        {"interim answer first",
         "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 404 Not Found\r\nContent-Length: 2\r\n\r\n{}",
         false,
         HttpParse::complete,
         {404, "{}"}},
        {"head not yet complete", "HTTP/1.1 200 OK\r\nContent-Le", false, HttpParse::incomplete},
        {"head cut by the peer", "HTTP/1.1 200 OK\r\nContent-Le", true, HttpParse::invalid},
        {"not HTTP", "SSH-2.0-OpenSSH_9.2\r\n\r\n", false, HttpParse::invalid},
        {"status not three digits", "HTTP/1.1 2000 OK\r\n\r\n", false, HttpParse::invalid},
        {"status with a sign", "HTTP/1.1 +20 OK\r\n\r\n", false, HttpParse::invalid},
        {"header without a colon", "HTTP/1.1 200 OK\r\nbroken\r\n\r\n", false, HttpParse::invalid},
        {"two different lengths",
         "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n[] ", false,
         HttpParse::invalid},
        {"length not a number", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false,
         HttpParse::invalid},
        {"unknown transfer coding", "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\n", false,
         HttpParse::invalid},
        {"length over the cap", "HTTP/1.1 200 OK\r\nContent-Length: 65\r\n\r\n", false,
         HttpParse::invalid},
        {"chunks over the cap",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n20\r\n" + std::string(32, 'a') +
             "\r\n21\r\n",
         false, HttpParse::invalid},
        {"body to the end over the cap", "HTTP/1.0 200 OK\r\n\r\n" + std::string(65, 'a'), false,
         HttpParse::invalid},
    };
    return table;
}

TEST(HttpResponseTest, ReadsLengthsChunksAndTheEndOfTheConnection) {
    for (const Case& c : cases()) {
        HttpResponse response;
        // The cap of 64 bytes applies to the body. A length of 65 is refused before any body
        // arrives, and chunks of hex 20 and 21 add up to 32 + 33 = 65, so the second is refused at
        // its size line.
        EXPECT_EQ(parseHttpResponse(c.bytes, c.atEnd, 64, response), c.expected) << c.name;
        // The response has a defined expectation only after a complete parse; for the other
        // outcomes just the return value counts.
        if (c.expected == HttpParse::complete) {
            EXPECT_EQ(response, c.response) << c.name;
        }
    }
}

// The client reads again after every arrival: each shorter prefix of a good answer must wait
// for more, never be taken for a whole answer or refused.
TEST(HttpResponseTest, EveryPrefixOfAWholeAnswerIsIncomplete) {
    // Both answers carry the same 7-byte body, once with a length and once as chunks of 2 and 5
    // bytes, so one check of the body serves both.
    const std::vector<std::string> answers{
        "HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n{\"a\":1}",
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\n{\"\r\n5\r\na\":1}\r\n0\r\n\r\n",
    };
    for (const auto& answer : answers) {
        // Runs from the empty text to one byte short of the whole. For the chunked answer this
        // includes cuts after the "0" line, where the closing empty line is still due.
        for (size_t length = 0; length < answer.size(); ++length) {
            HttpResponse response;
            EXPECT_EQ(
                parseHttpResponse(std::string_view(answer).substr(0, length), false, 64, response),
                HttpParse::incomplete)
                << answer << " cut at " << length;
        }
        HttpResponse response;
        // The connection still counts as open here, so the last byte alone must make the answer
        // complete.
        EXPECT_EQ(parseHttpResponse(answer, false, 64, response), HttpParse::complete);
        EXPECT_EQ(response.body, "{\"a\":1}");
    }
}

} // namespace
} // namespace tarnwick
