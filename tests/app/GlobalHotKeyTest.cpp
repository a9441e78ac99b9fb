/*
 * Drives GlobalHotKey through a scripted backend. The tests choose the status each backend call
 * returns, then read the call counts, the stored handler and the registration left behind in the
 * shared Script. Presses are simulated by calling the stored handler, and the Qt event loop is run
 * afterwards, because activation is expected from the loop and not from the call itself.
 */
#include "app/tray/GlobalHotKey.hpp"

#include "tests/support/EventLoopWait.hpp"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

// What the fake backend answers and saw; shared, since the GlobalHotKey owns the backend.
struct Script {
    // Zero means success; another value makes that call fail and is expected to appear in the log
    // line.
    int installStatus = 0, registerStatus = 0, unregisterStatus = 0;
    int installs = 0, removals = 0, registrations = 0, unregistrations = 0;
    HotKeyBackend::PressHandler handler;
    // The registration in force: set by a successful register and emptied by a successful
    // unregister, so a refused call leaves it as it was.
    std::optional<HotKeyConfig> registered;
    HotKeyId registeredId;
};

class FakeBackend final : public HotKeyBackend {
public:
    explicit FakeBackend(std::shared_ptr<Script> script) : s_(std::move(script)) {}
    int installHandler(PressHandler handler) override {
        ++s_->installs;
        // A failed installation keeps no handler, as no event could reach it.
        if (s_->installStatus == 0) s_->handler = std::move(handler);
        return s_->installStatus;
    }
    void removeHandler() override {
        ++s_->removals;
        s_->handler = nullptr;
    }
    int registerHotKey(const HotKeyConfig& config, HotKeyId id) override {
        ++s_->registrations;
        if (s_->registerStatus == 0) {
            s_->registered = config;
            s_->registeredId = id;
        }
        return s_->registerStatus;
    }
    int unregisterHotKey() override {
        ++s_->unregistrations;
        // On a failure the old combination stays registered, which the failed unregistration case
        // relies on.
        if (s_->unregisterStatus == 0) s_->registered.reset();
        return s_->unregisterStatus;
    }

private:
    std::shared_ptr<Script> s_;
};

const HotKeyConfig other{0, HotKeyConfig::control};

