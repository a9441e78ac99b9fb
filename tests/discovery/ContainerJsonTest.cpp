/*
 * Feeds recorded and handwritten engine answers to the JSON parsers and compares the containers,
 * start times and counters they return. The parsers draw a line between an answer of the wrong
 * shape, which gives nullopt, and a list with unusable entries, which is kept without them.
 * Nothing here opens a socket; the text goes straight into the parse functions.
 */
#include "discovery/ContainerJson.hpp"

#include "tests/support/FakeContainerEngine.hpp"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using testing::dockerFixture;

// The sum is made in nanoseconds and then cast to the clock's own tick, so an expected time is cut
// to the same precision as a parsed one on a clock with coarser ticks.
SystemTime at(int64_t seconds, int64_t nanoseconds = 0) {
    return SystemTime(std::chrono::duration_cast<SystemTime::duration>(
        std::chrono::seconds(seconds) + std::chrono::nanoseconds(nanoseconds)));
}

TEST(ContainerJsonTest, ListsRunningContainersByTheirPublishedTcpPorts) {
    const auto containers = parseContainerList(
        dockerFixture("containers.json",
                      {{"WEB_PORT", "3000"}, {"DB_PORT", "5432"}, {"PROJECT", "/home/dev/shop"}}),
        "docker");
    ASSERT_TRUE(containers);
    // The third container publishes nothing.
    ASSERT_EQ(containers->size(), 2U);
    const RunningContainer& web = (*containers)[0];
    EXPECT_EQ(web.info,
              (ContainerInfo{"3f4e1a9b2c7d8e6f5a4b3c2d1e0f9a8b7c6d5e4f3a2b1c0d9e8f7a6b5c4d3e2f",
                             "shop-web-1", "node:20-alpine", "docker"}));
    EXPECT_EQ(web.ports, (std::vector<int64_t>{3000})) << "IPv4 and IPv6 once; 9229 unpublished";
    EXPECT_EQ(web.displayName, "shop / web");
    EXPECT_EQ(web.workingDirectory, "/home/dev/shop");
    const RunningContainer& db = (*containers)[1];
    EXPECT_EQ(db.info.name, "pg-scratch");
    EXPECT_EQ(db.ports, (std::vector<int64_t>{5432})) << "UDP is no listener";
    EXPECT_EQ(db.displayName, "pg-scratch") << "without Compose, the name";
    EXPECT_EQ(db.workingDirectory, std::nullopt);
}

TEST(ContainerJsonTest, SkipsWhatIsNotARunningContainerAndRefusesWhatIsNotAList) {
    // Each text is a well-formed list, so a count of 0 means that the entry was skipped, not that
    // parsing failed. A missing State passes as running, while "exited" does not. A port must be a
    // number from 1 to 65535, which rules out 0, 70000 and the string "80". An entry also needs an
    // id and a name. Keep the Compose case last, because the check after the loop takes it with
    // back().
    const std::vector<std::pair<std::string, size_t>> lists{
        {"[]", 0},
        {R"([{"Id":"a","Names":["/x"],"State":"exited","Ports":[{"PublicPort":80,"Type":"tcp"}]}])",
         0},
        {R"([{"Id":"a","Names":["/x"],"Ports":[{"PublicPort":80,"Type":"tcp"}]}])", 1},
        {R"([{"Names":["/x"],"Ports":[{"PublicPort":80,"Type":"tcp"}]}])", 0},
        {R"([{"Id":"a","Names":[],"Ports":[{"PublicPort":80,"Type":"tcp"}]}])", 0},
        {R"([{"Id":"a","Names":["/x"],"Ports":[{"PublicPort":0,"Type":"tcp"}]}])", 0},
        {R"([{"Id":"a","Names":["/x"],"Ports":[{"PublicPort":70000,"Type":"tcp"}]}])", 0},
        {R"([{"Id":"a","Names":["/x"],"Ports":[{"PublicPort":"80","Type":"tcp"}]}])", 0},
        {R"([{"Id":"a","Names":["/x"],"Ports":"80"}, 7, null])", 0},
        // Ids that would change the path of a later request.
        {R"([{"Id":"a/../../v1/x","Names":["/x"],"Ports":[{"PublicPort":80,"Type":"tcp"}]}])", 0},
        {R"([{"Id":"a HTTP/1.1\r\nX: y","Names":["/x"],)"
         R"("Ports":[{"PublicPort":80,"Type":"tcp"}]}])",
         0},
        {R"([{"Id":"ABC","Names":["/x"],"Ports":[{"PublicPort":80,"Type":"tcp"}]}])", 0},
        {R"([{"Id":"a","Names":["/x"],"Labels":{"com.docker.compose.project":"p"},)"
         R"("Ports":[{"PublicPort":80,"Type":"tcp"}]}])",
         1},
    };
    for (const auto& [text, count] : lists) {
        const auto containers = parseContainerList(text, "podman");
        ASSERT_TRUE(containers) << text;
        EXPECT_EQ(containers->size(), count) << text;
    }
    // This container has a project label but no service label, so its display name falls back to
    // the container's name without the slash.
    const auto half = parseContainerList(lists.back().first, "podman");
    EXPECT_EQ((*half)[0].displayName, "x") << "a project without a service is not Compose's";
    for (const char* garbage : {"", "{}", "{\"message\":\"page not found\"}", "[{", "\x16\x03"})
        EXPECT_FALSE(parseContainerList(garbage, "docker")) << garbage;
}

