#include "ui/style/FooterLabelStyle.hpp"

#include "ui/style/HoverButton.hpp"

namespace tarnwick::ui {

void applyFooterLabelStyle(HoverButton& button) {
    // HoverButton already draws its icon first and centres the pair; the footer sets the gap.
    button.setLabelSpacing(3);
}

} // namespace tarnwick::ui
