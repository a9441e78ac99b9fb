#include "state/Preferences.hpp"

#include "base/AtomicFile.hpp"
#include "base/ConfigHome.hpp"
#include "base/SystemLog.hpp"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <future>
#include <unistd.h>

namespace tarnwick {

namespace {

constexpr const char* kShowAll = "showAll";
constexpr const char* kMetricsInterval = "metricsInterval";
constexpr const char* kClosePopoverAfterAction = "closePopoverAfterAction";
constexpr const char* kHotKeyEnabled = "hotKeyEnabled";
constexpr const char* kHotKeyCode = "hotKeyCode";
constexpr const char* kHotKeyModifiers = "hotKeyModifiers";
constexpr const char* kStopWatcherOnKill = "stopWatcherOnKill";
constexpr const char* kNotifyWhenServerStops = "notifyWhenServerStops";
constexpr const char* kNotifyWhenServerStarts = "notifyWhenServerStarts";

constexpr double kDefaultMetricsInterval = 2.0;

// Null means the member is missing. The pointer leads into the document itself, so it is for
// immediate reading and must not be kept across a setter.
const nlohmann::json* member(const nlohmann::json& document, const char* key) {
    const auto it = document.find(key);
    return it == document.end() ? nullptr : &*it;
}

// An integer member within [low, high]; doubles such as 35.0 are not integers here.
std::optional<uint32_t> integerIn(const nlohmann::json* value, uint64_t low, uint64_t high) {
    if (!value) return std::nullopt;
    if (value->is_number_unsigned()) {
        const auto n = value->get<uint64_t>();
        if (n >= low && n <= high) return static_cast<uint32_t>(n);
    } else if (value->is_number_integer()) {
        const auto n = value->get<int64_t>();
        // The sign is tested before the cast, which would turn -1 into 18446744073709551615.
        if (n >= 0 && static_cast<uint64_t>(n) >= low && static_cast<uint64_t>(n) <= high)
            return static_cast<uint32_t>(n);
    }
    return std::nullopt;
}

// An empty result has two meanings, told apart by `unusable`: false for a file that does not
// exist, true for one whose content could not be used.
std::optional<nlohmann::json> readDocument(const std::string& path, bool& unusable) {
    int error = 0;
    const auto text = atomicfile::read(path, error);
    if (!text) {
        // A file that exists but cannot be read is as unusable as one that does not parse.
        unusable = error != ENOENT;
        return std::nullopt;
    }
    // The last argument turns exceptions off; a syntax error yields a discarded value instead.
    auto document = nlohmann::json::parse(*text, nullptr, false);
    // Valid JSON with another root, such as an array, is refused too, because the setters store
    // members by name.
    if (document.is_discarded() || !document.is_object()) {
        unusable = true;
        return std::nullopt;
    }
    return document;
}

// The store's boolean reading: booleans as they are, numbers true unless zero, and texts such
// as "true", "YES" or "1" true.
bool booleanReading(const nlohmann::json* value) {
    if (!value) return false;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number()) return value->get<double>() != 0;
    if (!value->is_string()) return false;
    std::string text = value->get<std::string>();
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (text == "true" || text == "yes") return true;
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    // The whole text must be a number: "1" is true, while "0", "1x" and an empty text are false.
    return end != text.c_str() && *end == '\0' && number != 0;
}

// The store's double reading: numbers as they are, booleans 1 or 0, numeric texts their value,
// anything else 0.
double doubleReading(const nlohmann::json* value) {
    if (!value) return 0;
    if (value->is_number()) return value->get<double>();
    if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
    if (!value->is_string()) return 0;
    const std::string text = value->get<std::string>();
    char* end = nullptr;
    const double number = std::strtod(text.c_str(), &end);
    // Trailing characters void the number: "5" reads as 5, "5s" as 0.
    return end != text.c_str() && *end == '\0' ? number : 0;
}

// PATH.corrupt-YYYYMMDDTHHMMSSZ, a number added when that is taken: every unreadable file
// is kept, never one over another.
std::string asideName(const std::string& path, std::time_t when, int attempt) {
    std::tm utc{};
    gmtime_r(&when, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    std::string name = path + ".corrupt-" + stamp;
    if (attempt > 0) name += "-" + std::to_string(attempt);
    return name;
}

// Moves the unreadable file aside before it is first replaced, and says where it went.
bool keepAside(const std::string& path) {
    const std::time_t now = std::time(nullptr);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string aside = asideName(path, now, attempt);
        int moved = ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE);
        // A file system without the flag: look first, then move.
        if (moved != 0 && errno == EINVAL)
            moved = ::access(aside.c_str(), F_OK) == 0 ? (errno = EEXIST, -1)
                                                       : std::rename(path.c_str(), aside.c_str());
        if (moved == 0) {
            systemLog("Preferences: " + path + " could not be read; kept it as " + aside +
                      " and started from the defaults");
            return true;
        }
        if (errno == ENOENT) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

} // namespace

Preferences::Preferences(std::string path) : path_(std::move(path)) {
    bool unusable = false;
    // Without a usable file the document starts as an empty object, so every getter gives its
    // fallback.
    document_ = readDocument(path_, unusable).value_or(nlohmann::json::object());
    // The unusable file is left where it is for now; writePending() moves it aside before the
    // first save.
    keepAside_ = unusable;
}

std::string Preferences::defaultPath() {
    return userConfigHome() + "/tarnwick/preferences.json";
}

bool Preferences::showAll() const {
    return booleanReading(member(document_, kShowAll));
}

double Preferences::metricsInterval() const {
    // A missing member, 0, -1 and "abc" all end up as the default of 2 seconds.
    const double stored = doubleReading(member(document_, kMetricsInterval));
    // A period of infinity would turn the live timer into an overflowing millisecond count.
    return stored > 0 && std::isfinite(stored) ? stored : kDefaultMetricsInterval;
}

bool Preferences::closePopoverAfterAction() const {
    const auto* value = member(document_, kClosePopoverAfterAction);
    // Only a real boolean counts here: unlike in showAll(), a stored 0 or "false" is ignored and
    // gives true.
    return value && value->is_boolean() ? value->get<bool>() : true;
}

bool Preferences::hotKeyEnabled() const {
    const auto* value = member(document_, kHotKeyEnabled);
    return value && value->is_boolean() ? value->get<bool>() : true;
}

bool Preferences::stopWatcherOnKill() const {
    return booleanReading(member(document_, kStopWatcherOnKill));
}

bool Preferences::notifyWhenServerStops() const {
    // On unless switched off: absent reads as true.
    const auto* value = member(document_, kNotifyWhenServerStops);
    return !value || booleanReading(value);
}

bool Preferences::notifyWhenServerStarts() const {
    return booleanReading(member(document_, kNotifyWhenServerStarts));
}

HotKeyConfig Preferences::hotKeyConfig() const {
    // Code 0 is allowed, as it is the A key, but a modifier mask of 0 is not. If either number is
    // unsuitable the whole default shortcut is used, never a mix of stored and default halves.
    const auto code = integerIn(member(document_, kHotKeyCode), 0, 4294967295u);
    const auto modifiers = integerIn(member(document_, kHotKeyModifiers), 1, 4294967295u);
    if (!code || !modifiers) return defaultShortcut;
    return HotKeyConfig{*code, *modifiers};
}

void Preferences::setShowAll(bool value) {
    // The document changes first, so the getter returns the new value before the file is written.
    document_[kShowAll] = value;
    write();
}

void Preferences::setMetricsInterval(double value) {
    document_[kMetricsInterval] = value;
    write();
}

void Preferences::setClosePopoverAfterAction(bool value) {
    document_[kClosePopoverAfterAction] = value;
    write();
}

void Preferences::setHotKeyEnabled(bool value) {
    document_[kHotKeyEnabled] = value;
    write();
}

void Preferences::setStopWatcherOnKill(bool value) {
    document_[kStopWatcherOnKill] = value;
    write();
}

void Preferences::setNotifyWhenServerStops(bool value) {
    document_[kNotifyWhenServerStops] = value;
    write();
}

void Preferences::setNotifyWhenServerStarts(bool value) {
    document_[kNotifyWhenServerStarts] = value;
    write();
}

void Preferences::setHotKeyConfig(HotKeyConfig value) {
    // Both keys in one file replacement: a reader never sees half a shortcut.
    document_[kHotKeyCode] = value.keyCode;
    document_[kHotKeyModifiers] = value.modifiers;
    write();
}

void Preferences::write() {
    // dump() would throw on invalid UTF-8 in a kept member; replace it instead.
    std::string text =
        document_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    bool scheduled = false;
    {
        std::lock_guard lock(pendingMutex_);
        // A text still waiting means that its write has yet to pick it up. That write will take
        // the newer text, so no second job is posted.
        scheduled = pending_.has_value();
        pending_ = std::move(text);
    }
    // Without a worker the caller writes: slower, but nothing is lost.
    if (!scheduled && !writer_.post([this] { writePending(); })) writePending();
}

void Preferences::flush() {
    std::promise<void> done;
    // The job refers to the local `done`, which the wait keeps alive until the job has signalled.
    // If the job cannot be posted there is no wait, since nothing would ever signal.
    if (writer_.post([&done] { done.set_value(); })) done.get_future().wait();
}

void Preferences::writePending() {
    std::string text;
    {
        std::lock_guard lock(pendingMutex_);
        if (!pending_) return;
        text = std::move(*pending_);
        pending_.reset();
    }
    const auto slash = path_.rfind('/');
    if (slash != std::string::npos && slash > 0 &&
        atomicfile::makeDirectories(path_.substr(0, slash)) != 0)
        return;
    if (keepAside_) {
        if (!keepAside(atomicfile::linkTarget(path_))) return;
        keepAside_ = false;
    }
    atomicfile::write(path_, text);
}

} // namespace tarnwick
