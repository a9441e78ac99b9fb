/*
 * Formats a version and build identifier for display, and applies that format to the running
 * program's own values.
 */
#include "ui/settings/VersionLabel.hpp"

#include "base/Version.hpp"

namespace tarnwick::ui {

std::string versionLabel(const std::optional<std::string>& shortVersion,
                         const std::optional<std::string>& build) {
    const std::string shown = shortVersion.value_or("\u2014");
    if (build && !build->empty() && *build != shown) return "v" + shown + " (" + *build + ")";
    return "v" + shown;
}

std::string programVersionLabel() {
    const auto text = [](const char* value) -> std::optional<std::string> {
        // Constructing a std::string from a null pointer is undefined, so null becomes "missing"
        // here.
        if (!value) return std::nullopt;
        return std::string(value);
    };
    return versionLabel(text(versionText()), text(buildIdentifier()));
}

} // namespace tarnwick::ui
