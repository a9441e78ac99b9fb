#pragma once

namespace tarnwick::ui {

class HoverButton;

// The footer's label layout: icon, then title, 3 apart, centred.
void applyFooterLabelStyle(HoverButton& button);

} // namespace tarnwick::ui
