// The tray's start and end as a session meets them: starts at the same moment, two spellings
// of one display, and the signals of a logout, a Ctrl-C and a closed terminal while a
// preference is being written.
#include "tests/e2e/TrayFixture.hpp"

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>

namespace tarnwick::testing {
namespace {

// The tests here start trays as processes of their own and learn about them only from outside:
// from the windows on the X server, the exit status and the preferences file. That is why nearly
// every expectation on a tray is polled with eventually() and a limit.
class TrayLifecycle : public TrayFixture {
protected:
    // `extra` is handed to the desktop's environment, which lets a test give a tray another
    // DISPLAY or a preloaded library. Trays that run at the same time need different `log` names,
    // or they would share one output file.
    ProcessOptions trayOptions(const std::string& log,
                               const std::vector<std::string>& extra = {}) const {
        return ProcessOptions{.directory = desktop_->home().str(),
                              .newSession = true,
                              .environment = desktop_->environment(extra),
                              .output = Output::file,
                              .outputFile = desktop_->home().str() + "/" + log,
                              .errors = Errors::toOutput,
                              .termGraceSeconds = 3};
    }

    // A window of any tarnwick: its instance name is the app id, its class the program's name.
    static bool isTarnwickClass(std::string windowClass) {
        // The argument is a copy, so it can be lowered in place. The cast to unsigned char matters
        // because std::tolower is undefined for negative values other than EOF.
        for (char& c : windowClass)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return windowClass.find("tarnwick") != std::string::npos;
    }

    // The processes whose icon tint2's tray shows.
    std::set<uint32_t> iconOwners() const {
        auto& x = desktop_->windows();
        std::set<uint32_t> owners;
        // windowClass() joins instance and class with a space, so the trailing space in "tint2 "
        // asks for exactly that instance name and not for a longer one that begins alike.
        const auto tint2 = x.find(x.root(), [&](xcb_window_t w) {
            return x.windowClass(w).starts_with("tint2 ") && x.isViewable(w);
        });
        // An empty set stands for both a missing tint2 window and a tray without icons, so callers
        // poll instead of reading once.
        if (!tint2) return owners;
        // A docked icon is a window below the tray's own, so the walk covers the whole tree. The
        // set counts a process once even if several of its windows match.
        for (const auto w : x.tree(*tint2))
            if (isTarnwickClass(x.windowClass(w)) && x.isViewable(w))
                if (const auto pid = x.pid(w)) owners.insert(*pid);
        return owners;
    }

