/*
 * Turns the engines' JSON answers into running containers, start times and resource counters. Each
 * parser reads its text without exceptions and walks it with member() and its typed variants,
 * which give nothing for a missing or wrongly typed field, so one check at the end of a chain
 * covers all its steps. A list drops unusable entries one by one, while a single-container answer
 * fails as a whole. Start times pass through parseRfc3339(), which does its own calendar
 * arithmetic in UTC.
 */
#include "discovery/ContainerJson.hpp"

#include "base/Decimal.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tarnwick {

namespace {

using nlohmann::json;

// The last argument turns exceptions off: bad text gives a discarded value, which is neither array
// nor object, so the callers' type checks reject it.
json parse(std::string_view text) {
    return json::parse(text.begin(), text.end(), nullptr, false);
}

// The pointer leads into `object`, so the parsed document must outlive it. Null for anything but
// an object lets callers look up members without checking the type first.
const json* member(const json& object, const char* name) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

std::optional<std::string> stringMember(const json& object, const char* name) {
    const json* value = member(object, name);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

// Negative and fractional numbers are refused, not converted.
std::optional<uint64_t> unsignedMember(const json& object, const char* name) {
    const json* value = member(object, name);
    if (!value || !value->is_number_unsigned()) return std::nullopt;
    return value->get<uint64_t>();
}

// An empty label counts as absent; otherwise a display name could come out as " / web".
std::optional<std::string> label(const json& labels, const char* name) {
    auto value = stringMember(labels, name);
    if (value && value->empty()) return std::nullopt;
    return value;
}

std::string containerName(const json& entry) {
    const json* names = member(entry, "Names");
    if (!names || !names->is_array() || names->empty() || !(*names)[0].is_string()) return {};
    std::string name = (*names)[0].get<std::string>();
    // The engine names containers "/name", the way links once nested them.
    if (name.starts_with('/')) name.erase(0, 1);
    return name;
}

std::vector<int64_t> publishedTcpPorts(const json& entry) {
    std::vector<int64_t> ports;
    const json* list = member(entry, "Ports");
    if (!list || !list->is_array()) return ports;
    for (const json& port : *list) {
        if (stringMember(port, "Type").value_or("") != "tcp") continue;
        // A port that is exposed but not published has no PublicPort and is left out.
        const auto published = unsignedMember(port, "PublicPort");
        if (published && *published >= 1 && *published <= 65535)
            ports.push_back(static_cast<int64_t>(*published));
    }
    // IPv4 and IPv6 list the same port twice.
    std::sort(ports.begin(), ports.end());
    // unique() removes only neighbours, hence the sort before it.
    ports.erase(std::unique(ports.begin(), ports.end()), ports.end());
    return ports;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t year, int64_t month, int64_t day) {
    // January and February count as months of the year before, which puts the leap day at the
    // year's end, where it shifts no other month.
    year -= month <= 2;
    // Integer division rounds towards zero; the 399 makes it round down for negative years.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 1970-01-01 the year becomes 1969: era 4, year of era 369, day of year 306, day of era
    // 135080. Then 4 * 146097 + 135080 - 719468 is 0, as it must be.
    return era * 146097 + dayOfEra - 719468;
}

std::optional<int64_t> digits(std::string_view text, size_t at, size_t count) {
    if (at + count > text.size()) return std::nullopt;
    // Unsigned: a sign is no digit.
    const auto value = parseDecimal<uint32_t>(text.substr(at, count));
    if (!value) return std::nullopt;
    return static_cast<int64_t>(*value);
}

bool isContainerId(std::string_view id) {
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

} // namespace

std::optional<std::vector<RunningContainer>> parseContainerList(std::string_view text,
                                                                const std::string& engine) {
    const json document = parse(text);
    if (!document.is_array()) return std::nullopt;
    std::vector<RunningContainer> containers;
    for (const json& entry : document) {
        if (!entry.is_object()) continue;
        // An entry that gives no state is kept; only one that names another state is skipped.
        if (const auto state = stringMember(entry, "State"); state && *state != "running") continue;
        RunningContainer container;
        container.info.id = stringMember(entry, "Id").value_or("");
        container.info.name = containerName(entry);
        container.info.image = stringMember(entry, "Image").value_or("");
        container.info.engine = engine;
        container.ports = publishedTcpPorts(entry);
        // The id goes into the paths of later requests: only the engines' own hex ids do.
        if (!isContainerId(container.info.id) || container.info.name.empty() ||
            container.ports.empty())
            continue;
        const json* labels = member(entry, "Labels");
        const json none;
        const json& labelSet = labels ? *labels : none;
        const auto project = label(labelSet, "com.docker.compose.project");
        const auto service = label(labelSet, "com.docker.compose.service");
        // Project "shop" and service "web" show as "shop / web". With only one of the two labels
        // the container's own name is used.
        container.displayName =
            project && service ? *project + " / " + *service : container.info.name;
        container.workingDirectory = label(labelSet, "com.docker.compose.project.working_dir");
        containers.push_back(std::move(container));
    }
    return containers;
}

std::optional<SystemTime> parseRfc3339(std::string_view text) {
    // 2024-05-01T09:30:12[.fraction](Z|+hh:mm|-hh:mm)
    if (text.size() < 20 || text[4] != '-' || text[7] != '-' ||
        (text[10] != 'T' && text[10] != 't') || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const auto year = digits(text, 0, 4), month = digits(text, 5, 2), day = digits(text, 8, 2);
    const auto hour = digits(text, 11, 2), minute = digits(text, 14, 2),
               second = digits(text, 17, 2);
    // Second 60 is a leap second; the sum below carries it into the next minute.
    if (!year || !month || !day || !hour || !minute || !second || *month < 1 || *month > 12 ||
        *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 60)
        return std::nullopt;
    size_t at = 19;
    int64_t nanoseconds = 0;
    if (text[at] == '.') {
        ++at;
        // Each digit is worth a tenth of the one before: ".25" adds 200,000,000 and 50,000,000.
        // From the tenth digit on the scale is 0, so finer digits are read but add nothing.
        int64_t scale = 100'000'000;
        const size_t first = at;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, scale /= 10)
            nanoseconds += scale * (text[at] - '0');
        if (at == first) return std::nullopt;
    }
    int64_t offsetSeconds = 0;
    if (at < text.size() && (text[at] == 'Z' || text[at] == 'z') && at + 1 == text.size()) {
    } else if (at + 6 == text.size() && (text[at] == '+' || text[at] == '-') &&
               text[at + 3] == ':') {
        const auto offsetHours = digits(text, at + 1, 2), offsetMinutes = digits(text, at + 4, 2);
        if (!offsetHours || !offsetMinutes || *offsetHours > 23 || *offsetMinutes > 59)
            return std::nullopt;
        // The offset is later subtracted to reach UTC: 09:30 at +02:00 gives 7200 seconds and
        // becomes 07:30.
        offsetSeconds = (*offsetHours * 3600 + *offsetMinutes * 60) * (text[at] == '-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    // Go's zero time, "0001-01-01T00:00:00Z", means the container never started.
    if (*year < 1970) return std::nullopt;
    const int64_t seconds = daysFromCivil(*year, *month, *day) * 86400 + *hour * 3600 +
                            *minute * 60 + *second - offsetSeconds;
    // Beyond the clock's range (year 2262) a time is garbage, not a date.
    constexpr auto kMaxSeconds =
        std::chrono::duration_cast<std::chrono::seconds>(SystemTime::duration::max()).count() - 1;
    // The limit is one second below the clock's maximum, which leaves room for the fraction added
    // next without overflow.
    if (seconds > kMaxSeconds) return std::nullopt;
    return SystemTime(std::chrono::duration_cast<SystemTime::duration>(
        std::chrono::seconds(seconds) + std::chrono::nanoseconds(nanoseconds)));
}

std::optional<SystemTime> parseContainerStart(std::string_view text) {
    const json document = parse(text);
    const json* state = member(document, "State");
    if (!state) return std::nullopt;
    const auto started = stringMember(*state, "StartedAt");
    return started ? parseRfc3339(*started) : std::nullopt;
}

std::optional<ContainerCounters> parseContainerStats(std::string_view text) {
    const json document = parse(text);
    const json* cpu = member(document, "cpu_stats");
    const json* usage = cpu ? member(*cpu, "cpu_usage") : nullptr;
    const json* memory = member(document, "memory_stats");
    if (!usage || !memory) return std::nullopt;
    const auto total = unsignedMember(*usage, "total_usage");
    const auto used = unsignedMember(*memory, "usage");
    if (!total || !used) return std::nullopt;
    ContainerCounters counters{*total, *used};
    // cgroup v2 names the droppable cache "inactive_file", v1 "total_inactive_file".
    if (const json* stats = member(*memory, "stats")) {
        auto cache = unsignedMember(*stats, "inactive_file");
        if (!cache) cache = unsignedMember(*stats, "total_inactive_file");
        // The values are unsigned, so a cache as large as the usage or larger is not subtracted:
        // usage 300 and cache 100 give 200, but cache 400 leaves 300.
        if (cache && *cache < counters.memoryBytes) counters.memoryBytes -= *cache;
    }
    return counters;
}

} // namespace tarnwick
