#pragma once

// Environment variables set or unset for one test, put back as they were (a value or its
// absence) when it goes out of scope, also when the test fails. setenv() races with threads
// that read the environment: declare it before anything that starts threads, so they have
// ended before it restores.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tarnwick::testing {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const std::string& name, const std::optional<std::string>& value) {
        set(name, value);
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_)
            apply(name, value);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

    // Sets `name` to `value`, or unsets it when there is none.
    ScopedEnvironment& set(const std::string& name, const std::optional<std::string>& value) {
        // Only the value from before the first change is put back.
        if (std::none_of(saved_.begin(), saved_.end(),
                         [&](const auto& entry) { return entry.first == name; })) {
            const char* old = std::getenv(name.c_str());
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        }
        apply(name, value);
        return *this;
    }
    ScopedEnvironment& unset(const std::string& name) { return set(name, std::nullopt); }

private:
    static void apply(const std::string& name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

} // namespace tarnwick::testing
