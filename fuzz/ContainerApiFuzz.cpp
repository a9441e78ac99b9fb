// What the container engines answer over their sockets: the HTTP response, whole or cut, and
// the JSON of the container list, a container's start and its stats.
#include "base/HttpResponse.hpp"
#include "discovery/ContainerJson.hpp"
#include "fuzz/FuzzInput.hpp"

#include <algorithm>

using namespace tarnwick;

namespace {

// Goes to the parser as its cap and is compared with the body that comes back, so both uses must
// keep the same value.
constexpr size_t kMaxBody = 4096;

// Parses the input twice: as the start of a stream that may go on, then as all the peer sent. An
// answer that is not complete is skipped, since the checks are about whole answers only.
void checkResponse(std::string_view input) {
    for (const bool atEnd : {false, true}) {
        HttpResponse response;
        if (parseHttpResponse(input, atEnd, kMaxBody, response) != HttpParse::complete) continue;
        // A 1xx status is interim and another answer follows it, so a parser that stopped at a 100
        // would fail here.
        fuzz::require(response.status >= 200 && response.status <= 999,
                      "a whole answer has a final status");
        fuzz::require(response.body.size() <= kMaxBody, "a body stays within the cap");
        // Once the peer has closed, the end of the input can be what ends the body. Appended bytes
        // would then belong to it, so the comparison below holds only for the first pass.
        if (atEnd) continue;
        // Complete before the peer closed: what follows is not part of it.
        HttpResponse again;
        const std::string longer = std::string(input) + "HTTP/1.1 500 Later\r\n\r\n";
        fuzz::require(parseHttpResponse(longer, false, kMaxBody, again) == HttpParse::complete &&
                          again == response,
                      "bytes after a whole answer do not change it");
    }
}

// A list that does not parse is no failure; the promises bind only the containers returned.
void checkContainers(std::string_view input) {
    const auto containers = parseContainerList(input, "docker");
    if (!containers) return;
    for (const auto& container : *containers) {
        fuzz::require(!container.info.id.empty() && !container.info.name.empty(),
                      "a listed container has an id and a name");
        fuzz::require(!container.ports.empty() &&
                          std::is_sorted(container.ports.begin(), container.ports.end()) &&
                          std::adjacent_find(container.ports.begin(), container.ports.end()) ==
                              container.ports.end(),
                      "its ports are ascending, each once");
        // The check above has ruled out an empty list, so front() and back() exist. The order it
        // proved makes them the lowest and highest port: for 80 and 443, these two bound the rest.
        fuzz::require(container.ports.front() >= 1 && container.ports.back() <= 65535,
                      "its ports are TCP ports");
        fuzz::require(!container.displayName.empty(), "it has a name to show");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = fuzz::asText(data, size);
    checkResponse(input);
    checkContainers(input);
    // The results of these three calls are dropped: such input can fail only by a crash or a
    // sanitizer report.
    parseContainerStart(input);
    parseContainerStats(input);
    parseRfc3339(input);
    return 0;
}
