#pragma once

#include <cstdint>
#include <limits>
#include <utility>

namespace tarnwick {

// A value read at most once per scan: the first get() of a scan reads it, every later one of
// the same scan answers that reading, and a scan of another generation reads it afresh. Not
// thread-safe: its owner serialises the calls.
template <typename Value> class ScanReading {
public:
    // The reading of scan `generation`, made with `read()` if this scan has none yet.
    template <typename Read> const Value& get(uint64_t generation, Read&& read) {
        if (generation_ != generation) {
            value_ = std::forward<Read>(read)();
            generation_ = generation;
        }
        return value_;
    }

    // The reading of scan `generation`, if it has one.
    const Value* find(uint64_t generation) const {
        return generation_ == generation ? &value_ : nullptr;
    }

private:
    // No scan has this generation: nothing is read yet.
    static constexpr uint64_t kUnread = std::numeric_limits<uint64_t>::max();

    Value value_{};
    uint64_t generation_ = kUnread;
};

} // namespace tarnwick
