#pragma once

// Waits that turn the event loop, for GoogleTest. Qt's own QTRY_*, QVERIFY and QCOMPARE
// report to QtTest's log and return: under GoogleTest a failing one passes in silence.
#include <QTest>

#include <gtest/gtest.h>

namespace tarnwick::testing {
// Long enough for a loaded machine; a passing wait ends as soon as its condition holds.
inline constexpr int kEventLoopWaitMs = 10'000;
} // namespace tarnwick::testing

#define TARNWICK_WAIT_FOR(condition)                                                               \
    QTest::qWaitFor([&] { return static_cast<bool>(condition); },                                  \
                    ::tarnwick::testing::kEventLoopWaitMs)

#define EXPECT_EVENTUALLY(condition) EXPECT_TRUE(TARNWICK_WAIT_FOR(condition)) << #condition
#define ASSERT_EVENTUALLY(condition) ASSERT_TRUE(TARNWICK_WAIT_FOR(condition)) << #condition

// Waits for `actual` to equal `expected`, then compares them so a failure shows both values.
#define EXPECT_EVENTUALLY_EQ(actual, expected)                                                     \
    do {                                                                                           \
        (void)TARNWICK_WAIT_FOR((actual) == (expected));                                           \
        EXPECT_EQ(actual, expected);                                                               \
    } while (false)

#define ASSERT_EVENTUALLY_EQ(actual, expected)                                                     \
    do {                                                                                           \
        (void)TARNWICK_WAIT_FOR((actual) == (expected));                                           \
        ASSERT_EQ(actual, expected);                                                               \
    } while (false)
