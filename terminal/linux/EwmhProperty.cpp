/*
 * Decodes raw property bytes into numbers and text and assembles them into a window record. Each
 * decoder checks the item size first, so an absent property, whose format is 0, comes out empty
 * like one of the wrong type.
 */
#include "terminal/linux/EwmhProperty.hpp"

#include <cstring>

namespace tarnwick::ewmh {

std::vector<uint32_t> cardinals(const Property& property) {
    if (property.format != 32) return {};
    // The division rounds down: 10 bytes give 2 values.
    std::vector<uint32_t> values(property.bytes.size() / sizeof(uint32_t));
    // Copied rather than cast: the bytes need not be aligned for 32-bit reads.
    if (!values.empty())
        std::memcpy(values.data(), property.bytes.data(), values.size() * sizeof(uint32_t));
    return values;
}

std::optional<uint32_t> cardinal(const Property& property) {
    if (property.format != 32 || property.bytes.size() < sizeof(uint32_t)) return std::nullopt;
    uint32_t value = 0;
    std::memcpy(&value, property.bytes.data(), sizeof value);
    return value;
}

std::string text(const Property& property) {
    if (property.format != 8) return {};
    return std::string(property.bytes);
}

ClientWindow clientWindow(uint32_t id, const WindowProperties& properties,
                          const std::vector<uint32_t>& stacking) {
    ClientWindow window;
    window.id = id;
    // A pid that does not fit a pid_t names no process.
    if (const auto pid = cardinal(properties.pid); pid && *pid > 0 && *pid <= 0x7FFFFFFF)
        window.pid = static_cast<int32_t>(*pid);
    window.title = text(properties.netName);
    if (window.title.empty()) window.title = text(properties.name);
    // The rank is the index: with stacking 7, 9, 4 window 9 gets 1, and a window not listed keeps
    // -1. The loop does not stop at a match, so a repeated id takes its highest position.
    for (size_t rank = 0; rank < stacking.size(); ++rank)
        if (stacking[rank] == id) window.stackingRank = static_cast<int>(rank);
    return window;
}

} // namespace tarnwick::ewmh
