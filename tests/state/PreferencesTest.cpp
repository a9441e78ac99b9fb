/*
 * Checks that settings survive in a JSON file, from the Preferences class up to the view model's
 * settings. Reading is lenient and leaves the file alone: a value that cannot be used gives its
 * default. Assignments may stay pending until flush or the destructor writes them, so the tests
 * call one of the two before they read the file. The later tests cover what a write must not
 * destroy: unknown members, an unreadable file, a symbolic link and, when the writer is killed,
 * the previous contents.
 */
#include "state/Preferences.hpp"
#include "state/TarnwickViewModel.hpp"

#include "tests/support/FakeMachine.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TestServers.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>
#include <sstream>

namespace tarnwick {
namespace {

using namespace testing;
namespace fs = std::filesystem;

// Binary, so that the text can be compared byte for byte with what was stored. A missing file
// gives an empty string.
std::string readText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// With exceptions switched off, text that does not parse gives a discarded value, which is not an
// object; the tests check for that.
nlohmann::json readJson(const fs::path& file) {
    return nlohmann::json::parse(readText(file), nullptr, false);
}

// folder has to be declared before configHome, whose initializer uses its path. The variable leads
// the default path into the temporary folder and away from the user's own settings.
class PreferencesTest : public ::testing::Test {
protected:
    fs::path file() const { return folder.path() / "tarnwick" / "preferences.json"; }
    void store(const std::string& text) const { folder.write("tarnwick/preferences.json", text); }
    TempDir folder;
    ScopedEnvironment configHome{"XDG_CONFIG_HOME", folder.str()};
};

TEST_F(PreferencesTest, FirstLaunchGivesTheDefaultsAndWritesNothing) {
    // Compared first, because the model below reads from this path: it must lie in the temporary
    // folder.
    EXPECT_EQ(Preferences::defaultPath(), file().string());
    FakeMachine machine;
    auto d = machine.dependencies();
    d.preferencesPath = Preferences::defaultPath();
    TarnwickViewModel model(d);
    EXPECT_FALSE(model.settings().showAll());
    EXPECT_EQ(model.settings().metricsInterval(), 2.0);
    EXPECT_TRUE(model.settings().closePopoverAfterAction());
    EXPECT_TRUE(model.settings().hotKeyEnabled());
    // Key code 35 is P, as in the key table.
    EXPECT_EQ(model.settings().hotKeyConfig(), (HotKeyConfig{35, 0x900}));
    EXPECT_FALSE(model.settings().stopWatcherOnKill());
    EXPECT_TRUE(model.settings().notifyWhenServerStops());
    EXPECT_FALSE(model.settings().notifyWhenServerStarts());
    EXPECT_FALSE(model.settings().launchAtLogin());
    EXPECT_FALSE(fs::exists(folder.path() / "tarnwick")) << "reading creates nothing";
}

TEST_F(PreferencesTest, StoredValuesOfTheWrongTypeOrRangeGiveTheDefaults) {
    // The defaults are the values expected when the stored one is refused. The cases fill the
    // members by position, so one that expects a later member must spell out all those before it.
    struct Case {
        std::string stored;
        bool showAll = false;
        double metricsInterval = 2.0;
        bool closePopoverAfterAction = true;
        bool hotKeyEnabled = true;
        HotKeyConfig hotKey = defaultShortcut;
        bool stopWatcherOnKill = false;
    };
    // An interval must be above zero; numeric text such as "5" is read, "2.5x" is not, and true
    // counts as 1. The shortcut stands or falls as a pair: both halves must be JSON integers from
    // 0 to 4294967295, and the modifiers must not be 0, while key code 0 is valid. So 12.0, "12",
    // -1 and 4294967296 each bring back the whole default. showAll accepts true, 1 and some words
    // as text; closePopoverAfterAction and hotKeyEnabled keep their default for text or a 0.
    const std::vector<Case> cases = {
        {R"({"metricsInterval": 0})"},
        {R"({"metricsInterval": -3.5})"},
        {R"({"metricsInterval": 5})", false, 5.0},
        {R"({"metricsInterval": 0.5})", false, 0.5},
        {R"({"metricsInterval": "5"})", false, 5.0},
        {R"({"metricsInterval": "2.5x"})"},
        {R"({"metricsInterval": true})", false, 1.0},
        {R"({"hotKeyCode": 12, "hotKeyModifiers": 0})"},
        {R"({"hotKeyCode": 0, "hotKeyModifiers": 256})", false, 2.0, true, true, {0, 256}},
        {R"({"hotKeyCode": 4294967295, "hotKeyModifiers": 4294967295})",
         false,
         2.0,
         true,
         true,
         {4294967295u, 4294967295u}},
        {R"({"hotKeyCode": -1, "hotKeyModifiers": 256})"},
        {R"({"hotKeyCode": 4294967296, "hotKeyModifiers": 256})"},
        {R"({"hotKeyCode": 12, "hotKeyModifiers": 4294967296})"},
        {R"({"hotKeyCode": 12.0, "hotKeyModifiers": 256})"},
        {R"({"hotKeyCode": "12", "hotKeyModifiers": 256})"},
        {R"({"hotKeyModifiers": 256})"},
        {R"({"closePopoverAfterAction": "false", "hotKeyEnabled": "no"})"},
        {R"({"closePopoverAfterAction": 0, "hotKeyEnabled": 0})"},
        {R"({"closePopoverAfterAction": false, "hotKeyEnabled": false})", false, 2.0, false, false},
        {R"({"showAll": true})", true},
        {R"({"showAll": 1})", true},
        {R"({"showAll": "yes"})", true},
        {R"({"showAll": "YES"})", true},
        {R"({"showAll": "true"})", true},
        {R"({"showAll": "1"})", true},
        {R"({"showAll": "false"})"},
        {R"({"showAll": "0"})"},
        {R"({"showAll": [true]})"},
        {R"({"showAll": null, "metricsInterval": null})"},
        {R"({"stopWatcherOnKill": true})", false, 2.0, true, true, defaultShortcut, true},
        {R"({"stopWatcherOnKill": "YES"})", false, 2.0, true, true, defaultShortcut, true},
        {R"({"stopWatcherOnKill": "false"})"},
    };
    // Each case overwrites the same file, and a new Preferences reads it.
    for (const auto& c : cases) {
        store(c.stored);
        const Preferences p(file().string());
        EXPECT_EQ(p.showAll(), c.showAll) << c.stored;
        EXPECT_EQ(p.metricsInterval(), c.metricsInterval) << c.stored;
        EXPECT_EQ(p.closePopoverAfterAction(), c.closePopoverAfterAction) << c.stored;
        EXPECT_EQ(p.hotKeyEnabled(), c.hotKeyEnabled) << c.stored;
        EXPECT_EQ(p.hotKeyConfig(), c.hotKey) << c.stored;
        EXPECT_EQ(p.stopWatcherOnKill(), c.stopWatcherOnKill) << c.stored;
        EXPECT_EQ(readText(file()), c.stored) << "reading writes nothing back";
    }
}

TEST_F(PreferencesTest, EveryAssignmentWritesItsKeyWithItsType) {
    // A member this program does not know, as a newer one might store, has to survive the rewrite.
    store(R"({"futureSetting": {"kept": [1, 2]}})");
    FakeMachine machine;
    auto d = machine.dependencies();
    d.preferencesPath = file().string();
    TarnwickViewModel model(d);
    QSignalSpy showAllChanges(&model.settings(), &Settings::showAllChanged);
    QSignalSpy hotKeyChanges(&model.settings(), &Settings::hotKeyConfigChanged);

    // Equal values are written and announced too.
    model.navigation().setIsConfirmingKillAll(true);
    // showAll is false already, so the signal and the scan come from the assignment itself and not
    // from a change of value.
    model.settings().setShowAll(false);
    EXPECT_EQ(showAllChanges.count(), 1);
    EXPECT_FALSE(model.navigation().isConfirmingKillAll());
    ASSERT_TRUE(QTest::qWaitFor([&] { return machine.sockets->scans() == 1; }, kWaitMs))
        << "showAll starts a scan";
    // Without this the assignment might still be pending and the file out of date.
    model.settings().flushPreferences();
    auto json = readJson(file());
    ASSERT_TRUE(json.is_object());
    EXPECT_TRUE(json["showAll"].is_boolean());
    EXPECT_EQ(json["futureSetting"], nlohmann::json::parse(R"({"kept": [1, 2]})"))
        << "unknown members stay";

    model.settings().setMetricsInterval(2.0);
    model.settings().setClosePopoverAfterAction(true);
    model.settings().setHotKeyEnabled(false);
    // Two keys in the file, but one assignment and therefore a single signal.
    model.settings().setHotKeyConfig({35, 0x100});
    model.settings().setStopWatcherOnKill(true);
    model.settings().setNotifyWhenServerStops(false);
    model.settings().setNotifyWhenServerStarts(true);
    EXPECT_EQ(hotKeyChanges.count(), 1);
    model.settings().flushPreferences();
    json = readJson(file());
    // The interval is written as a floating-point number even when it is whole, so 2.0 does not
    // turn into 2.
    EXPECT_TRUE(json["metricsInterval"].is_number_float());
    EXPECT_EQ(json["metricsInterval"], 2.0);
    EXPECT_EQ(json["closePopoverAfterAction"], true);
    EXPECT_EQ(json["hotKeyEnabled"], false);
    // The integer type matters: the reader refuses a key code stored as 12.0, so a shortcut
    // written that way would be lost at the next start.
    EXPECT_TRUE(json["hotKeyCode"].is_number_integer());
    EXPECT_EQ(json["hotKeyCode"], 35);
    EXPECT_EQ(json["hotKeyModifiers"], 0x100);
    EXPECT_EQ(json["stopWatcherOnKill"], true);
    EXPECT_EQ(json["notifyWhenServerStops"], false);
    EXPECT_EQ(json["notifyWhenServerStarts"], true);

    // A new run reads what this one wrote.
    TarnwickViewModel next(d);
    // Only the file connects the two models, and the flush above has brought it up to date.
    EXPECT_FALSE(next.settings().notifyWhenServerStops());
    EXPECT_TRUE(next.settings().notifyWhenServerStarts());
    EXPECT_FALSE(next.settings().hotKeyEnabled());
    EXPECT_EQ(next.settings().hotKeyConfig(), (HotKeyConfig{35, 0x100}));
    EXPECT_TRUE(next.settings().stopWatcherOnKill());
}

TEST_F(PreferencesTest, AssignmentsInQuickSuccessionAllReachTheFileTheLastOneWinning) {
    {
        // The block ends the object's life before the last two checks, which depend on its
        // destructor.
        Preferences p(file().string());
        // The last of the 500 values is 500 / 10 = 50.0; an earlier one in the file would mean
        // that a late write had overtaken a newer one.
        for (int i = 1; i <= 500; ++i)
            p.setMetricsInterval(i / 10.0);
        p.setShowAll(true);
        p.flush();
        EXPECT_EQ(readJson(file())["metricsInterval"], 50.0);
        // Deliberately not flushed.
        p.setMetricsInterval(7.5);
    }
    // The destructor writes what was still pending.
    EXPECT_EQ(readJson(file())["metricsInterval"], 7.5);
    EXPECT_EQ(readJson(file())["showAll"], true);
}

TEST_F(PreferencesTest, LaunchAtLoginKeepsTheChosenValueWhateverTheLoginItemAnswers) {
    FakeMachine machine;
    machine.loginItem->enabled = true;
    // The login item refuses every request, yet the setting shows what the user chose.
    machine.loginItem->accept = false;
    TarnwickViewModel model(machine.dependencies());
    EXPECT_TRUE(model.settings().launchAtLogin()) << "read from the login item";
    model.settings().setLaunchAtLogin(false);
    model.settings().setLaunchAtLogin(true);
    // Both choices must reach the login item in order, even the second, which returns to the value
    // it had at the start.
    EXPECT_EQ(machine.loginItem->calls, (std::vector<bool>{false, true}));
    EXPECT_TRUE(model.settings().launchAtLogin());
    // The login item alone holds this state; a copy among the preferences could come to disagree
    // with it.
    EXPECT_FALSE(fs::exists(machine.folder.path() / "tarnwick")) << "not a preference";
}

// Whether `name` is FILE.corrupt-YYYYMMDDTHHMMSSZ, with -N after it or not.
bool isKeptCopyName(const std::string& name, const std::string& file) {
    const std::string prefix = file + ".corrupt-";
    if (!name.starts_with(prefix)) return false;
    const std::string stamp = name.substr(prefix.size());
    // A d stands for one digit, and T and Z for themselves: 16 characters in all.
    const std::string shape = "dddddddd"
                              "T"
                              "dddddd"
                              "Z";
    // Checked first, so that the loop cannot index beyond the end of a short name.
    if (stamp.size() < shape.size()) return false;
    // The cast is needed because isdigit is undefined for negative values, which a plain char can
    // hold.
    for (size_t i = 0; i < shape.size(); ++i)
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(stamp[i]))
                            : stamp[i] != shape[i])
            return false;
    // What follows the stamp may be nothing or a hyphen with digits, such as -2. The size check
    // refuses a lone hyphen, for which all_of would be true over an empty range.
    const std::string rest = stamp.substr(shape.size());
    return rest.empty() || (rest.size() > 1 && rest[0] == '-' &&
                            std::all_of(rest.begin() + 1, rest.end(),
                                        [](unsigned char c) { return std::isdigit(c); }));
}

