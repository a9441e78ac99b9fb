#pragma once

// Compares two readings of the whole machine (two socket sources, or two socket tables)
// while other tests start and stop listeners at the same time.

#include <algorithm>
#include <functional>
#include <set>
#include <string>

namespace tarnwick::testing {

template <typename Record> struct MachineWideComparison {
    bool agrees = false;
    int readings = 0;
    std::set<Record> first;
    std::set<Record> second;
    std::set<Record> differing; // in one reading and not the other, both ways

    // The differing records whose process (or socket) belongs to the test itself.
    std::set<Record> own(const std::function<bool(const Record&)>& isOwn) const {
        std::set<Record> mine;
        std::copy_if(differing.begin(), differing.end(), std::inserter(mine, mine.end()), isOwn);
        return mine;
    }
};

// Takes readings until both sides agree. A difference in a record that `isOwn` claims fails
// at once: the test's own processes hold still. A difference only in foreign records may be
// another test's churn caught between the two reads: it earns up to `retries` more
// readings and, if it persists, is ignored.
template <typename Record, typename Read>
MachineWideComparison<Record>
compareMachineWide(Read read, const std::function<bool(const Record&)>& isOwn, int retries = 20) {
    MachineWideComparison<Record> result;
    for (int attempt = 0; attempt <= retries; ++attempt) {
        auto [first, second] = read();
        result.first = {first.begin(), first.end()};
        result.second = {second.begin(), second.end()};
        ++result.readings;
        result.differing.clear();
        std::set_symmetric_difference(result.first.begin(), result.first.end(),
                                      result.second.begin(), result.second.end(),
                                      std::inserter(result.differing, result.differing.end()));
        if (result.differing.empty() || !result.own(isOwn).empty()) break;
    }
    result.agrees = result.own(isOwn).empty();
    return result;
}

// One record per line, for a failure message.
template <typename Record, typename Describe>
std::string describeRecords(const std::set<Record>& records, Describe describe) {
    std::string text;
    for (const Record& record : records)
        text += describe(record) + "\n";
    return text;
}

} // namespace tarnwick::testing
