#include "state/Preferences.hpp"

#include "base/AtomicFile.hpp"
#include "base/ConfigHome.hpp"

#include <cerrno>
#include <cmath>
#include <cstdio>

namespace tarnwick {

namespace {

constexpr const char* kShowAll = "showAll";
constexpr const char* kMetricsInterval = "metricsInterval";
constexpr const char* kClosePopoverAfterAction = "closePopoverAfterAction";
constexpr const char* kHotKeyEnabled = "hotKeyEnabled";
constexpr const char* kHotKeyCode = "hotKeyCode";
constexpr const char* kHotKeyModifiers = "hotKeyModifiers";

constexpr double kDefaultMetricsInterval = 2.0;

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
        if (n >= 0 && static_cast<uint64_t>(n) >= low && static_cast<uint64_t>(n) <= high)
            return static_cast<uint32_t>(n);
    }
    return std::nullopt;
}

std::optional<nlohmann::json> readDocument(const std::string& path, bool& unusable) {
    int error = 0;
    const auto text = atomicfile::read(path, error);
    if (!text) {
        // A file that exists but cannot be read is as unusable as one that does not parse.
        unusable = error != ENOENT;
        return std::nullopt;
    }
    auto document = nlohmann::json::parse(*text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        unusable = true;
        return std::nullopt;
    }
    return document;
}

} // namespace

Preferences::Preferences(std::string path) : path_(std::move(path)) {
    bool unusable = false;
    document_ = readDocument(path_, unusable).value_or(nlohmann::json::object());
    keepAside_ = unusable;
}

std::string Preferences::defaultPath() {
    return userConfigHome() + "/tarnwick/preferences.json";
}

bool Preferences::showAll() const {
    // A boolean reading: numbers count as true when they are not zero, anything else as false.
    const auto* value = member(document_, kShowAll);
    if (!value) return false;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number()) return value->get<double>() != 0;
    return false;
}

double Preferences::metricsInterval() const {
    const auto* value = member(document_, kMetricsInterval);
    const double stored = value && value->is_number() ? value->get<double>() : 0;
    // A period of infinity would turn the live timer into an overflowing millisecond count.
    return stored > 0 && std::isfinite(stored) ? stored : kDefaultMetricsInterval;
}

bool Preferences::closePopoverAfterAction() const {
    const auto* value = member(document_, kClosePopoverAfterAction);
    return value && value->is_boolean() ? value->get<bool>() : true;
}

bool Preferences::hotKeyEnabled() const {
    const auto* value = member(document_, kHotKeyEnabled);
    return value && value->is_boolean() ? value->get<bool>() : true;
}

HotKeyConfig Preferences::hotKeyConfig() const {
    const auto code = integerIn(member(document_, kHotKeyCode), 0, 4294967295u);
    const auto modifiers = integerIn(member(document_, kHotKeyModifiers), 1, 4294967295u);
    if (!code || !modifiers) return defaultShortcut;
    return HotKeyConfig{*code, *modifiers};
}

void Preferences::setShowAll(bool value) {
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

void Preferences::setHotKeyConfig(HotKeyConfig value) {
    // Both keys in one file replacement: a reader never sees half a shortcut.
    document_[kHotKeyCode] = value.keyCode;
    document_[kHotKeyModifiers] = value.modifiers;
    write();
}

void Preferences::write() {
    const auto slash = path_.rfind('/');
    if (slash != std::string::npos && slash > 0 &&
        atomicfile::makeDirectories(path_.substr(0, slash)) != 0)
        return;
    if (keepAside_) {
        const std::string aside = path_ + ".corrupt";
        if (std::rename(path_.c_str(), aside.c_str()) != 0 && errno != ENOENT) return;
        keepAside_ = false;
    }
    // dump() would throw on invalid UTF-8 in a kept member; replace it instead.
    atomicfile::write(
        path_, document_.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n");
}

} // namespace tarnwick
