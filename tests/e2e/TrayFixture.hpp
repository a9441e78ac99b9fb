#pragma once

// The tray application as a user meets it: real development servers in projects under a
// temporary home, `tarnwick` started on a desktop of the test's own (TrayDesktop), and the
// ways to look at it from outside: its tray icon and panel windows, its accessibility tree,
// the screen's pixels and the pointer.
#include "base/Environment.hpp"
#include "tests/e2e/AccessibleTree.hpp"
#include "tests/e2e/TrayDesktop.hpp"
#include "tests/support/TestListener.hpp"
#include "tests/support/TestServers.hpp"

#include <QDir>
#include <QImage>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tarnwick::testing {

struct DevServer {
    std::string name; // the project's, from its package.json
    uint16_t port = 0;
    std::unique_ptr<TestProcess> process;
};

class TrayFixture : public ::testing::Test {
protected:
    static inline const std::string kTarnwick = TARNWICK_BINARY_DIR "/app/tarnwick";
    static constexpr std::chrono::seconds kLimit{30};
    // The gap between the icon's bottom and the panel's top, and the panel's inset from the
    // edges of the screen's free area.
    static constexpr int kGap = 2;
    static constexpr int kInset = 12;

    void SetUp() override {
        if (const auto missing = TrayDesktop::missing(); !missing.empty())
            GTEST_SKIP() << "needs " << missing;
        desktop_ = std::make_unique<TrayDesktop>();
        ASSERT_TRUE(desktop_->ready()) << desktop_->problem();
    }

    void TearDown() override {
        // It must have lived through the test, and a sanitizer build must have had nothing to
        // say about it.
        if (tarnwick_) {
            EXPECT_TRUE(tarnwick_->isRunning()) << "tarnwick ended during the test";
            const auto log = readFile(desktop_->home().str() + "/tarnwick.log").value_or("");
            EXPECT_EQ(log.find("runtime error:"), std::string::npos);
            EXPECT_EQ(log.find("ERROR: AddressSanitizer"), std::string::npos);
        }
        if (HasFailure() && desktop_)
            std::cerr << "tarnwick's output:\n"
                      << readFile(desktop_->home().str() + "/tarnwick.log").value_or("") << '\n';
        stopTarnwick();
        servers_.clear();
        desktop_.reset();
    }

    // A node-named listener working in a project folder under the home, on a free port below
    // the ephemeral range, so its row sorts before those of other tests' servers.
    DevServer& startServer(const std::string& name) {
        const std::string folder = "projects/" + name;
        desktop_->home().write(folder + "/package.json", "{\"name\": \"" + name + "\"}\n");
        DevServer server{name, lowFreePort(), nullptr};
        ProcessOptions options = piped("node");
        options.directory = desktop_->home().str() + "/" + folder;
        server.process = std::make_unique<TestProcess>(
            std::vector<std::string>{listenerPath(), "--until-eof", "--name", "node",
                                     std::to_string(server.port)},
            options);
        const auto ports = server.process->readLine();
        server.process->readLine(); // its pids
        EXPECT_EQ(ports, "ports " + std::to_string(server.port)) << name << " did not listen";
        servers_.push_back(std::move(server));
        return servers_.back();
    }

    // `environment` entries are added to the desktop's, and win over them.
    void startTarnwick(const std::vector<std::string>& arguments = {},
                       const std::vector<std::string>& environment = {}) {
        std::vector<std::string> argv{kTarnwick};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        tarnwick_ = std::make_unique<TestProcess>(
            argv, ProcessOptions{.directory = desktop_->home().str(),
                                 .newSession = true,
                                 .environment = desktop_->environment(environment),
                                 .output = Output::file,
                                 .outputFile = desktop_->home().str() + "/tarnwick.log",
                                 .errors = Errors::toOutput,
                                 .termGraceSeconds = 3});
    }
    void stopTarnwick() { tarnwick_.reset(); }

    // Whether the test runs in namespaces of its own (tests/e2e/in-private-namespaces), where
    // it sees no other program's processes and ports.
    static bool isPrivate() { return environmentHas("TARNWICK_IN_PRIVATE_NAMESPACES"); }

    // The desktop most tests start from: three development servers, and the tray with its
    // icon in tint2's tray.
    void startServersAndTray(const std::vector<std::string>& environment = {}) {
        for (const char* name : {"storefront-web", "billing-api", "docs-portal"})
            startServer(name);
        startTarnwick({}, environment);
        ASSERT_TRUE(eventually([&] { return iconFrame().has_value(); }, kLimit))
            << "no tarnwick icon in tint2's tray";
    }

