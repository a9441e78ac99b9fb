#pragma once

#include "discovery/RunningContainer.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The Docker Engine API's answers, which Podman's compatible API gives alike. Nothing, or
// nothing of an entry, when a text is not what the engine sends; never an exception.
namespace tarnwick {

// `GET /containers/json`: the running containers with published TCP ports, in the engine's
// order; nothing when the answer is not a list. Start dates and verdicts are left unset.
std::optional<std::vector<RunningContainer>> parseContainerList(std::string_view json,
                                                                const std::string& engine);

// The container's start from `GET /containers/ID/json` (State.StartedAt, RFC 3339).
std::optional<SystemTime> parseContainerStart(std::string_view json);

// An RFC 3339 time such as "2024-05-01T09:30:12.123456789Z" or "...+02:00".
std::optional<SystemTime> parseRfc3339(std::string_view text);

// `GET /containers/ID/stats?stream=false&one-shot=true`: its CPU time and memory in use, less
// the page cache the kernel can drop, as `docker stats` shows it.
std::optional<ContainerCounters> parseContainerStats(std::string_view json);

} // namespace tarnwick