// The copies kept of unreadable versions of `file`, by name.
std::map<std::string, std::string> keptCopies(const fs::path& file) {
    // Other entries of the folder, the preferences file among them, fail the name check and are
    // left out.
    std::map<std::string, std::string> copies;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (isKeptCopyName(entry.path().filename().string(), file.filename().string()))
            copies[entry.path().filename().string()] = readText(entry.path());
    return copies;
}

// The names carry a time and cannot be known beforehand, so copies are compared by content. A
// multiset also notices when the same text was kept twice.
std::multiset<std::string> contentsOf(const std::map<std::string, std::string>& copies) {
    std::multiset<std::string> contents;
    for (const auto& [name, text] : copies)
        contents.insert(text);
    return contents;
}

TEST_F(PreferencesTest, AFileThatDoesNotParseGivesDefaultsAndIsKeptAside) {
    // Grows with each round, since all rounds share a folder: a copy must not overwrite an earlier
    // one, even when both are made within the same second.
    std::multiset<std::string> unreadable;
    // Three ways to be unreadable: JSON that breaks off, valid JSON that is not an object, and
    // bytes that are not UTF-8.
    for (const std::string corrupt : {R"({"showAll": tru)", "[true]", "\xff\xfe"}) {
        store(corrupt);
        unreadable.insert(corrupt);
        Preferences p(file().string());
        EXPECT_FALSE(p.showAll());
        EXPECT_EQ(p.hotKeyConfig(), defaultShortcut);
        EXPECT_EQ(readText(file()), corrupt) << "kept until the first assignment";

        ::testing::internal::CaptureStderr();
        // The first assignment is the moment of danger: writing now would replace the user's
        // damaged file for good if it were not set aside before.
        p.setShowAll(true);
        p.flush();
        const std::string logged = ::testing::internal::GetCapturedStderr();
        const auto copies = keptCopies(file());
        EXPECT_EQ(contentsOf(copies), unreadable) << "each unreadable file is kept";
        EXPECT_EQ(readJson(file()), nlohmann::json::parse(R"({"showAll": true})"));
        // It is not enough that some copy is named: the log must name the one that holds this
        // round's text.
        bool named = false;
        for (const auto& [name, text] : copies)
            named = named || (text == corrupt && logged.find(name) != std::string::npos);
        EXPECT_TRUE(named) << "the log says where it went: " << logged;
        // The file on disk is readable by now, so a second write must leave the number of copies
        // unchanged.
        p.setHotKeyEnabled(false);
        p.flush();
        EXPECT_EQ(contentsOf(keptCopies(file())), unreadable) << "set aside once";
    }
}

