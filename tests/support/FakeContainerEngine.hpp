/*
 * One thread polls the listening socket and a wake-up pipe and serves clients one after another:
 * read the request head, find its route, write the answer, close. Tests may change routes and mode
 * or read the recorded requests meanwhile, through a mutex and an atomic. The destructor wakes and
 * joins the thread before it closes a descriptor, so none goes away while the thread uses it.
 * RefusingSocket stands for the simpler failure, a socket file with nobody behind it.
 */
#pragma once

// A stand-in container engine for the tests: an HTTP server on a Unix socket that answers
// each "METHOD /path?query" it was given a response for (404 otherwise) and records every
// request line it gets. It can also refuse, hang or answer garbage, the ways a real engine's
// socket fails. Its thread and descriptors end with it.
#include "tests/support/TempDir.hpp"

#include <atomic>
#include <cctype>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tarnwick::testing {

// A recorded answer's file of tests/fixtures/docker/ with its @NAME@ placeholders filled.
inline std::string dockerFixture(const std::string& name,
                                 const std::map<std::string, std::string>& values = {}) {
    // A file that can't be read gives an empty text, not an error.
    std::string text = readFile(TARNWICK_FIXTURES "/docker/" + name).value_or("");
    // Replaces each occurrence, with 2 added for the two @ signs: key NAME takes out the 6
    // characters of @NAME@. A value must not contain its own placeholder, or the search would
    // never end.
    for (const auto& [key, value] : values)
        for (size_t at; (at = text.find("@" + key + "@")) != std::string::npos;)
            text.replace(at, key.size() + 2, value);
    return text;
}

class FakeContainerEngine {
public:
    // Applies to all routes. A hanging engine still reads and records the request, then keeps
    // silent.
    enum class Mode { answer, hang, garbage };

    // Listens on `socketPath`, which must not exist yet.
    explicit FakeContainerEngine(std::string socketPath) : path_(std::move(socketPath)) {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // One byte stays free in the zeroed address, so the path ends in a null; a longer path is
        // cut.
        path_.copy(address.sun_path, sizeof address.sun_path - 1);
        // When a step fails the thread is never started, which listening() reports as false.
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0)
            return;
        // The socket listens before the thread runs, so a client may connect as soon as the
        // constructor returns; the backlog keeps it until the first poll.
        thread_ = std::thread([this] { serve(); });
    }
    ~FakeContainerEngine() {
        // Without a thread there is nothing to wake. Otherwise one byte, whatever its value, makes
        // the pipe readable and ends serve() once the current client is done.
        if (thread_.joinable()) {
            const char byte = 0;
            [[maybe_unused]] const auto written = ::write(wake_[1], &byte, 1);
            thread_.join();
        }
        // The thread fills this list without a lock, so it may be read only after the join.
        for (const int fd : held_)
            ::close(fd);
        // Descriptors that a failed setup never opened are still -1.
        for (const int fd : {listener_, wake_[0], wake_[1]})
            if (fd >= 0) ::close(fd);
        ::unlink(path_.c_str());
    }
    FakeContainerEngine(const FakeContainerEngine&) = delete;
    FakeContainerEngine& operator=(const FakeContainerEngine&) = delete;

    const std::string& path() const { return path_; }
    bool listening() const { return thread_.joinable(); }

    // `request` is "GET /containers/json"; the body is sent with a Content-Length, or in
    // chunks of `chunkSize` bytes when that is not 0.
    void answer(const std::string& request, int status, std::string body, size_t chunkSize = 0) {
        // A second answer for the same request replaces the first, even while the engine runs.
        std::lock_guard lock(mutex_);
        routes_[request] = Route{status, std::move(body), chunkSize};
    }
    void setMode(Mode mode) { mode_ = mode; }

    std::vector<std::string> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    size_t count(const std::string& request) const {
        std::lock_guard lock(mutex_);
        size_t n = 0;
        // Compares whole keys, so a request recorded as "without Host" isn't counted under its
        // plain name.
        for (const auto& seen : requests_)
            n += seen == request;
        return n;
    }