TEST(ContainerJsonTest, ReadsTheStartAsRfc3339) {
    // An offset is taken off to reach UTC: 11:30:12+02:00 and 07:00:12-02:30 are both 09:30:12Z. A
    // fraction is scaled to nanoseconds, so .5 is 500000000, and a dot without digits is refused.
    // A signed 64-bit count of nanoseconds runs out within second 9223372036, which is 23:47:16 on
    // 2262-04-11; that second is refused as a whole, and the last time accepted is one nanosecond
    // before it.
    const std::vector<std::pair<std::string, std::optional<SystemTime>>> times{
        {"2024-05-01T09:30:12Z", at(1714555812)},
        {"2024-05-01T09:30:12.123456789Z", at(1714555812, 123456789)},
        {"2024-05-01T09:30:12.5Z", at(1714555812, 500000000)},
        {"2024-05-01T11:30:12+02:00", at(1714555812)},
        {"2024-05-01T07:00:12-02:30", at(1714555812)},
        {"1970-01-01T00:00:00Z", at(0)},
        {"2000-02-29T00:00:00Z", at(951782400)},
        {"0001-01-01T00:00:00Z", std::nullopt},
        {"2262-04-11T23:47:15.999999999Z", at(9223372035, 999999999)},
        {"2262-04-11T23:47:16Z", std::nullopt},
        {"9999-12-31T23:59:59Z", std::nullopt},
        {"2024-05-01 09:30:12Z", std::nullopt},
        {"2024-13-01T09:30:12Z", std::nullopt},
        {"2024-05-01T-1:30:12Z", std::nullopt},
        {"2024-05-01T09:30:12", std::nullopt},
        {"2024-05-01T09:30:12.Z", std::nullopt},
        {"2024-05-01T09:30:12+0200", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : times)
        EXPECT_EQ(parseRfc3339(text), expected) << text;

    EXPECT_EQ(parseContainerStart(dockerFixture("inspect-web.json")), at(1714555812, 123456789));
    EXPECT_EQ(parseContainerStart(dockerFixture("inspect-db.json")), at(1714550400));
    // Docker writes year 1 for a container that has never started, so it has to read as no start
    // at all.
    EXPECT_EQ(parseContainerStart(R"({"State":{"StartedAt":"0001-01-01T00:00:00Z"}})"),
              std::nullopt);
    EXPECT_EQ(parseContainerStart("not json"), std::nullopt);
}

TEST(ContainerJsonTest, ReadsCpuTimeAndMemoryLessTheDroppableCache) {
    // cgroup v2: usage less inactive_file; v1: less total_inactive_file.
    EXPECT_EQ(parseContainerStats(dockerFixture("stats-web.json", {{"CPU_NS", "4200000000"}})),
              (ContainerCounters{4200000000, 157286400 - 52428800}));
    // In the v1 reading 41943040 less 4194304 leaves 37748736 bytes, which is 36 MiB.
    EXPECT_EQ(parseContainerStats(dockerFixture("stats-db-v1.json")),
              (ContainerCounters{800000000, 41943040 - 4194304}));
    // Taking 20 from 10 would fall below zero, so the usage of 10 stands.
    EXPECT_EQ(parseContainerStats(R"({"cpu_stats":{"cpu_usage":{"total_usage":5}},)"
                                  R"("memory_stats":{"usage":10,"stats":{"inactive_file":20}}})"),
              (ContainerCounters{5, 10}))
        << "a cache larger than the usage is left alone";
    // A stopped container's reading is empty.
    EXPECT_EQ(parseContainerStats(R"({"cpu_stats":{"cpu_usage":{}},"memory_stats":{}})"),
              std::nullopt);
    // Valid JSON, but a list where an object is needed.
    EXPECT_EQ(parseContainerStats("[]"), std::nullopt);
}

} // namespace
} // namespace tarnwick