    std::string preferencesPath() const {
        return desktop_->home().str() + "/.config/tarnwick/preferences.json";
    }
    // A file that does not exist reads as "": a search for a key then finds nothing, and parsing
    // it as JSON fails.
    std::string preferences() const { return readFile(preferencesPath()).value_or(""); }
};

TEST_F(TrayLifecycle, OfSimultaneousStartsOneTrayRunsAndNoneChangesAPreference) {
    // Which start wins depends on how the processes interleave, so the race is run three times.
    for (int round = 0; round < 3; ++round) {
        constexpr int kStarts = 16;
        std::vector<std::unique_ptr<TestProcess>> starts;
        for (int i = 0; i < kStarts; ++i)
            starts.push_back(
                std::make_unique<TestProcess>(std::vector<std::string>{kTarnwick},
                                              trayOptions("start-" + std::to_string(i) + ".log")));
        const auto running = [&] {
            return std::count_if(starts.begin(), starts.end(),
                                 [](auto& start) { return start->isRunning(); });
        };
        // The wait also ends when no tray is left, and the assertion after it tells that apart
        // from the one survivor wanted.
        ASSERT_TRUE(eventually([&] { return running() <= 1; }, kLimit * 2))
            << "round " << round << ": " << running() << " trays still run";
        ASSERT_EQ(running(), 1) << "round " << round;
        for (auto& start : starts)
            if (!start->isRunning()) {
                // The process has already ended, so no waiting time is needed. The value is a raw
                // wait status, where 0 means exit code 0 and no signal.
                EXPECT_EQ(start->wait(0), 0) << "round " << round << ": a later start handed over";
            }
        auto tray = std::find_if(starts.begin(), starts.end(),
                                 [](auto& start) { return start->isRunning(); });
        const auto pid = static_cast<uint32_t>((*tray)->pid());
        ASSERT_TRUE(eventually([&] { return iconOwners().contains(pid); }, kLimit));
        // Comparing the whole set also catches an icon left by another start, which contains()
        // would let pass.
        EXPECT_EQ(iconOwners(), std::set<uint32_t>{pid}) << "round " << round;
        EXPECT_EQ(preferences().find("hotKeyEnabled"), std::string::npos)
            << "a second tray switched the shortcut off: " << preferences();
        (*tray)->stop();
        // The next round must begin with an empty tray, or its icon check could see this round's
        // process.
        ASSERT_TRUE(eventually([&] { return iconOwners().empty(); }, kLimit));
    }
}

TEST_F(TrayLifecycle, TwoSpellingsOfOneDisplayAreOneTray) {
    startTarnwick();
    ASSERT_TRUE(eventually([&] { return iconFrame().has_value(); }, kLimit));
    // For a display ":5" the two spellings are ":5.0" and "unix:5".
    for (const std::string& spelling : {desktop_->display() + ".0", "unix" + desktop_->display()}) {
        TestProcess second({kTarnwick}, trayOptions("second.log", {"DISPLAY=" + spelling}));
        const auto status = second.wait(double(kLimit.count()));
        ASSERT_TRUE(status.has_value()) << spelling << " started a second tray";
        EXPECT_EQ(*status, 0) << spelling;
        // The second start opens the panel and the toggle closes it again, so each spelling begins
        // with a closed panel and an open one proves that its own start was heard.
        EXPECT_TRUE(waitForPanel(true)) << spelling << ": the running tray opens its panel";
        const auto toggle = runToEnd(
            {kTarnwick, "toggle"}, {.environment = desktop_->environment({"DISPLAY=" + spelling})});
        EXPECT_EQ(toggle.exitCode(), 0) << toggle.err;
        EXPECT_TRUE(waitForPanel(false)) << spelling << ": toggle reaches the running tray";
    }
    EXPECT_EQ(iconOwners().size(), 1u);
}

TEST_F(TrayLifecycle, ASignalWhileAPreferenceIsWrittenLetsTheWriteFinish) {
    // The marker's path reaches the preloaded library through TARNWICK_TEST_WRITE_STARTED; once
    // the file exists, a write is under way.
    const std::string started = desktop_->home().str() + "/write-started";
    // Options already set are kept: "a=1" becomes "a=1:verify_asan_link_order=0". getenv is tested
    // first because a std::string cannot be built from null.
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    // The helper comes before the sanitizer's runtime in the load order.
    asan += (asan.empty() ? "" : ":") + std::string("verify_asan_link_order=0");
    // The value expected in the file. The home directory outlives each tray, so the clicks
    // alternate: true after SIGTERM, false after SIGINT, true after SIGHUP.
    bool showAll = false;
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        // A marker left from the previous signal would satisfy the wait below at once, and the
        // signal could arrive before the write.
        std::filesystem::remove(started);
        tarnwick_ = std::make_unique<TestProcess>(
            std::vector<std::string>{kTarnwick},
            trayOptions("tarnwick.log",
                        {"LD_PRELOAD=" TARNWICK_BINARY_DIR
                         "/tests/support/libtarnwick_test_slow_write.so",
                         "TARNWICK_TEST_WRITE_STARTED=" + started, "ASAN_OPTIONS=" + asan}));
        ASSERT_TRUE(eventually([&] { return iconFrame().has_value(); }, kLimit));
        ASSERT_TRUE(openPanel());
        // Read once the panel stands where the switch is said to be: a tree read while it was
        // still being placed would send the click elsewhere.
        const auto tree = treeWhen([&](const AccessibleTree& t) {
            const auto found = t.findNamed("Show all");
            const auto panel = panelFrame();
            return found && panel && panel->contains(t[*found].extents);
        });
        // treeWhen() may give up and return a tree that never met the condition, so the switch is
        // looked up again before its place is used.
        const auto toggle = tree.findNamed("Show all");
        ASSERT_TRUE(toggle.has_value()) << strsignal(number);
        desktop_->click(tree[*toggle].extents.center());
        showAll = !showAll;
        ASSERT_TRUE(eventually([&] { return std::filesystem::exists(started); }, kLimit))
            << strsignal(number) << ": the click wrote no preference";

        ::kill(tarnwick_->pid(), number);
        const auto status = tarnwick_->wait(double(kLimit.count()));
        ASSERT_TRUE(status.has_value()) << strsignal(number) << ": it did not end";
        // A signal's default action would end the process with WIFSIGNALED; WIFEXITED shows that
        // it left through a normal exit.
        EXPECT_TRUE(WIFEXITED(*status)) << strsignal(number) << ": killed by it, not quit";
        // With exceptions off, empty or half-written text gives a discarded value, which is no
        // object and fails the check below instead of throwing.
        const auto stored = nlohmann::json::parse(preferences(), nullptr, false);
        // The default is the opposite of what is expected, so a missing key counts as a lost
        // change: when true is wanted, absence reads as false.
        EXPECT_TRUE(stored.is_object() && stored.value("showAll", !showAll) == showAll)
            << strsignal(number) << ": the change was lost: " << preferences();
        for (const auto& entry :
             std::filesystem::directory_iterator(desktop_->home().path() / ".config/tarnwick"))
            EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
                << strsignal(number) << ": " << entry.path();
        tarnwick_.reset();
    }
}

} // namespace
} // namespace tarnwick::testing
