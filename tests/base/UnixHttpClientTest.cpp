/*
 * Sends requests over a Unix socket to a fake engine and checks what the client hands back: a
 * response when the peer answers in HTTP, nothing when the socket, the peer, the time limit or the
 * size cap gets in the way. The fixture owns a temporary folder, and client and engine meet at one
 * path inside it. The failure test depends on its order, since the checks for a missing and a
 * refusing socket must run before the fake engine takes that path.
 */
#include "base/UnixHttpClient.hpp"

#include "tests/support/FakeContainerEngine.hpp"
#include "tests/support/TempDir.hpp"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using testing::FakeContainerEngine;
using testing::RefusingSocket;
using testing::TempDir;

class UnixHttpClientTest : public ::testing::Test {
protected:
    std::string socketPath() const { return folder.str() + "/engine.sock"; }

    TempDir folder;
};

TEST_F(UnixHttpClientTest, AnswersWithLengthOrInChunksAndSendsTheRequestLine) {
    FakeContainerEngine engine(socketPath());
    ASSERT_TRUE(engine.listening());
    // 31 bytes of JSON and 40000 spaces make 40031 bytes. Pieces of 997 bytes do not divide that
    // evenly: 40 full ones leave a last one of 151.
    const std::string body = R"([{"Id":"abc","Names":["/web"]}])" + std::string(40000, ' ');
    engine.answer("GET /containers/json", 200, body);
    engine.answer("GET /containers/json?chunked", 200, body, 997);
    engine.answer("POST /containers/abc/stop?t=10", 204, "");
    const UnixHttpClient client(socketPath());

    EXPECT_EQ(client.send({"GET", "/containers/json", {}}, 2s), (HttpResponse{200, body}));
    EXPECT_EQ(client.send({"GET", "/containers/json?chunked", {}}, 2s), (HttpResponse{200, body}));
    EXPECT_EQ(client.send({"POST", "/containers/abc/stop?t=10", {}}, 2s), (HttpResponse{204, ""}));
    // A 404 is still a response with a status, unlike the empty result of an exchange that failed.
    const auto missing = client.send({"GET", "/nothing", {}}, 2s);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(engine.requests(),
              (std::vector<std::string>{"GET /containers/json", "GET /containers/json?chunked",
                                        "POST /containers/abc/stop?t=10", "GET /nothing"}));
}

TEST_F(UnixHttpClientTest, GivesNothingWhenTheSocketFailsInAnyWay) {
    const HttpRequest request{"GET", "/containers/json", {}};
    EXPECT_FALSE(UnixHttpClient(socketPath()).send(request, 2s)) << "no socket";
    EXPECT_FALSE(UnixHttpClient(folder.str()).send(request, 2s)) << "a folder, not a socket";
    EXPECT_FALSE(UnixHttpClient("").send(request, 2s));
    // 201 characters, where sun_path has 108 bytes on Linux.
    EXPECT_FALSE(UnixHttpClient("/" + std::string(200, 'x')).send(request, 2s))
        << "longer than a socket address holds";
    {
        RefusingSocket refusing(socketPath());
        EXPECT_FALSE(UnixHttpClient(socketPath()).send(request, 2s)) << "refused";
    }

    FakeContainerEngine engine(socketPath());
    engine.answer("GET /containers/json", 200, "[]");
    engine.setMode(FakeContainerEngine::Mode::garbage);
    EXPECT_FALSE(UnixHttpClient(socketPath()).send(request, 2s)) << "garbage";

    engine.setMode(FakeContainerEngine::Mode::hang);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(UnixHttpClient(socketPath()).send(request, 200ms)) << "hangs";
    // It gives up at its time-out, not at the peer's pleasure.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);

    engine.setMode(FakeContainerEngine::Mode::answer);
    engine.answer("GET /big", 200, std::string(2000, 'a'));
    EXPECT_FALSE(UnixHttpClient(socketPath(), 1000).send({"GET", "/big", {}}, 2s))
        << "a body over the cap";
    // The cap is inclusive: a body of exactly 2000 bytes passes a cap of 2000.
    EXPECT_TRUE(UnixHttpClient(socketPath(), 2000).send({"GET", "/big", {}}, 2s));
}

} // namespace
} // namespace tarnwick