private:
    struct Route {
        int status = 200;
        std::string body;
        size_t chunkSize = 0;
    };

    void serve() {
        while (true) {
            pollfd entries[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            // An interrupted poll is simply tried again.
            if (::poll(entries, 2, -1) < 0) continue;
            // Looked at before the listener, so waiting clients can't delay the end.
            if (entries[1].revents) return;
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            // Kept open so that the client sees silence; closing would show it the end of the
            // stream.
            if (!handle(client))
                held_.push_back(client);
            else
                ::close(client);
        }
    }

    // False when the connection is to be held open, unanswered.
    bool handle(int client) {
        std::string request;
        char buffer[4096];
        // The head may come in pieces, so read on until the blank line that ends it.
        while (request.find("\r\n\r\n") == std::string::npos) {
            pollfd entry{client, POLLIN, 0};
            // A client that sends nothing for two seconds is dropped unrecorded. This also keeps
            // the destructor's join from waiting on it for good.
            if (::poll(&entry, 1, 2000) <= 0) return true;
            const ssize_t n = ::read(client, buffer, sizeof buffer);
            if (n <= 0) return true;
            request.append(buffer, static_cast<size_t>(n));
        }
        const std::string line = request.substr(0, request.find("\r\n"));
        // Cuts the version off at the last space: "GET /containers/json HTTP/1.1" becomes "GET
        // /containers/json", the form answer() takes.
        const std::string key = line.substr(0, line.rfind(' '));
        // The engines' Go servers refuse an HTTP/1.1 request without a Host header.
        if (line.ends_with(" HTTP/1.1") && !hasHost(request)) {
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(key + " without Host");
            }
            send(client, "HTTP/1.1 400 Bad Request\r\nContent-Type: text/plain; charset=utf-8\r\n"
                         "Connection: close\r\n\r\n400 Bad Request: missing required Host header");
            return true;
        }
        Route route{404, R"({"message":"page not found"})", 0};
        {
            // The route is copied under the lock because answer() may replace it while the
            // response is written. Recording comes before sending, so a client that has its answer
            // finds the request in the list.
            std::lock_guard lock(mutex_);
            requests_.push_back(key);
            if (const auto found = routes_.find(key); found != routes_.end()) route = found->second;
        }
        switch (mode_.load()) {
        case Mode::hang:
            return false;
        case Mode::garbage:
            send(client, "\x16\x03\x01 this is not HTTP\r\n\r\n{]");
            return true;
        case Mode::answer:
            break;
        }
        std::string response = "HTTP/1.1 " + std::to_string(route.status) + " Fake\r\n" +
                               "Content-Type: application/json\r\nApi-Version: 1.45\r\n";
        // HTTP allows these two statuses no body, so the response ends with its headers.
        if (route.status == 204 || route.status == 304) {
            response += "\r\n";
        } else if (route.chunkSize == 0) {
            response +=
                "Content-Length: " + std::to_string(route.body.size()) + "\r\n\r\n" + route.body;
        } else {
            response += "Transfer-Encoding: chunked\r\n\r\n";
            // A body of 10 bytes with a chunkSize of 4 goes out as chunks of 4, 4 and 2. The empty
            // chunk after the loop marks the end.
            for (size_t at = 0; at < route.body.size(); at += route.chunkSize) {
                const std::string chunk = route.body.substr(at, route.chunkSize);
                char size[32];
                // Chunk sizes are hexadecimal: 26 bytes are announced as 1a.
                std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
                response += size + chunk + "\r\n";
            }
            response += "0\r\n\r\n";
        }
        send(client, response);
        return true;
    }

    // Header names ignore case, hence the lower-case copy. The line break in the search keeps a
    // name such as X-Host from matching.
    static bool hasHost(const std::string& request) {
        std::string lower = request.substr(0, request.find("\r\n\r\n"));
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return lower.find("\r\nhost:") != std::string::npos;
    }

    static void send(int fd, const std::string& text) {
        for (size_t sent = 0; sent < text.size();) {
            // send() may take only part of the text, so the loop goes on from there. MSG_NOSIGNAL
            // turns a client that has left into an error instead of a SIGPIPE that would end the
            // test program.
            const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<size_t>(n);
        }
    }

    std::string path_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    std::atomic<Mode> mode_{Mode::answer};
    // Guards the routes and the recorded requests; mutable so that the const readers can lock it.
    mutable std::mutex mutex_;
    std::map<std::string, Route> routes_;
    std::vector<std::string> requests_;
    std::vector<int> held_; // hung connections, closed at the end
};

// A socket file nobody accepts on: connecting to it is refused.
class RefusingSocket {
public:
    explicit RefusingSocket(std::string socketPath) : path_(std::move(socketPath)) {
        // Bound but never put into listening, which is why the file exists and a connection is
        // still refused.
        fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path_.copy(address.sun_path, sizeof address.sun_path - 1);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    ~RefusingSocket() {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
    RefusingSocket(const RefusingSocket&) = delete;
    RefusingSocket& operator=(const RefusingSocket&) = delete;

private:
    std::string path_;
    int fd_ = -1;
};

} // namespace tarnwick::testing
