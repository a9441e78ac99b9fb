#pragma once

#include "state/LoginItem.hpp"

#include <functional>
#include <optional>
#include <string>

namespace tarnwick {

// The login item as an XDG autostart entry, $XDG_CONFIG_HOME/autostart/<app id>.desktop,
// that starts the running program by its absolute path, after the desktop's panel. An entry
// of an earlier version (tarnwick.desktop) is taken over when the item is made.
class XdgAutostartLoginItem final : public LoginItem {
public:
    using Log = std::function<void(const std::string& line)>;

    // Without arguments: the user's configuration folder, /proc/self/exe and the system log.
    explicit XdgAutostartLoginItem(std::optional<std::string> configHome = std::nullopt,
                                   std::optional<std::string> executable = std::nullopt,
                                   Log log = nullptr);

    bool isEnabled() const override;
    bool setLaunchAtLogin(bool enabled) override;

    const std::string& desktopFilePath() const { return desktopFile_; }

    // The Exec value that starts `path` with no arguments, quoted as desktop entries require.
    static std::string execValue(const std::string& path);

private:
    bool fail(int error) const;
    void takeOverEarlierEntry();
    static bool isEnabledAt(const std::string& file);

    std::string autostartDir_;
    std::string desktopFile_;
    std::string executable_;
    Log log_;
};

} // namespace tarnwick
