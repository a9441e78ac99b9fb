/*
 * Lists the windows of an X display and brings one of them to the front, by reading window manager
 * properties and sending messages to the root window. Both public methods start with connection(),
 * which opens the display and looks up the atoms on its first attempt and keeps the result.
 * Requests are sent in batches before their replies are read, so a listing waits for the server in
 * two stages, first the ids, then the details of each window. The ewmh functions decode the bytes.
 */
#include "terminal/linux/X11WindowActivator.hpp"

#include "terminal/linux/EwmhProperty.hpp"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

namespace tarnwick {

namespace {

// xcb allocates its replies with malloc, so they are released with free.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
using PropertyReply = std::unique_ptr<xcb_get_property_reply_t, FreeReply>;

struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

// No desktop: the window shows on all of them.
constexpr uint32_t kAllDesktops = 0xFFFFFFFF;
// The requester is a pager or task bar, which window managers obey.
constexpr uint32_t kSourcePager = 2;
constexpr auto kActivationWait = std::chrono::milliseconds(1500);

} // namespace

// Kept only once the display is open and each atom is known, so callers check for null and nothing
// more.
struct X11WindowActivator::Connection {
    std::unique_ptr<xcb_connection_t, Disconnect> xcb;
    xcb_window_t root = 0;
    xcb_atom_t clientList = 0;
    xcb_atom_t clientListStacking = 0;
    xcb_atom_t wmPid = 0;
    xcb_atom_t wmName = 0;
    xcb_atom_t utf8String = 0;
    xcb_atom_t wmDesktop = 0;
    xcb_atom_t currentDesktop = 0;
    xcb_atom_t activeWindow = 0;

    xcb_connection_t* get() const { return xcb.get(); }

    PropertyReply property(xcb_get_property_cookie_t cookie) const {
        return PropertyReply(xcb_get_property_reply(get(), cookie, nullptr));
    }

    // Only sends; the reply is claimed later with the cookie. `words` caps the value in units of
    // 32 bits, so 1 is enough for a single number.
    xcb_get_property_cookie_t request(xcb_window_t window, xcb_atom_t atom, xcb_atom_t type,
                                      uint32_t words = 1) const {
        return xcb_get_property(get(), 0, window, atom, type, 0, words);
    }

    // The reply's value; it lives as long as `reply`.
    static ewmh::Property value(const PropertyReply& reply) {
        // A failed request, such as one for a window closed meanwhile, reads like a missing
        // property: format 0 and no bytes.
        if (!reply) return {};
        const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
        const int length = xcb_get_property_value_length(reply.get());
        return {reply->format,
                std::string_view(bytes, static_cast<size_t>(length > 0 ? length : 0))};
    }

    std::optional<uint32_t> cardinal(xcb_get_property_cookie_t cookie) const {
        return ewmh::cardinal(value(property(cookie)));
    }

    // Goes to the root window with the substructure masks, where a window manager listens;
    // `window` only names the subject. The event has room for five values, and those not given
    // stay zero.
    void sendToRoot(xcb_window_t window, xcb_atom_t type,
                    std::initializer_list<uint32_t> data) const {
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = type;
        size_t i = 0;
        for (const uint32_t value : data)
            event.data.data32[i++] = value;
        xcb_send_event(get(), 0, root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&event));
    }
};

X11WindowActivator::X11WindowActivator(std::optional<std::string> display)
    : display_(std::move(display)) {
    // A DISPLAY that is set but empty counts as no display.
    if (!display_) {
        if (const char* variable = std::getenv("DISPLAY"); variable && *variable)
            display_ = variable;
    }
}

// Defined here because deleting the connection needs the complete Connection type.
X11WindowActivator::~X11WindowActivator() = default;

