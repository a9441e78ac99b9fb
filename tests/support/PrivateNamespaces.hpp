#pragma once

// Runs one test in a pid and network namespace of its own: only its own processes, its own
// loopback, every port free, whatever else the machine runs meanwhile.
#include "tests/support/TestProcess.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace tarnwick::testing {

// The test that a run inside the namespaces is for (tests/e2e/in-private-namespaces marks a
// whole program with TARNWICK_IN_PRIVATE_NAMESPACES instead).
inline constexpr const char* kNamespaceVariable = "TARNWICK_PRIVATE_NAMESPACES";

inline std::string currentTestName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

// True in the run inside the namespaces, after bringing its loopback up. Outside, runs the
// test again inside them, reports that run's failures as its own, and gives false.
inline bool runInPrivateNamespaces() {
    const std::string test = currentTestName();
    if (const char* inside = std::getenv(kNamespaceVariable); inside && test == inside) {
        const auto up =
            runToEnd({"/usr/sbin/ip", "link", "set", "lo", "up"}, {.errors = Errors::toOutput});
        EXPECT_EQ(up.exitCode(), 0) << up.out;
        return up.exitCode() == 0;
    }
    std::vector<std::string> argv{"/usr/bin/unshare", "--pid",        "--net",
                                  "--fork",           "--mount-proc", "--kill-child"};
    if (::geteuid() != 0) argv.insert(argv.begin() + 1, {"--user", "--map-root-user"});
    char self[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    argv.insert(argv.end(), {std::string(self, length > 0 ? static_cast<size_t>(length) : 0),
                             "--gtest_filter=" + test});
    const auto run = runToEnd(argv, {.environment = {std::string(kNamespaceVariable) + "=" + test},
                                     .errors = Errors::toOutput});
    EXPECT_EQ(run.exitCode(), 0) << "inside the namespaces:\n" << run.out;
    EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
    return false;
}

} // namespace tarnwick::testing
