#pragma once

// Waiting without an event loop, for the tests below the state layer.
#include <chrono>
#include <functional>
#include <thread>

namespace tarnwick::testing {

// Polls `condition` until it holds or `limit` has passed; a slow machine only waits longer.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

} // namespace tarnwick::testing
