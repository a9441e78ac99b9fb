#include "state/linux/XdgAutostartLoginItem.hpp"

#include "base/AppId.hpp"
#include "base/AtomicFile.hpp"
#include "base/CompanionProgram.hpp"
#include "base/ConfigHome.hpp"
#include "base/SystemLog.hpp"
#include "discovery/linux/LinuxProcessInfo.hpp"

#include <cerrno>
#include <cstring>
#include <sstream>
#include <unistd.h>

namespace tarnwick {

namespace {

// The executable's path, without the mark of a program replaced on disk while it runs (an
// upgrade), which is started by its path again. The tray is started by the command line, as
// the user starts it, so the login starts that.
std::string runningProgram() {
    const std::string self = LinuxProcessInfo().executablePath(::getpid()).value_or("");
    if (!self.ends_with(std::string("/").append(kTrayProgram))) return self;
    return companionProgram(self, kCommandLineProgram).value_or(self);
}

std::string trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    // Blank text has no first character to keep; without this return, substr would throw on npos.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

} // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(std::optional<std::string> configHome,
                                             std::optional<std::string> executable, Log log)
    : autostartDir_(configHome.value_or(userConfigHome()) + "/autostart"),
      desktopFile_(autostartDir_ + "/" + appId + ".desktop"),
      executable_(executable.value_or(runningProgram())),
      log_(log ? std::move(log) : Log(systemLog)) {
    takeOverEarlierEntry();
}

void XdgAutostartLoginItem::takeOverEarlierEntry() {
    // Before the desktop id had a dot in it, the entry was tarnwick.desktop.
    const std::string earlier = autostartDir_ + "/tarnwick.desktop";
    if (::access(earlier.c_str(), F_OK) != 0 || ::access(desktopFile_.c_str(), F_OK) == 0) return;
    if (isEnabledAt(earlier)) {
        // Written anew, with what orders it after the panel.
        if (setLaunchAtLogin(true)) ::unlink(earlier.c_str());
    } else if (::rename(earlier.c_str(), desktopFile_.c_str()) != 0) {
        // The user's "off" moves with it.
        fail(errno);
    }
}

// Quoting happens in two passes, and the second must also double the backslashes the first one
// added. The path /opt/a$b first becomes "/opt/a\$b" with its quotes, then "/opt/a\\$b". A percent
// sign alone needs no quotes: /opt/50% becomes /opt/50%%.
std::string XdgAutostartLoginItem::execValue(const std::string& path) {
    static constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#`()";
    std::string argument;
    if (path.find_first_of(reserved) == std::string::npos) {
        argument = path;
    } else {
        argument = "\"";
        for (const char c : path) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') argument += '\\';
            argument += c;
        }
        argument += '"';
    }
    // Field codes, then the escapes of every string value of a desktop entry.
    std::string value;
    for (const char c : argument) {
        if (c == '%')
            value += "%%";
        else if (c == '\\')
            value += "\\\\";
        else if (c == '\n')
            value += "\\n";
        else
            value += c;
    }
    return value;
}

bool XdgAutostartLoginItem::isEnabled() const {
    return isEnabledAt(desktopFile_);
}

bool XdgAutostartLoginItem::isEnabledAt(const std::string& file) {
    int error = 0;
    const auto contents = atomicfile::read(file, error);
    if (!contents) return false;
    bool inEntry = false;
    std::istringstream lines(*contents);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string text = trim(line);
        if (text.empty() || text[0] == '#') continue;
        if (text[0] == '[') {
            inEntry = text == "[Desktop Entry]";
            continue;
        }
        const auto equals = text.find('=');
        if (!inEntry || equals == std::string::npos) continue;
        const std::string key = trim(std::string_view(text).substr(0, equals));
        const std::string value = trim(std::string_view(text).substr(equals + 1));
        if (key == "Hidden" && value == "true") return false;
        if (key == "X-GNOME-Autostart-enabled" && value == "false") return false;
    }
    return true;
}

bool XdgAutostartLoginItem::setLaunchAtLogin(bool enabled) {
    if (!enabled) {
        if (::unlink(desktopFile_.c_str()) == 0 || errno == ENOENT) return true;
        return fail(errno);
    }
    if (executable_.empty() || executable_[0] != '/') return fail(ENOENT);
    if (const int error = atomicfile::makeDirectories(autostartDir_)) return fail(error);
    std::ostringstream entry;
    entry << "[Desktop Entry]\n"
             "Type=Application\n"
             "Name=Tarnwick\n"
             "Comment=Local processes listening on TCP ports\n"
             "Exec="
          << execValue(executable_) << " " << autostartArgument
          << "\n"
             "Icon="
          << appId
          << "\n"
             "Terminal=false\n"
             "X-GNOME-Autostart-enabled=true\n"
             // After the panel with the tray, where the desktop can order it so.
             "X-GNOME-Autostart-Delay=3\n"
             "X-KDE-autostart-after=panel\n"
             "X-LXQt-Need-Tray=true\n";
    if (const int error = atomicfile::write(desktopFile_, entry.str(), 0644)) return fail(error);
    return true;
}

bool XdgAutostartLoginItem::fail(int error) const {
    log_("LoginItem registration failed: " + std::string(std::strerror(error)));
    return false;
}

} // namespace tarnwick
