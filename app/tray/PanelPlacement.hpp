#pragma once

#include <optional>
#include <vector>

// Where the panel goes: plain arithmetic over rectangles in global coordinates with y growing
// upwards, so a rectangle's maxY is its top edge. Qt's y-down coordinates are converted with
// flipped() at the edge.
namespace tarnwick::tray {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double maxX() const { return x + width; }
    double minY() const { return y; }
    double maxY() const { return y + height; }
    double midX() const { return x + width * 0.5; }
    double midY() const { return y + height * 0.5; }
    Point centre() const { return {midX(), midY()}; }
    // Left and bottom edges inside, right and top edges outside, so neighbours never share.
    bool contains(Point p) const { return p.x >= x && p.x < maxX() && p.y >= y && p.y < maxY(); }
    Rect insetBy(double d) const { return {x + d, y + d, width - 2 * d, height - 2 * d}; }
    bool operator==(const Rect&) const = default;
};

struct Screen {
    Rect frame;
    Rect visibleFrame;           // without the panels' struts
    double safeAreaTopInset = 0; // 0 on Linux
    bool operator==(const Screen&) const = default;
};

// The screen edge the icon's bar sits at: the panel hangs from the top, stands on the bottom,
// or stands beside a vertical bar.
enum class TrayEdge { top, bottom, left, right };

// The panel's edge nearest the icon, fixed while it is open. `top` is measured as if the bar
// were at the top: for a bottom bar it is the negated bottom edge, for side bars the distance
// into the screen (see panelFrame).
struct PanelAnchor {
    TrayEdge edge = TrayEdge::top;
    double top = 0;
    bool operator==(const PanelAnchor&) const = default;
};

// What an open panel is placed from, fixed from its opening until it closes: the icon, the
// screen holding it, and the panel's edge nearest it.
struct PanelSite {
    Rect button;
    Screen screen;
    PanelAnchor anchor;
    bool operator==(const PanelSite&) const = default;
};

inline constexpr double maximumMenuWidth = 470;
inline constexpr double menuWidthMargin = 24;
inline constexpr double screenInset = 12;
inline constexpr double iconGap = 2;

// Converts between Qt's y-down global coordinates and these (its own inverse).
Rect flipped(const Rect& rect);
Point flipped(Point point);

// The visible width less 24, within [1, 470]; 470 without a screen.
double menuWidth(const std::optional<Screen>& screen);

// The first screen whose frame contains the point, else the first screen (the primary comes
// first in the list).
std::optional<Screen> screenAt(const std::vector<Screen>& screens, Point point);
std::optional<Screen> screenForButton(const std::vector<Screen>& screens, const Rect& button);

// Stands in for an icon whose host reports no geometry: a small square at the pointer, reaching
// to the visible frame when the pointer is on a bar outside it, so the panel clears the bar.
Rect pointerButton(Point pointer, const std::optional<Screen>& screen);

// The nearest edge of the visible frame to the icon's centre, over all four distances; a
// centre outside the frame (on a bar that reserves its strip) is nearest to that bar's edge.
// Ties go to top, then bottom, left, right.
TrayEdge trayEdge(const Rect& button, const Screen& screen);

// 2 below the icon but never inside the screen's top safe area, mirrored for the other edges;
// without a screen, -2 from the top.
PanelAnchor panelAnchor(const Rect& button, const std::optional<Screen>& screen);

// The site of a panel opened from the icon at `button`: the screen holding the icon's centre
// (screenForButton) and the anchor there; none without a screen.
std::optional<PanelSite> panelSite(const Rect& button, const std::vector<Screen>& screens);

// The panel's frame: content-sized, centred on the icon along its bar, kept 12 inside the
// visible frame, its length away from the bar cut to the room there (at least 1). None when the
// content or the inset visible frame has no area.
std::optional<Rect> panelFrame(const Rect& button, const Screen& screen,
                               const std::optional<PanelAnchor>& anchor, Size content);

// The frame for a new content size while the panel stands open at `current`. On a bottom bar
// the header is at the panel's far edge: when the pointer is on the panel nearer that edge,
// the far edge stays where it is and the near one moves, up to the anchor and never past it,
// so a control under the pointer stays under it. Otherwise, and at the other edges, as
// panelFrame.
std::optional<Rect> openPanelFrame(const Rect& button, const Screen& screen,
                                   const PanelAnchor& anchor, Size content, const Rect& current,
                                   Point pointer);

} // namespace tarnwick::tray
