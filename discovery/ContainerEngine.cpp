/*
 * Finds the API sockets of the known container engines and turns calls on one engine into HTTP
 * requests. engineEndpoints asks each entry of the engine table for its path, while a
 * ContainerEngine is given a name and a transport and sends everything through that transport.
 * Queries pass through get, which keeps the body of a 200 answer for the JSON parsers; stop and
 * kill pass through post, which reports only success. The methods change no member, so they need
 * no order among themselves.
 */
#include "discovery/ContainerEngine.hpp"

#include "discovery/ContainerJson.hpp"

#include <algorithm>
#include <cstdlib>

namespace tarnwick {

namespace {

// Engine ids are hexadecimal; anything else would change the request's path.
bool isPlainId(const std::string& id) {
    // Wider than hexadecimal: 1 to 128 ASCII letters and digits pass. That still keeps out '/',
    // '?' and '%', so "ab/../c" fails at its first slash.
    if (id.empty() || id.size() > 128) return false;
    for (const char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
            return false;
    return true;
}

} // namespace

std::vector<EngineEndpoint> engineEndpoints(const EnvironmentLookup& environment) {
    std::vector<EngineEndpoint> endpoints;
    for (const ContainerEngineKind& engine : containerEngines()) {
        auto socket = engine.socketPath(environment);
        // When two entries resolve to the same path, the earlier one in the table keeps it, under
        // its name.
        if (!socket ||
            std::any_of(endpoints.begin(), endpoints.end(),
                        [&](const EngineEndpoint& e) { return e.socketPath == *socket; }))
            continue;
        endpoints.push_back({std::string(engine.name), std::move(*socket)});
    }
    return endpoints;
}

std::vector<EngineEndpoint> engineEndpoints() {
    return engineEndpoints([](const char* name) -> std::optional<std::string> {
        // A variable set to nothing arrives as an empty string, distinct from an unset one.
        const char* value = std::getenv(name);
        if (!value) return std::nullopt;
        return std::string(value);
    });
}

ContainerEngine::ContainerEngine(std::string engine, std::shared_ptr<const HttpTransport> transport)
    : engine_(std::move(engine)), transport_(std::move(transport)) {}

std::optional<std::string> ContainerEngine::get(const std::string& target,
                                                std::chrono::milliseconds timeout) const {
    auto response = transport_->send({"GET", target, {}}, timeout);
    if (!response || response->status != 200) return std::nullopt;
    return std::move(response->body);
}

bool ContainerEngine::post(const std::string& target, std::chrono::milliseconds timeout) const {
    const auto response = transport_->send({"POST", target, {}}, timeout);
    // 304: already stopped, which is what was asked.
    return response &&
           (response->status == 204 || response->status == 304 || response->status == 200);
}

std::optional<std::vector<RunningContainer>> ContainerEngine::containers() const {
    const auto body = get("/containers/json", kQueryTimeout);
    if (!body) return std::nullopt;
    return parseContainerList(*body, engine_);
}

std::optional<SystemTime> ContainerEngine::startDate(const std::string& id) const {
    if (!isPlainId(id)) return std::nullopt;
    const auto body = get("/containers/" + id + "/json", kQueryTimeout);
    if (!body) return std::nullopt;
    return parseContainerStart(*body);
}

std::optional<ContainerCounters>
ContainerEngine::counters(const std::string& id, std::chrono::milliseconds timeout) const {
    if (!isPlainId(id)) return std::nullopt;
    // With stream=false the engine ends its answer after one reading instead of sending more, and
    // one-shot spares the wait for a second sample.
    const auto body = get("/containers/" + id + "/stats?stream=false&one-shot=true", timeout);
    if (!body) return std::nullopt;
    return parseContainerStats(*body);
}

bool ContainerEngine::stop(const std::string& id) const {
    if (!isPlainId(id)) return false;
    // The request may take the whole grace period, so it waits 10 + 5 = 15 s; a shorter limit
    // could report failure for a stop still under way.
    return post("/containers/" + id + "/stop?t=" + std::to_string(kStopSeconds),
                std::chrono::seconds(kStopSeconds + 5));
}

bool ContainerEngine::kill(const std::string& id) const {
    if (!isPlainId(id)) return false;
    return post("/containers/" + id + "/kill", std::chrono::seconds(5));
}

} // namespace tarnwick
