/*
 * Checks how a typed query picks process rows and how a picked row is worded. The query goes
 * through searchTerms and desktopSearchIds to ids in pid-port form, and rowWithId leads from an id
 * back to its row. From that row the title and detail lines are made; the uptime wording and the
 * current time are passed in, so the results are fixed.
 */
#include "state/DesktopSearch.hpp"
#include "state/ProcessSearch.hpp"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

using std::chrono::seconds;

PortProcess row(int32_t pid, int64_t port, std::string name, std::optional<std::string> cwd) {
    PortProcess p;
    p.pid = pid;
    p.port = port;
    p.displayName = std::move(name);
    p.command = "node";
    p.cwd = std::move(cwd);
    p.isDevelopmentProcess = true;
    return p;
}

TEST(DesktopSearch, FindsRowsByPortNameProjectOrFolder) {
    const std::vector<PortProcess> rows = {row(10, 3000, "storefront", "/home/u/shop/storefront"),
                                           row(11, 5173, "vite", "/home/u/blog"),
                                           row(12, 8000, "api", std::nullopt)};
    // Both terms of "home u" must match, so the api row, which has no folder, stays out. A query
    // without terms finds nothing rather than everything.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"3000", {"10-3000"}},
        {":5173", {"11-5173"}},
        {"STORE", {"10-3000"}},
        {"blog", {"11-5173"}},
        {"home u", {"10-3000", "11-5173"}},
        {"node", {"10-3000", "11-5173", "12-8000"}},
        {"nothing-like-it", {}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto& [query, ids] : cases)
        EXPECT_EQ(desktopSearchIds(rows, searchTerms(query)), ids) << query;
    // Compared by address: the result must point into the given vector, not at a copy.
    EXPECT_EQ(rowWithId(rows, "11-5173"), &rows[1]);
    EXPECT_EQ(rowWithId(rows, "11-5174"), nullptr);
}

TEST(DesktopSearch, ShowsNamePortAndUptimeOverTheFolder) {
    auto server = row(10, 3000, "storefront", "/home/u/shop");
    const SystemTime now = SystemTime(seconds(1'700'000'000));
    server.startDate = now - seconds(720);
    const UptimeWords minutes = [](std::optional<double> s) {
        return s ? std::to_string(int64_t(*s) / 60) + "m" : std::string("--");
    };
    EXPECT_EQ(desktopSearchTitle(server, minutes, now), "storefront \u2014 :3000, 12m");
    EXPECT_EQ(desktopSearchDetail(server), "/home/u/shop");
    server.cwd.reset();
    // A line break would split the one-line title, so U+FFFD takes its place. Without a folder the
    // detail falls back to the command.
    server.displayName = "bad\nname";
    EXPECT_EQ(desktopSearchTitle(server, minutes, now), "bad\uFFFDname \u2014 :3000, 12m");
    EXPECT_EQ(desktopSearchDetail(server), "node");
}

} // namespace
} // namespace tarnwick