    // What `tarnwick list` counts right now in this home: the development servers of the
    // whole machine, as the tray should count them.
    size_t listedCount() const {
        const auto listed = runToEnd({kTarnwick, "list", "--json", "--interval", "0"},
                                     {.environment = desktop_->environment()});
        const auto rows = nlohmann::json::parse(listed.out, nullptr, false);
        return rows.is_array() ? rows.size() : 0;
    }

    // tarnwick's icon window, embedded in tint2's tray.
    std::optional<xcb_window_t> iconWindow() const {
        auto& x = desktop_->windows();
        const auto tint2 = x.find(x.root(), [&](xcb_window_t w) {
            return x.windowClass(w).starts_with("tint2 ") && x.isViewable(w);
        });
        if (!tint2) return std::nullopt;
        return x.find(*tint2, [&](xcb_window_t w) { return isTarnwicks(w) && x.isViewable(w); });
    }
    std::optional<QRect> iconFrame() const {
        const auto icon = iconWindow();
        return icon ? desktop_->windows().frame(*icon) : std::nullopt;
    }

    // tarnwick's panel: its one sizeable top-level window that is showing, outside the tray.
    std::optional<QRect> panelFrame() const {
        auto& x = desktop_->windows();
        const auto icon = iconWindow();
        for (const auto w : x.tree(x.root())) {
            if (w == icon || !isTarnwicks(w) || !x.isViewable(w)) continue;
            const auto frame = x.frame(w);
            if (frame && frame->width() > 100 && frame->height() > 50) return frame;
        }
        return std::nullopt;
    }
    bool waitForPanel(bool shown) const {
        return eventually([&] { return panelFrame().has_value() == shown; }, kLimit);
    }

    // Clicks the icon's centre and waits for the panel. Qt takes a second click on the icon
    // within the double-click interval for a double click, which leaves the panel alone, also
    // when the user clicked elsewhere in between; so it clicks no sooner than a user would.
    ::testing::AssertionResult openPanel() {
        const auto icon = iconFrame();
        if (!icon) return ::testing::AssertionFailure() << "no tray icon";
        std::this_thread::sleep_until(lastIconClick_ + kDoubleClickInterval);
        desktop_->click(icon->center());
        lastIconClick_ = std::chrono::steady_clock::now();
        if (!waitForPanel(true)) return ::testing::AssertionFailure() << "the panel did not open";
        return ::testing::AssertionSuccess();
    }

    AccessibleTree tree() const {
        return AccessibleTree::read(tarnwick_->pid(), desktop_->environment());
    }
    // The tree once `holds` is true of it, or the last one read when the time ran out.
    AccessibleTree treeWhen(const std::function<bool(const AccessibleTree&)>& holds) const {
        AccessibleTree last;
        eventually(
            [&] {
                last = tree();
                return holds(last);
            },
            kLimit);
        return last;
    }

    // The row of `server`: its accessible name begins with its port and holds its name.
    static std::optional<int> rowOf(const AccessibleTree& tree, const DevServer& server) {
        const std::string port = "Port " + std::to_string(server.port) + ", ";
        return tree.find([&](const AccessibleNode& node) {
            return node.name.starts_with(port) && node.name.find(server.name) != std::string::npos;
        });
    }
    static std::optional<int> controlOf(const AccessibleTree& tree, const DevServer& server,
                                        const std::string& name) {
        const auto row = rowOf(tree, server);
        return row ? tree.findNamed(name, *row) : std::nullopt;
    }

    // What the screen shows in `area`, written to <build>/screenshots/NAME.png.
    QImage screenshot(const QRect& area, const std::string& name) const {
        const QImage image = desktop_->windows().capture(area);
        const QString folder = QStringLiteral(TARNWICK_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        if (!image.isNull()) image.save(folder + "/" + QString::fromStdString(name) + ".png");
        return image;
    }

    std::unique_ptr<TrayDesktop> desktop_;
    std::vector<DevServer> servers_;
    std::unique_ptr<TestProcess> tarnwick_;

private:
    static constexpr std::chrono::milliseconds kDoubleClickInterval{450}; // Qt's is 400 ms
    std::chrono::steady_clock::time_point lastIconClick_{};

    bool isTarnwicks(xcb_window_t window) const {
        auto& x = desktop_->windows();
        if (tarnwick_ && x.pid(window) == static_cast<uint32_t>(tarnwick_->pid())) return true;
        return x.windowClass(window).starts_with("tarnwick ");
    }

    static uint16_t lowFreePort() {
        static uint16_t next = static_cast<uint16_t>(20000 + (::getpid() % 2000) * 4);
        const bool dualStack = hasIpv6Loopback();
        for (int attempt = 0; attempt < 500; ++attempt) {
            const uint16_t port = next++;
            if (next > 28000) next = 20000;
            if (boundSocket(AF_INET, port) && (!dualStack || boundSocket(AF_INET6, port)))
                return port;
        }
        return 0;
    }
};

} // namespace tarnwick::testing