TEST_F(PreferencesTest, ALinkedFileStaysALinkAndItsTargetIsReplaced) {
    // As a dotfile manager links it: into a folder of its own, by a relative link.
    folder.write("dotfiles/tarnwick.json", R"({"showAll": true, "kept": 1})");
    // Nothing has been stored through the fixture here, so the folder for the link does not exist
    // yet.
    fs::create_directories(file().parent_path());
    fs::create_symlink("../dotfiles/tarnwick.json", file());
    const fs::path target = folder.path() / "dotfiles" / "tarnwick.json";
    {
        // The destructor at the end of the block does the writing.
        Preferences p(file().string());
        EXPECT_TRUE(p.showAll());
        p.setMetricsInterval(5);
    }
    // Renaming a new file onto the link itself would put a plain file in its place and leave the
    // target with the old settings.
    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_EQ(readJson(target), nlohmann::json::parse(R"({"showAll": true, "kept": 1,
                                                          "metricsInterval": 5.0})"));
    // The iterators are one step apart only when the folder holds a single entry, here the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), {}), 1)
        << "no temporary file left beside the target";
    EXPECT_EQ(std::distance(fs::directory_iterator(file().parent_path()), {}), 1);

    // An unreadable target is kept beside itself; the link still leads to the new file.
    folder.write("dotfiles/tarnwick.json", "{broken");
    {
        // A new object is needed to read the broken text, as the earlier one has ended with its
        // block.
        Preferences p(file().string());
        ::testing::internal::CaptureStderr();
        p.setShowAll(true);
        p.flush();
        ::testing::internal::GetCapturedStderr();
    }
    EXPECT_TRUE(fs::is_symlink(file()));
    EXPECT_EQ(readJson(target), nlohmann::json::parse(R"({"showAll": true})"));
    // Looked for beside the target and not beside the link, since that is where the damaged file
    // lay.
    EXPECT_EQ(contentsOf(keptCopies(target)), std::multiset<std::string>{"{broken"});
}

