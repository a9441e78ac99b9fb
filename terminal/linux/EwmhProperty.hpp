#pragma once

#include "terminal/WindowActivator.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The decoding of the window properties the EWMH window list reads, apart from the X
// connection: the server's bytes go in, the window list's values come out.
namespace tarnwick::ewmh {

// A property value as the server returns it: the size of its items in bits (8, 16 or 32; 0
// when the window has no such property) and its bytes, in the client's byte order.
struct Property {
    uint8_t format = 0;
    std::string_view bytes;
};

// The items of a 32-bit property (CARDINAL, WINDOW); a part item at the end is dropped.
// Empty for any other format.
std::vector<uint32_t> cardinals(const Property& property);
std::optional<uint32_t> cardinal(const Property& property);
// The bytes of an 8-bit property (STRING, UTF8_STRING) as they are; empty for another format.
std::string text(const Property& property);

// What one window of _NET_CLIENT_LIST says of itself.
struct WindowProperties {
    Property pid;     // _NET_WM_PID
    Property netName; // _NET_WM_NAME
    Property name;    // WM_NAME, the title when _NET_WM_NAME is empty
};

// The window `id` with its process, its title and its rank in `stacking`
// (_NET_CLIENT_LIST_STACKING, bottom first).
ClientWindow clientWindow(uint32_t id, const WindowProperties& properties,
                          const std::vector<uint32_t>& stacking);

} // namespace tarnwick::ewmh
