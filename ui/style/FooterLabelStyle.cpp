#include "ui/style/FooterLabelStyle.hpp"

#include "ui/style/HoverButton.hpp"

namespace tarnwick::ui {

void applyFooterLabelStyle(HoverButton& button) {
    button.setLabelSpacing(3);
}

} // namespace tarnwick::ui