TEST_F(PreferencesTest, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewValueAndNoTemporaryFile) {
    // A large member makes each rewrite long enough to be interrupted in the middle.
    const nlohmann::json before = {{"filler", std::string(64 * 1024, 'x')},
                                   {"showAll", true},
                                   {"hotKeyCode", 12},
                                   {"hotKeyModifiers", 256},
                                   {"metricsInterval", 1.5}};
    // A complete file exists before the first kill, so there is an old value to fall back on in
    // every round.
    store(before.dump());
    // Lists every name in the folder, so a leftover temporary file shows up whatever it is called.
    const auto entries = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(file().parent_path()))
            names.push_back(entry.path().filename().string());
        return names;
    };
    ProcessOptions options;
    options.output = Output::pipe;
    // A fixed seed repeats the same delays in each run, though not the exact moment at which the
    // writer is hit.
    std::mt19937 random(12345);
    int interrupted = 0; // kills that fell between a temporary file's creation and its rename
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Both values it is given, 1.5 and 3, are accepted below, because either may be in the
        // file when the kill comes.
        TestProcess writer({TARNWICK_BINARY_DIR "/tests/support/tarnwick_test_prefs_writer",
                            file().string(), "1.5", "3"},
                           options);
        // Waiting for this line keeps the kill from falling into the program's start, before there
        // is any write to interrupt.
        ASSERT_EQ(writer.readLine(), "writing");
        // A write takes a millisecond or so: this falls anywhere in the next few.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 4000));
        ::kill(writer.pid(), SIGKILL);
        // The writer must have ended before the file is read, or it could still be changing it.
        // SIGKILL cannot be caught, so no destructor tidies up after it.
        ASSERT_TRUE(writer.wait(10));
        auto json = readJson(file());
        // A half-written file would not parse and would fail here.
        ASSERT_TRUE(json.is_object());
        const auto& written = json["metricsInterval"];
        EXPECT_TRUE(written == 1.5 || written == 3.0) << written;
        // The one member that may differ is set back, so that the comparison covers the rest,
        // including all 65536 characters of the filler.
        json["metricsInterval"] = 1.5;
        EXPECT_EQ(json, before) << "the other members are intact";
        // Adds 1 when something lies beside the preferences file, the trace of a write that was
        // cut short.
        interrupted += entries().size() > 1;
    }
    // Without this the test could pass although every kill had missed, and would prove nothing.
    EXPECT_GT(interrupted, 0) << "no kill fell inside a write";

    Preferences next(file().string());
    // An assignment is needed, because it is writing and not reading that clears away the
    // leftovers.
    next.setHotKeyEnabled(false);
    next.flush();
    EXPECT_EQ(entries(), std::vector<std::string>{"preferences.json"})
        << "the next write removes what the killed writers left";
    EXPECT_EQ(readJson(file())["hotKeyEnabled"], false);
}

} // namespace
} // namespace tarnwick
