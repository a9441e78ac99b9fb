/*
 * Answers questions about an X display over one xcb connection, each by a request and a wait for
 * its reply, so apart from the root window nothing is remembered between calls. children() is the
 * basis of tree(), which find() searches, while the text and pid lookups go through atom() and
 * property(). Windows can vanish between two calls, so a failed request becomes an empty result
 * and not an error. ready() has to be true before the other queries mean anything.
 */
#pragma once

// The test's own view of the X server: the window tree with each window's owner and class,
// global rectangles, and the screen's pixels, as a user (or a screen grabber) sees them.
#include <QImage>
#include <QRect>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::testing {

class XWindows {
public:
    // xcb_connect returns a connection object even on failure, never null, so the error has to be
    // asked for, and the destructor disconnects in either case. The root is that of the first
    // screen, whatever screen number `display` names.
    explicit XWindows(const std::string& display)
        : connection_(xcb_connect(display.c_str(), nullptr)) {
        if (xcb_connection_has_error(connection_)) return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~XWindows() { xcb_disconnect(connection_); }
    // A copy would disconnect the same connection a second time.
    XWindows(const XWindows&) = delete;
    XWindows& operator=(const XWindows&) = delete;

    bool ready() const { return root_ != XCB_NONE; }
    xcb_window_t root() const { return root_; }

    std::vector<xcb_window_t> children(xcb_window_t window) const {
        std::vector<xcb_window_t> result;
        // The list points into the reply's memory, so it is copied out before the reply is freed.
        // A window that is already gone gives no children.
        if (auto reply = take(
                xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr))) {
            const auto* list = xcb_query_tree_children(reply.get());
            result.assign(list, list + xcb_query_tree_children_length(reply.get()));
        }
        return result;
    }

    // `window` and everything below it, parents before children.
    std::vector<xcb_window_t> tree(xcb_window_t window) const {
        std::vector<xcb_window_t> result{window};
        // The vector grows while it is walked, so it is indexed; iterators would be invalidated by
        // push_back. For a root with children A and B, and C below A, the order is root, A, B, C.
        for (size_t i = 0; i < result.size(); ++i)
            for (const auto child : children(result[i]))
                result.push_back(child);
        return result;
    }

    std::optional<uint32_t> pid(xcb_window_t window) const {
        const auto value = property(window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
        // A property that is missing or of another type comes back empty, which is too short for a
        // pid.
        if (value.size() < sizeof(uint32_t)) return std::nullopt;
        return *reinterpret_cast<const uint32_t*>(value.data());
    }

    // WM_CLASS as "instance class".
    std::string windowClass(xcb_window_t window) const {
        // WM_CLASS holds two strings, each ended by a null: "tint2\0Tint2\0" becomes "tint2
        // Tint2". The nulls at the end go first, or the last would turn into a trailing space.
        std::string value = property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
        while (!value.empty() && value.back() == '\0')
            value.pop_back();
        for (auto& c : value)
            if (c == '\0') c = ' ';
        return value;
    }

    std::string name(xcb_window_t window) const {
        // The UTF-8 title is preferred; the older WM_NAME serves windows that set only that one.
        const std::string name = property(window, atom("_NET_WM_NAME"), atom("UTF8_STRING"));
        return name.empty() ? property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING) : name;
    }

    bool isViewable(xcb_window_t window) const {
        auto reply = take(xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, window), nullptr));
        // Viewable means that the window and all its ancestors are mapped; a mapped child of a
        // hidden parent does not count.
        return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    }

    // The window's rectangle in root coordinates, border excluded.
    std::optional<QRect> frame(xcb_window_t window) const {
        auto geometry = take(
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr));
        if (!geometry) return std::nullopt;
        // The geometry's own x and y are relative to the parent, which may be a window manager's
        // frame, so the window's point (0, 0) is translated to the root instead.
        auto origin = take(xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr));
        if (!origin) return std::nullopt;
        return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
    }

    // The first window below `top` (itself included) that `matches`.
    std::optional<xcb_window_t> find(xcb_window_t top,
                                     const std::function<bool(xcb_window_t)>& matches) const {
        for (const auto window : tree(top))
            if (matches(window)) return window;
        return std::nullopt;
    }

    std::optional<xcb_window_t> selectionOwner(const std::string& selection) const {
        auto reply = take(xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, atom(selection)), nullptr));
        if (!reply || reply->owner == XCB_NONE) return std::nullopt;
        return reply->owner;
    }

    // What the screen shows in `area` (root coordinates), as the user sees it; a null image
    // when the area is off the screen.
    QImage capture(const QRect& area) const {
        const QRect screen = frame(root_).value_or(QRect());
        // The server refuses an image request that reaches past the screen. A partly visible area
        // therefore gives a smaller image: on a screen 1280 wide, 200 pixels from x 1200 yield 80.
        const QRect clipped = area & screen;
        if (clipped.isEmpty()) return {};
        auto reply = take(xcb_get_image_reply(
            connection_,
            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_,
                          static_cast<int16_t>(clipped.x()), static_cast<int16_t>(clipped.y()),
                          static_cast<uint16_t>(clipped.width()),
                          static_cast<uint16_t>(clipped.height()), ~0u),
            nullptr));
        // Xvfb at depth 24 answers 32 bits per pixel, blue first: Qt's RGB32 on little endian.
        if (!reply || reply->depth != 24 ||
            xcb_get_image_data_length(reply.get()) < clipped.width() * clipped.height() * 4)
            return {};
        // This QImage only borrows the reply's bytes; copy() gives the result its own before the
        // reply is freed on return.
        return QImage(xcb_get_image_data(reply.get()), clipped.width(), clipped.height(),
                      clipped.width() * 4, QImage::Format_RGB32)
            .copy();
    }

    // The 0 lets the server create an unknown name, so XCB_ATOM_NONE comes back only when the
    // request itself fails.
    xcb_atom_t atom(const std::string& name) const {
        auto reply = take(xcb_intern_atom_reply(
            connection_,
            xcb_intern_atom(connection_, 0, static_cast<uint16_t>(name.size()), name.c_str()),
            nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // The raw bytes of a window's property, empty when it has none.
    std::string property(xcb_window_t window, xcb_atom_t name,
                         xcb_atom_t type = XCB_ATOM_ANY) const {
        // The length is counted in units of four bytes, so at most 4096 bytes are read and a
        // longer value is cut. The 0 before it leaves the property in place.
        auto reply = take(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, name, type, 0, 1024), nullptr));
        if (!reply || reply->type == XCB_ATOM_NONE) return {};
        const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
        return std::string(data, static_cast<size_t>(xcb_get_property_value_length(reply.get())));
    }

private:
    // xcb allocates replies with malloc, so they are released with free. A null reply becomes an
    // empty pointer, which callers test.
    template <typename T> static std::unique_ptr<T, decltype(&std::free)> take(T* reply) {
        return {reply, &std::free};
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = XCB_NONE;
};

} // namespace tarnwick::testing
