// The JSON that `tarnwick list --json` writes, read back by an independent parser.

#include "app/cli/RowOutput.hpp"
#include "app/cli/JsonText.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

namespace tarnwick::cli {
namespace {

TEST(JsonTextTest, StringsAndNumbersReadBackAsWritten) {
    // The cases cover the empty string, the two characters JSON escapes with a backslash, control
    // characters, and UTF-8 sequences of two, three and four bytes.
    const std::vector<std::string> texts{"",
                                         "plain",
                                         "quote \" and \\ backslash",
                                         "\x01\x1f\n\r\t\b\f controls",
                                         "caf\xc3\xa9 \xe2\x80\xae \xf0\x9f\x9a\x80",
                                         "\x7f delete"};
    for (const auto& text : texts) {
        std::string json;
        appendJsonString(json, text);
        EXPECT_EQ(nlohmann::json::parse(json).get<std::string>(), text) << json;
    }
    // Whole values must still be written as floating point: a bare "1" for 1.0 would parse as an
    // integer and fail is_number_float. The comparison is exact, so 1.0 / 3 needs all its
    // significant digits, and 5e-324, the smallest positive double, must not become zero.
    for (const double value : {0.0, -0.0, 1.0, 100.0, 12.5, 0.1, 1.0 / 3, 1e-7, 1e300, 5e-324}) {
        std::string json;
        appendJsonNumber(json, value);
        const auto parsed = nlohmann::json::parse(json);
        EXPECT_TRUE(parsed.is_number_float()) << json;
        EXPECT_EQ(parsed.get<double>(), value) << json;
    }
    // JSON has no spelling for NaN or infinity, so null takes their place and the document stays
    // parseable.
    for (const double value : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        std::string json;
        appendJsonNumber(json, value);
        EXPECT_EQ(json, "null");
    }
    std::string json;
    // 18446744073709551615 lies far above 2^53, up to which a double holds every integer. Going
    // through a double would change its last digits.
    appendJsonNumber(json, std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(nlohmann::json::parse(json).get<uint64_t>(), std::numeric_limits<uint64_t>::max());
}

TEST(RowOutputTest, JsonHoldsEveryFieldInOrder) {
    PortProcess plain;
    plain.pid = 41;
    plain.port = 3000;
    plain.command = "node";
    plain.displayName = "shop";
    // Copied before the optional values are set, so `plain` keeps them empty while `full` takes
    // over the display name "shop".
    PortProcess full = plain;
    full.pid = 42;
    full.port = 5432;
    full.isDevelopmentProcess = true;
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the "d" of "dir" would become part of it.
    full.cwd = std::string("/srv/odd\n\xff"
                           "dir");
    full.command = "postgres\x1b[2J";
    full.terminal = {TerminalKind::terminal, std::string("pts/3")};
    full.startDate = SystemTime(std::chrono::seconds(1700000000));
    full.cpuPercent = 12.5;
    full.memoryBytes = 1 << 20;
    full.energyImpact = 0.25;
    full.container = ContainerInfo{"abc123", "shop-db-1", "postgres:16", "docker"};
    // The 99 has no place in the JSON: the comparison of the whole watcher object below allows
    // just the pid 7 and the name.
    full.watcher = WatcherInfo{7, 99, "nodemon"};
    full.addresses = {"0.0.0.0:5432", "[::1]:5432"};
    plain.addresses = {"127.0.0.1:3000"};

    std::ostringstream out;
    printJson({plain, full}, out);
    const auto rows = nlohmann::json::parse(out.str());
    ASSERT_EQ(rows.size(), 2U) << out.str();
    // A plain nlohmann::json object sorts its keys, which would hide the order they were written
    // in. ordered_json keeps that order.
    const auto ordered = nlohmann::ordered_json::parse(out.str());
    std::vector<std::string> keys;
    for (const auto& [key, value] : ordered[1].items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"pid", "port", "command", "isDevelopmentProcess",
                                              "displayName", "cwd", "terminal", "startDate",
                                              "cpuPercent", "memoryBytes", "energyImpact",
                                              "container", "watcher", "addresses", "exposed"}));
    // A value that was not set is written as null; its key is not left out, so a script can rely
    // on finding it.
    EXPECT_TRUE(rows[0]["cwd"].is_null());
    EXPECT_TRUE(rows[0]["startDate"].is_null());
    EXPECT_TRUE(rows[0]["container"].is_null());
    EXPECT_TRUE(rows[0]["watcher"].is_null());
    EXPECT_EQ(rows[0]["terminal"]["kind"], "Unknown");
    EXPECT_EQ(rows[0]["addresses"], nlohmann::json::array({"127.0.0.1:3000"}));
    EXPECT_EQ(rows[0]["exposed"], false);

    const auto& row = rows[1];
    EXPECT_EQ(row["pid"], 42);
    EXPECT_EQ(row["port"], 5432);
    EXPECT_EQ(row["isDevelopmentProcess"], true);
    // The byte \xff is not valid UTF-8 and comes back as U+FFFD, three bytes long, while the
    // newline in the path survives through escaping.
    EXPECT_EQ(row["cwd"], "/srv/odd\n\xef\xbf\xbd"
                          "dir")
        << "exact but for invalid bytes";
    EXPECT_EQ(row["command"].get<std::string>().find('\x1b'), std::string::npos);
    EXPECT_EQ(row["terminal"], (nlohmann::json{{"kind", "Terminal"}, {"tty", "pts/3"}}));
    EXPECT_EQ(row["startDate"], "2023-11-14T22:13:20Z");
    EXPECT_EQ(row["cpuPercent"], 12.5);
    EXPECT_EQ(row["memoryBytes"], 1 << 20);
    EXPECT_EQ(row["energyImpact"], 0.25);
    EXPECT_EQ(row["container"], (nlohmann::json{{"id", "abc123"},
                                                {"name", "shop-db-1"},
                                                {"image", "postgres:16"},
                                                {"engine", "docker"}}));
    EXPECT_EQ(row["watcher"], (nlohmann::json{{"pid", 7}, {"name", "nodemon"}}));
    EXPECT_EQ(row["addresses"], nlohmann::json::array({"0.0.0.0:5432", "[::1]:5432"}));
    EXPECT_EQ(row["exposed"], true);

    std::ostringstream none;
    printJson({}, none);
    // No rows still make a valid document, an empty array with its newline, so a reader needs no
    // special case for empty output.
    EXPECT_EQ(none.str(), "[]\n");
}

} // namespace
} // namespace tarnwick::cli