TEST(GlobalHotKey, UpdateAnswersWhetherTheRequestedStateHoldsAndLogsEachFailure) {
    // The updates run in order on one GlobalHotKey, and results holds the answer expected from
    // each. The remaining expectations describe the state after the last update.
    struct Case {
        std::string name;
        int installStatus, registerStatus, unregisterStatus;
        std::vector<std::optional<HotKeyConfig>> updates;
        std::vector<bool> results;
        bool active;
        std::optional<HotKeyConfig> registered;
        int installs, registrations;
        std::string log;
    };
    // The handler is installed once and reused: two registrations still show one installation.
    // When installation fails, each update tries it again and stops before registering, hence two
    // installations and no registration. Asking for no shortcut when there is none succeeds
    // without touching the backend.
    const std::vector<Case> cases{
        {"none with nothing registered", 0, 0, 0, {std::nullopt}, {true}, false, {}, 0, 0, ""},
        {"one registration", 0, 0, 0, {defaultShortcut}, {true}, true, defaultShortcut, 1, 1, ""},
        {"the same twice registers again",
         0,
         0,
         0,
         {defaultShortcut, defaultShortcut},
         {true, true},
         true,
         defaultShortcut,
         1,
         2,
         ""},
        {"a new combination replaces the old",
         0,
         0,
         0,
         {defaultShortcut, other},
         {true, true},
         true,
         other,
         1,
         2,
         ""},
        {"removal", 0, 0, 0, {defaultShortcut, std::nullopt}, {true, true}, false, {}, 1, 1, ""},
        {"refused registration",
         0,
         10,
         0,
         {defaultShortcut},
         {false},
         false,
         {},
         1,
         1,
         "Global hotkey registration failed with status 10\n"},
        {"the handler is tried again after it failed",
         -50,
         0,
         0,
         {defaultShortcut, defaultShortcut},
         {false, false},
         false,
         {},
         2,
         0,
         "Global hotkey event handler installation failed with status -50\n"
         "Global hotkey event handler installation failed with status -50\n"},
        {"a failed unregistration keeps the old registration",
         0,
         0,
         7,
         {defaultShortcut, std::nullopt},
         {true, false},
         true,
         defaultShortcut,
         1,
         1,
         "Global hotkey unregistration failed with status 7\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto script = std::make_shared<Script>();
        script->installStatus = c.installStatus;
        script->registerStatus = c.registerStatus;
        script->unregisterStatus = c.unregisterStatus;
        GlobalHotKey hotKey(std::make_unique<FakeBackend>(script));
        std::vector<bool> results;
        ::testing::internal::CaptureStderr();
        for (const auto& update : c.updates)
            results.push_back(hotKey.update(update));
        // The capture ends while hotKey is still alive, so anything printed during its destruction
        // stays out of the comparison.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.log);
        EXPECT_EQ(results, c.results);
        EXPECT_EQ(hotKey.isActive(), c.active);
        EXPECT_EQ(script->registered, c.registered);
        EXPECT_EQ(script->installs, c.installs);
        EXPECT_EQ(script->registrations, c.registrations);
        // The id is only filled in by a successful registration, so it is compared only when one
        // is in force.
        if (script->registered) {
            EXPECT_EQ(script->registeredId, (HotKeyId{0x5441524E, 1}));
        }
    }
}

TEST(GlobalHotKey, PressesRunOnActivateLaterAndOnlyWhileActive) {
    auto script = std::make_shared<Script>();
    GlobalHotKey hotKey(std::make_unique<FakeBackend>(script));
    int activations = 0;
    hotKey.setOnActivate([&] { ++activations; });
    ASSERT_TRUE(hotKey.update(defaultShortcut));
    // The calls below need a handler, so the test stops here if none was installed.
    ASSERT_TRUE(script->handler);

    // Zero reports the press as handled, although the callback has only been queued at this point.
    EXPECT_EQ(script->handler(GlobalHotKey::hotKeyID), 0);
    EXPECT_EQ(activations, 0) << "never from inside the event";
    EXPECT_EVENTUALLY_EQ(activations, 1);

    // Each of these differs from the registered id in one field, so both fields have to match
    // before a press is taken.
    for (const HotKeyId foreign : {HotKeyId{0x5441524E, 2}, HotKeyId{0x4F544852, 1}})
        EXPECT_EQ(script->handler(foreign), eventNotHandled);

    // A press already queued when the registration goes is swallowed, and so are later ones;
    // the handler stays installed meanwhile.
    EXPECT_EQ(script->handler(GlobalHotKey::hotKeyID), 0);
    // The press above is still queued here, as the event loop has not run since.
    ASSERT_TRUE(hotKey.update(std::nullopt));
    ASSERT_TRUE(script->handler);
    EXPECT_EQ(script->handler(GlobalHotKey::hotKeyID), 0);
    // The loop is run so that a surviving press would show; the count must stay at the 1 from the
    // first press.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(activations, 1);

    // Registering again finds the handler still in place, so the installation count stays at 1.
    ASSERT_TRUE(hotKey.update(other));
    EXPECT_EQ(script->installs, 1);
    script->handler(GlobalHotKey::hotKeyID);
    EXPECT_EVENTUALLY_EQ(activations, 2);
}

TEST(GlobalHotKey, DestructionRemovesRegistrationAndHandlerAndDropsQueuedPresses) {
    auto script = std::make_shared<Script>();
    int activations = 0;
    {
        GlobalHotKey hotKey(std::make_unique<FakeBackend>(script));
        hotKey.setOnActivate([&] { ++activations; });
        ASSERT_TRUE(hotKey.update(defaultShortcut));
        // This press is left queued when the scope ends, so hotKey is destroyed before the loop
        // can deliver it.
        script->handler(GlobalHotKey::hotKeyID);
    }
    EXPECT_EQ(script->unregistrations, 1);
    EXPECT_EQ(script->removals, 1);
    EXPECT_FALSE(script->registered);
    // A queued call that outlived its object would run now and raise the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(activations, 0);

    // Nothing to remove when nothing was ever registered.
    auto idle = std::make_shared<Script>();
    { GlobalHotKey hotKey(std::make_unique<FakeBackend>(idle)); }
    // Neither count can be negative, so a sum of zero means that both are zero.
    EXPECT_EQ(idle->unregistrations + idle->removals, 0);
}

} // namespace
} // namespace tarnwick
