#include "app/tray/PanelPlacement.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace tarnwick::tray {

namespace {

// Across the diagonal: x and y change places, and so do width and height.
Rect swapped(const Rect& r) {
    return {r.y, r.x, r.height, r.width};
}

// Every edge is placed by the rule for a bar at the top, in coordinates turned so that the
// edge is on top: the bottom mirrors y, the right side swaps the axes, the left side swaps them
// and then mirrors y (the panel's length along the bar is its height at either side).
Rect toTopEdge(TrayEdge edge, const Rect& r) {
    switch (edge) {
    case TrayEdge::top:
        return r;
    case TrayEdge::bottom:
        return flipped(r);
    case TrayEdge::left:
        return flipped(swapped(r));
    case TrayEdge::right:
        return swapped(r);
    }
    return r;
}

// Each turn is its own inverse but the left side's, whose two steps are undone in reverse.
Rect fromTopEdge(TrayEdge edge, const Rect& r) {
    return edge == TrayEdge::left ? swapped(flipped(r)) : toTopEdge(edge, r);
}

Size toTopEdge(TrayEdge edge, Size s) {
    if (edge == TrayEdge::left || edge == TrayEdge::right) return {s.height, s.width};
    return s;
}

Screen toTopEdge(TrayEdge edge, const Screen& s) {
    // The safe area is a top-of-screen notion.
    return {toTopEdge(edge, s.frame), toTopEdge(edge, s.visibleFrame),
            edge == TrayEdge::top ? s.safeAreaTopInset : 0};
}

} // namespace

Rect flipped(const Rect& rect) {
    return {rect.x, -(rect.y + rect.height), rect.width, rect.height};
}

Point flipped(Point point) {
    return {point.x, -point.y};
}

double menuWidth(const std::optional<Screen>& screen) {
    if (!screen) return maximumMenuWidth;
    return std::clamp(screen->visibleFrame.width - menuWidthMargin, 1.0, maximumMenuWidth);
}

std::optional<Screen> screenAt(const std::vector<Screen>& screens, Point point) {
    for (const auto& screen : screens)
        if (screen.frame.contains(point)) return screen;
    if (screens.empty()) return std::nullopt;
    return screens.front();
}

std::optional<Screen> screenForButton(const std::vector<Screen>& screens, const Rect& button) {
    return screenAt(screens, button.centre());
}

Rect pointerButton(Point pointer, const std::optional<Screen>& screen) {
    double minX = pointer.x - 1, maxX = pointer.x + 1;
    double minY = pointer.y - 1, maxY = pointer.y + 1;
    if (screen) {
        const Rect& visible = screen->visibleFrame;
        minX = std::min(minX, visible.maxX());
        maxX = std::max(maxX, visible.minX());
        minY = std::min(minY, visible.maxY());
        maxY = std::max(maxY, visible.minY());
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

TrayEdge trayEdge(const Rect& button, const Screen& screen) {
    const Rect& visible = screen.visibleFrame;
    const std::array<std::pair<double, TrayEdge>, 4> distances{{
        {visible.maxY() - button.midY(), TrayEdge::top},
        {button.midY() - visible.minY(), TrayEdge::bottom},
        {button.midX() - visible.minX(), TrayEdge::left},
        {visible.maxX() - button.midX(), TrayEdge::right},
    }};
    auto nearest = distances.front();
    for (const auto& candidate : distances)
        if (candidate.first < nearest.first) nearest = candidate;
    return nearest.second;
}

PanelAnchor panelAnchor(const Rect& button, const std::optional<Screen>& screen) {
    if (!screen) return {TrayEdge::top, -iconGap};
    const TrayEdge edge = trayEdge(button, *screen);
    const Rect icon = toTopEdge(edge, button);
    const Screen turned = toTopEdge(edge, *screen);
    return {edge, std::min(icon.minY(), turned.frame.maxY() - turned.safeAreaTopInset) - iconGap};
}

std::optional<PanelSite> panelSite(const Rect& button, const std::vector<Screen>& screens) {
    const auto screen = screenForButton(screens, button);
    if (!screen) return std::nullopt;
    return PanelSite{button, *screen, panelAnchor(button, screen)};
}

std::optional<Rect> panelFrame(const Rect& button, const Screen& screen,
                               const std::optional<PanelAnchor>& anchor, Size content) {
    if (!(content.width > 0 && content.height > 0)) return std::nullopt;
    const PanelAnchor a = anchor.value_or(panelAnchor(button, screen));
    const Screen turned = toTopEdge(a.edge, screen);
    const Rect area = turned.visibleFrame.insetBy(screenInset);
    if (!(area.width > 0 && area.height > 0)) return std::nullopt;
    const Rect icon = toTopEdge(a.edge, button);
    const Size size = toTopEdge(a.edge, content);

    const double width = std::min(area.width, size.width);
    const double height = std::min(std::max(a.top - area.minY(), 1.0), size.height);
    double x = icon.midX() - width * 0.5;
    x = std::max(x, area.minX());
    x = std::min(x, area.maxX() - width); // a panel wider than the area keeps its right edge in
    return fromTopEdge(a.edge, {x, a.top - height, width, height});
}

std::optional<Rect> openPanelFrame(const Rect& button, const Screen& screen,
                                   const PanelAnchor& anchor, Size content, const Rect& current,
                                   Point pointer) {
    const auto frame = panelFrame(button, screen, anchor, content);
    if (!frame || anchor.edge != TrayEdge::bottom || !current.contains(pointer)) return frame;
    // y up: the far edge is the top; the anchor is on the bottom, negated.
    const double nearEdge = current.minY(), farEdge = current.maxY();
    if (std::abs(pointer.y - farEdge) >= std::abs(pointer.y - nearEdge)) return frame;
    const double bottom = std::max(farEdge - frame->height, -anchor.top);
    return Rect{frame->x, bottom, frame->width, frame->height};
}

} // namespace tarnwick::tray
