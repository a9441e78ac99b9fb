#pragma once

#include "base/UnicodeText.hpp"
#include "discovery/ContainerEngineKind.hpp"

#include <QString>

#include <string_view>

namespace tarnwick::ui {

// A name, command or path from the machine as the panel shows it: controls and bidirectional
// overrides cannot act on the screen.
inline QString shownText(std::string_view value) {
    return QString::fromStdString(text::displaySafe(value));
}

// A container's engine as its makers write it: "docker" as "Docker".
inline QString engineName(std::string_view engine) {
    return shownText(engineDisplayName(engine));
}

} // namespace tarnwick::ui
