/*
 * Feeds hand-made stat lines to parseProcStat and compares the result field by field. statLine
 * supplies the values the table rows expect, and each row varies only the part it is about. A row
 * expects either a full set of fields or nullopt, for a line that must be refused.
 */
#include "discovery/linux/ProcStat.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

// Fields 3 to 24 of a stat line around a given name, state, thread count and resident size;
// the start time (field 22) is 777.
std::string statLine(const std::string& name, const std::string& state, const std::string& threads,
                     const std::string& rest = " 0 777 4096 55") {
    // The parent pid 7 is field 4, the terminal 34817 field 7, the CPU times 150 and 50 fields 14
    // and 15, and the thread count field 20; rest supplies 21 to 24. A rest that ends in a newline
    // ends the first line early, and the fixed tail lands on a second one.
    return "42 (" + name + ") " + state + " 7 42 42 34817 -1 0 0 0 0 0 150 50 0 0 20 0 " + threads +
           rest + " 18446744073709551615 0 0\n";
}

// The name ends at the last ")" of the line: "42 (a (b) c)) R" holds the name "a (b) c)", and
// stopping at the first ")" would shift the fields after it. A thread count that is no number
// reads as 0 and does not cost the fields behind it.
TEST(ProcStat, ReadsTheStateThreadsAndResidentSizeBesideTheFieldsBefore) {
    struct Case {
        const char* what;
        std::string line;
        std::optional<ProcStat> expected; // name checked apart
        std::string name;
    };
    const std::vector<Case> cases = {
        {"a plain line", statLine("node", "S", "9"),
         ProcStat{{}, 'S', 7, 34817, 150, 50, 9, 777, 55}, "node"},
        {"a name with spaces and parentheses", statLine("a (b) c)", "R", "1"),
         ProcStat{{}, 'R', 7, 34817, 150, 50, 1, 777, 55}, "a (b) c)"},
        {"a zombie leader", statLine("srv", "Z", "3"),
         ProcStat{{}, 'Z', 7, 34817, 150, 50, 3, 777, 55}, "srv"},
        // Older readers needed nothing past the start time: such lines still parse.
        {"a line that ends at the start time", statLine("x", "S", "1", " 0 777\n"),
         ProcStat{{}, 'S', 7, 34817, 150, 50, 1, 777, 0}, "x"},
        {"a thread count that is not a number", statLine("x", "S", "many"),
         ProcStat{{}, 'S', 7, 34817, 150, 50, 0, 777, 55}, "x"},
        {"a line that ends before the start time", statLine("x", "S", "1", " 0\n"), std::nullopt,
         ""},
        {"no name", "42 S 7 42", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const auto got = parseProcStat(c.line);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
        // A refused line has no fields to compare.
        if (!got) continue;
        EXPECT_EQ(got->name, c.name) << c.what;
        EXPECT_EQ(got->state, c.expected->state) << c.what;
        EXPECT_EQ(got->parentPid, c.expected->parentPid) << c.what;
        EXPECT_EQ(got->ttyNr, c.expected->ttyNr) << c.what;
        EXPECT_EQ(got->utime, c.expected->utime) << c.what;
        EXPECT_EQ(got->stime, c.expected->stime) << c.what;
        EXPECT_EQ(got->threads, c.expected->threads) << c.what;
        EXPECT_EQ(got->startTicks, c.expected->startTicks) << c.what;
        EXPECT_EQ(got->rssPages, c.expected->rssPages) << c.what;
    }
}

} // namespace
} // namespace tarnwick
