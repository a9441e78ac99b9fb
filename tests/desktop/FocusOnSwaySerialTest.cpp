// `tarnwick focus` on a real sway, which only marks a window that asks to be activated
// (focus_on_window_activation urgent), and with a terminal that is a Wayland window of its
// own: in both it says what it could not do and fails, instead of claiming the tab is shown.
// Serial: a desktop is heavy.
#include "tests/desktop/SwaySession.hpp"
#include "tests/support/TestServers.hpp"

#include <gtest/gtest.h>

namespace tarnwick::testing {
namespace {

const std::string kTarnwick = TARNWICK_BINARY_DIR "/app/tarnwick";

class FocusOnSway : public ::testing::Test {
protected:
    void SetUp() override {
        if (const auto missing = SwaySession::missing(); !missing.empty())
            GTEST_SKIP() << "needs " << missing << "(./scripts/setup --desktops installs them)";
        sway_ = std::make_unique<SwaySession>();
        ASSERT_TRUE(sway_->ready()) << sway_->logs();
        ASSERT_TRUE(sway_->display()) << "sway started no Xwayland\n" << sway_->logs();
    }

    // The sway tree's window of process `pid`, or null.
    static const nlohmann::json* windowOf(const nlohmann::json& node, pid_t pid) {
        if (!node.is_object()) return nullptr;
        const auto found = node.find("pid");
        if (found != node.end() && found->is_number() && found->get<pid_t>() == pid &&
            node.value("type", "") != "workspace")
            return &node;
        for (const char* children : {"nodes", "floating_nodes"}) {
            const auto list = node.find(children);
            if (list == node.end() || !list->is_array()) continue;
            for (const auto& child : *list)
                if (const auto* found = windowOf(child, pid)) return found;
        }
        return nullptr;
    }
    std::optional<nlohmann::json> window(pid_t pid) const {
        const auto tree =
            nlohmann::json::parse(sway_->run({"swaymsg", "-t", "get_tree"}).out, nullptr, false);
        if (const auto* found = windowOf(tree, pid)) return *found;
        return std::nullopt;
    }
    bool focused(pid_t pid) const {
        const auto w = window(pid);
        return w && w->contains("focused") && (*w)["focused"].is_boolean() && (*w)["focused"];
    }

    // A program that serves `port`, for a terminal to run.
    std::string serverScript(uint16_t port) const {
        return sway_->home().write("server-" + std::to_string(port) + ".sh",
                                   "#!/bin/sh\nexec /usr/bin/python3 -m http.server " +
                                       std::to_string(port) + " --bind 127.0.0.1\n",
                                   0755);
    }

    std::unique_ptr<SwaySession> sway_;
};

TEST_F(FocusOnSway, AnXtermThatSwayOnlyMarksIsNotClaimedShown) {
    const uint16_t port = freePort();
    auto& server = sway_->start("xterm-server", {"xterm", "-e", serverScript(port)});
    ASSERT_TRUE(eventually([&] { return accepting(port); }, std::chrono::seconds(20)))
        << sway_->logs();
    ASSERT_TRUE(
        eventually([&] { return window(server.pid()).has_value(); }, std::chrono::seconds(30)));
    // Another window takes the focus, as the user's editor would.
    auto& other = sway_->start("xterm-other", {"xterm", "-e", "/bin/sleep", "600"});
    ASSERT_TRUE(eventually([&] { return focused(other.pid()); }, std::chrono::seconds(30)))
        << sway_->run({"swaymsg", "-t", "get_tree"}).out;

    const auto run = sway_->run({kTarnwick, "focus", std::to_string(port)});
    EXPECT_EQ(run.exitCode(), 1) << run.out << run.err;
    EXPECT_NE(run.err.find("; cannot show its terminal tab: the desktop did not bring its "
                           "window to the front (sway, for one, only marks it as wanting "
                           "attention).\n"),
              std::string::npos)
        << run.out << run.err;
    EXPECT_TRUE(focused(other.pid()));
    // What sway did instead.
    EXPECT_TRUE(eventually([&] {
        const auto w = window(server.pid());
        return w && w->contains("urgent") && (*w)["urgent"].is_boolean() && (*w)["urgent"];
    }));
}

TEST_F(FocusOnSway, AWaylandTerminalIsNamedAsOneTarnwickCannotRaise) {
    const uint16_t port = freePort();
    sway_->start("weston-terminal", {"weston-terminal", "--shell=" + serverScript(port)});
    ASSERT_TRUE(eventually([&] { return accepting(port); }, std::chrono::seconds(20)))
        << sway_->logs();

    const auto run = sway_->run({kTarnwick, "focus", std::to_string(port)});
    EXPECT_EQ(run.exitCode(), 1) << run.out << run.err;
    EXPECT_NE(run.err.find("; cannot show its terminal tab: its window is a Wayland window, "
                           "which only the desktop itself can bring to the front.\n"),
              std::string::npos)
        << run.out << run.err;
}

} // namespace
} // namespace tarnwick::testing
