/*
 * Exercises addContainerRows(), which merges the ports published by containers into the rows found
 * for processes. A table of cases goes through merged() and compares row ids and container names;
 * two further tests look closely at the fields of a container's row and at its listening
 * addresses. The helpers fill in only what matters here and derive the rest from the name, so
 * expected values can be read off the inputs.
 */
#include "discovery/ContainerRows.hpp"

#include "tests/support/RowIds.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace tarnwick {
namespace {

using testing::ids;

// Process rows are development processes throughout; only the containers vary in that flag.
PortProcess processRow(int32_t pid, int64_t port, std::string command) {
    PortProcess row;
    row.pid = pid;
    row.port = port;
    row.command = std::move(command);
    row.isDevelopmentProcess = true;
    return row;
}

// The name decides the other texts: "db" gives id "id-db" and image "image-db", and is also the
// display name unless one is passed.
ContainerSample sample(std::string name, std::vector<int64_t> ports, bool development,
                       std::string display = {}) {
    ContainerSample s;
    s.container.info = {"id-" + name, name, "image-" + name, "docker"};
    s.container.ports = std::move(ports);
    s.container.displayName = display.empty() ? name : display;
    s.container.isDevelopmentProcess = development;
    return s;
}

// The rows as the scan orders them after: by port, stable.
std::vector<PortProcess> merged(std::vector<PortProcess> rows,
                                const std::vector<ListeningPort>& ports,
                                const std::vector<ContainerSample>& containers, bool showAll) {
    // Edits `rows` in place. They are taken by value, so the table's own rows stay untouched.
    addContainerRows(rows, ports, containers, showAll);
    // Stability matters: with a plain sort, rows 10-3000 and 11-3000 could swap and the case on
    // equal ports would fail at random.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const PortProcess& a, const PortProcess& b) { return a.port < b.port; });
    return rows;
}

// The table fills this by position, so a reordered or inserted field means changing each case.
struct Case {
    const char* name;
    std::vector<PortProcess> rows;
    // Listeners are given apart from the rows, since one may have no row: in the show-all case pid
    // 77 listens on 5432 but was already filtered out.
    std::vector<ListeningPort> ports;
    std::vector<ContainerSample> containers;
    bool showAll;
    // Written as "pid-port", in the order after sorting; expectedContainers runs parallel to it.
    std::vector<std::string> expectedIds;
    std::vector<std::string> expectedContainers; // "" for a process's row
};

TEST(ContainerRowsTest, EachPublishedPortGivesOneRowInPlaceOfItsForwarders) {
    // Two cases worth tracing: "web" publishes 80 and 4000 with no listener on either, so its rows
    // get pid 0 and end up on both sides of 10-3000. In the duplicate case "a" takes 0-80 first,
    // so "b" adds only 0-81 and loses nothing but its repeated port.
    const std::vector<Case> cases{
        {"no containers leave the rows alone",
         {processRow(10, 3000, "node")},
         {{10, "node", 3000}},
         {},
         false,
         {"10-3000"},
         {""}},
        {"the forwarder's row gives way, its pid stays for the id",
         {processRow(10, 3000, "node"), processRow(77, 5432, "docker-proxy"),
          processRow(10, 8080, "node")},
         {{10, "node", 3000}, {77, "docker-proxy", 5432}, {78, "docker-proxy", 5432}},
         {sample("db", {5432}, false)},
         true,
         {"10-3000", "77-5432", "10-8080"},
         {"", "db", ""}},
        {"a port no readable process holds keeps pid 0",
         {processRow(10, 3000, "node")},
         {{10, "node", 3000}},
         {sample("web", {80, 4000}, true)},
         false,
         {"0-80", "10-3000", "0-4000"},
         {"web", "", "web"}},
        {"without show-all only development containers, even where a forwarder was filtered out",
         {processRow(10, 3000, "node")},
         {{10, "node", 3000}, {77, "docker-proxy", 5432}},
         {sample("db", {5432}, false), sample("web", {8080}, true)},
         false,
         {"10-3000", "0-8080"},
         {"", "web"}},
        {"the same port's second container would repeat the id",
         {},
         {},
         {sample("a", {80}, true), sample("b", {80, 81}, true)},
         true,
         {"0-80", "0-81"},
         {"a", "b"}},
        {"rows of equal ports keep their order, the container's after them",
         {processRow(10, 3000, "node"), processRow(11, 3000, "node"), processRow(12, 3001, "x")},
         {{10, "node", 3000}, {11, "node", 3000}, {12, "x", 3001}},
         {sample("c", {2999}, true)},
         true,
         {"0-2999", "10-3000", "11-3000", "12-3001"},
         {"c", "", "", ""}},
    };
    for (const Case& c : cases) {
        const auto rows = merged(c.rows, c.ports, c.containers, c.showAll);
        EXPECT_EQ(ids(rows), c.expectedIds) << c.name;
        // A process's row becomes an empty string, so this list keeps one entry per row and a
        // container on the wrong row shows up as a mismatch.
        std::vector<std::string> containers;
        for (const auto& row : rows)
            containers.push_back(row.container ? row.container->name : "");
        EXPECT_EQ(containers, c.expectedContainers) << c.name;
    }
}

TEST(ContainerRowsTest, AContainerRowShowsTheContainer) {
    ContainerSample web = sample("shop-web-1", {3000}, true, "shop / web");
    web.container.workingDirectory = "/home/dev/shop";
    web.container.startDate = SystemTime(std::chrono::seconds(1714555812));
    web.cpuPercent = 12.5;
    web.memoryBytes = 1 << 20;
    // No process rows go in, only a listener, so the pid 77 expected below can come only from the
    // list of ports.
    const auto rows = merged({}, {{77, "rootlessport", 3000}}, {web}, false);
    ASSERT_EQ(rows.size(), 1U);
    const PortProcess& row = rows[0];
    EXPECT_EQ(row.pid, 77);
    EXPECT_EQ(row.port, 3000);
    // A container's row shows the image as its command, here the "image-" text that sample() built
    // from the name.
    EXPECT_EQ(row.command, "image-shop-web-1");
    EXPECT_EQ(row.displayName, "shop / web");
    EXPECT_EQ(row.cwd, "/home/dev/shop");
    EXPECT_TRUE(row.isDevelopmentProcess);
    EXPECT_EQ(row.startDate, web.container.startDate);
    EXPECT_EQ(row.cpuPercent, 12.5);
    // 1 << 20 is 1,048,576 bytes; the value must arrive unscaled.
    EXPECT_EQ(row.memoryBytes, 1U << 20);
    EXPECT_EQ(row.terminal, TerminalInfo{});
    EXPECT_EQ(row.container, web.container.info);
    EXPECT_EQ(row.startTicks, 0U) << "nothing of the forwarder to signal";
    EXPECT_TRUE(row.addresses.empty()) << "the forwarder named no address";
}

// Where the engine published the port is where its forwarder listens on the host.
TEST(ContainerRowsTest, AContainerRowListensWhereItsForwarderDoes) {
    // The container publishes 3000 and 5432 but only 3000 has a listener. merged() sorts by port,
    // so rows[0] is the one with addresses and rows[1] the one without.
    const auto rows = merged({}, {{77, "docker-proxy", 3000, {"0.0.0.0:3000", "[::]:3000"}}},
                             {sample("shop-web-1", {3000, 5432}, true)}, false);
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[0].addresses, (std::vector<std::string>{"0.0.0.0:3000", "[::]:3000"}));
    EXPECT_TRUE(rows[0].isExposed());
    EXPECT_TRUE(rows[1].addresses.empty()) << "no forwarder seen on 5432";
    EXPECT_FALSE(rows[1].isExposed());
}

} // namespace
} // namespace tarnwick