// Tries once. `tried_` is set before the steps that can fail, so after a failure later calls
// answer null at once instead of connecting again.
X11WindowActivator::Connection* X11WindowActivator::connection() {
    if (tried_ || !display_) return connection_.get();
    tried_ = true;
    int screenNumber = 0;
    // xcb_connect reports failure through the connection's error state, and a failed connection
    // has to be disconnected too, which the unique_ptr does.
    std::unique_ptr<xcb_connection_t, Disconnect> xcb(
        xcb_connect(display_->c_str(), &screenNumber));
    if (!xcb || xcb_connection_has_error(xcb.get())) return nullptr;
    auto iterator = xcb_setup_roots_iterator(xcb_get_setup(xcb.get()));
    // A display such as ":0.1" names screen 1, so the iterator steps once and that screen's root
    // is used.
    for (int i = 0; i < screenNumber && iterator.rem; ++i)
        xcb_screen_next(&iterator);
    if (!iterator.rem) return nullptr;

    auto c = std::make_unique<Connection>();
    c->root = iterator.data->root;
    const std::pair<std::string_view, xcb_atom_t*> names[] = {
        {"_NET_CLIENT_LIST", &c->clientList},
        {"_NET_CLIENT_LIST_STACKING", &c->clientListStacking},
        {"_NET_WM_PID", &c->wmPid},
        {"_NET_WM_NAME", &c->wmName},
        {"UTF8_STRING", &c->utf8String},
        {"_NET_WM_DESKTOP", &c->wmDesktop},
        {"_NET_CURRENT_DESKTOP", &c->currentDesktop},
        {"_NET_ACTIVE_WINDOW", &c->activeWindow},
    };
    std::vector<xcb_intern_atom_cookie_t> cookies;
    // The 0 has the server create an atom that does not exist yet. Cookies keep the order of
    // `names`, which pairs each reply with its field below.
    for (const auto& [name, atom] : names)
        cookies.push_back(
            xcb_intern_atom(xcb.get(), 0, static_cast<uint16_t>(name.size()), name.data()));
    for (size_t i = 0; i < cookies.size(); ++i) {
        std::unique_ptr<xcb_intern_atom_reply_t, FreeReply> reply(
            xcb_intern_atom_reply(xcb.get(), cookies[i], nullptr));
        if (!reply) return nullptr;
        *names[i].second = reply->atom;
    }
    c->xcb = std::move(xcb);
    connection_ = std::move(c);
    return connection_.get();
}

std::vector<ClientWindow> X11WindowActivator::clientWindows() {
    Connection* c = connection();
    if (!c) return {};
    // Requests go out together and their replies are read afterwards: one round trip.
    constexpr uint32_t kMaxWindows = 65536;
    auto listCookie = c->request(c->root, c->clientList, XCB_ATOM_WINDOW, kMaxWindows);
    auto stackingCookie = c->request(c->root, c->clientListStacking, XCB_ATOM_WINDOW, kMaxWindows);
    const auto ids = ewmh::cardinals(Connection::value(c->property(listCookie)));
    const auto stacking = ewmh::cardinals(Connection::value(c->property(stackingCookie)));

    struct Cookies {
        xcb_get_property_cookie_t pid, netName, name;
    };
    // 1024 words of 4 bytes: a title is cut after 4096 bytes.
    constexpr uint32_t kTitleWords = 1024;
    std::vector<Cookies> cookies;
    cookies.reserve(ids.size());
    for (const uint32_t id : ids)
        cookies.push_back(
            {c->request(id, c->wmPid, XCB_ATOM_CARDINAL),
             c->request(id, c->wmName, c->utf8String, kTitleWords),
             c->request(id, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, kTitleWords)});
    std::vector<ClientWindow> windows;
    windows.reserve(ids.size());
    // The replies stay in locals because the properties are views into their memory. A window
    // closed since the listing still gets an entry, made from empty properties.
    for (size_t i = 0; i < ids.size(); ++i) {
        const PropertyReply pid = c->property(cookies[i].pid);
        const PropertyReply netName = c->property(cookies[i].netName);
        const PropertyReply name = c->property(cookies[i].name);
        windows.push_back(ewmh::clientWindow(
            ids[i], {Connection::value(pid), Connection::value(netName), Connection::value(name)},
            stacking));
    }
    return windows;
}

bool X11WindowActivator::activate(uint32_t window) {
    Connection* c = connection();
    if (!c) return false;
    auto currentCookie = c->request(c->root, c->currentDesktop, XCB_ATOM_CARDINAL);
    auto desktopCookie = c->request(window, c->wmDesktop, XCB_ATOM_CARDINAL);
    auto activeCookie = c->request(c->root, c->activeWindow, XCB_ATOM_WINDOW);
    // A window on desktop 2 while 0 is current has {2, time} sent first. An unknown current
    // desktop counts as different, while a window that names no desktop causes no switch.
    const auto current = c->cardinal(currentCookie);
    const auto desktop = c->cardinal(desktopCookie);
    const uint32_t active = c->cardinal(activeCookie).value_or(XCB_NONE);

    // Window managers such as openbox refuse to activate a window on another desktop.
    if (desktop && *desktop != kAllDesktops && desktop != current)
        c->sendToRoot(c->root, c->currentDesktop, {*desktop, XCB_CURRENT_TIME});
    c->sendToRoot(window, c->activeWindow, {kSourcePager, XCB_CURRENT_TIME, active});
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    // With no sibling given, "above" means the top of the whole stack.
    xcb_configure_window(c->get(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    // Window managers take a few hundred milliseconds; one that refuses, or only marks the
    // window as wanting attention (sway), never makes it the active one.
    const auto deadline = std::chrono::steady_clock::now() + kActivationWait;
    // Waiting for a reply also flushes the messages queued above. A failed read gives an empty
    // optional, which equals no window id and so counts as not active yet.
    while (c->cardinal(c->request(c->root, c->activeWindow, XCB_ATOM_WINDOW)) != window) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace tarnwick
