/*
 * Starts a headless compositor from a generated configuration and finds it again by the sockets it
 * leaves in the runtime directory. Their names go into the session's variables, through which
 * swaymsg, grim and waybar reach it, so none of these can run before that point. ready() turns
 * true only after the bus is connected and the compositor has answered a request. Tests then read
 * the window tree with windows() and add or remove the tray with startBar() and stopBar().
 */
#pragma once

// sway 1.7, headless on one 1600 x 1000 output with its Xwayland, and waybar (whose tray is
// the StatusNotifier host and watcher) started when the test says. sway refuses to run as
// root, so as root the whole session runs as `nobody`.
#include "tests/desktop/HeadlessSession.hpp"
#include "tests/desktop/SessionBus.hpp"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace tarnwick::testing {

class SwaySession : public HeadlessSession {
public:
    static constexpr int kWidth = 1600;
    static constexpr int kHeight = 1000;

    static std::string missing() {
        return HeadlessSession::missing(
            {"sway", "swaymsg", "waybar", "grim", "Xwayland", "dbus-daemon", "setpriv"});
    }

    // `activation`: the bus starts the services installed on the machine (a desktop portal).
    explicit SwaySession(bool activation = false)
        : HeadlessSession({.user = "nobody", .activation = activation}) {
        if (!busReady()) return;
        setVariable("XDG_CURRENT_DESKTOP", "sway");
        setVariable("XDG_SESSION_TYPE", "wayland");
        // Placing the only output at 0,0 makes the coordinates in windows() equal to positions on
        // the screen.
        const std::string config = home().write(
            "sway.config", "output HEADLESS-1 resolution " + std::to_string(kWidth) + "x" +
                               std::to_string(kHeight) +
                               " position 0,0\ndefault_border normal\nxwayland force\n");
        // These variables let sway run without a GPU or input devices: a virtual output, no demand
        // for libinput devices, and rendering on the CPU.
        start("sway", {"sway", "-c", config},
              {"WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"});
        // Both outlive a single poll, so the sockets may turn up in different rounds.
        std::optional<std::string> socket, ipc;
        if (!eventually(
                [&] {
                    for (const auto& entry : std::filesystem::directory_iterator(runtime())) {
                        const std::string name = entry.path().filename().string();
                        // "wayland-1" is the socket and "wayland-1.lock" its lock file, which must
                        // not be taken for it. The bare name is enough, as clients look for it in
                        // the runtime directory; the IPC socket below is kept as a full path.
                        if (name.starts_with("wayland-") && !name.ends_with(".lock")) socket = name;
                        if (name.starts_with("sway-ipc.")) ipc = entry.path().string();
                    }
                    return socket && ipc;
                },
                std::chrono::seconds(30)))
            return;
        setVariable("WAYLAND_DISPLAY", *socket);
        setVariable("SWAYSOCK", *ipc);
        // Xwayland at once (the configuration forces it), on the first free display.
        std::optional<std::string> display;
        // The result is ignored on purpose of the flow below: without Xwayland the session still
        // comes up, only DISPLAY is not set here.
        eventually([&] { return (display = xwaylandDisplay()).has_value(); },
                   std::chrono::seconds(20));
        if (display) setVariable("DISPLAY", *display);
        bus_ = std::make_unique<SessionBus>(busAddress());
        // swaymsg finds the compositor through SWAYSOCK, so this has to follow the assignments
        // above. A zero exit code shows that sway answers requests, not merely that its socket
        // file exists.
        ready_ = bus_->connected() && run({"swaymsg", "-t", "get_version"}).exitCode() == 0;
    }

    bool ready() const { return ready_; }
    // bus_ is null if the constructor returned before the sockets appeared, so check ready()
    // first.
    SessionBus& bus() { return *bus_; }
    std::optional<std::string> display() const { return variable("DISPLAY"); }

    // waybar at the top with its tray on the right, once its tray hosts StatusNotifier items.
    bool startBar() {
        // The tray test expects the panel at y >= 30, which is this bar's height; change the two
        // together.
        const std::string config = home().write(
            "waybar.json",
            R"({ "layer": "top", "position": "top", "height": 30, "modules-left": ["sway/workspaces"],
  "modules-right": ["tray", "clock"], "tray": { "icon-size": 22, "spacing": 8 } })");
        start("waybar", {"waybar", "-c", config});
        return eventually([&] { return bus_->statusNotifierHostRegistered(); },
                          std::chrono::seconds(30));
    }
    void stopBar() { stop("waybar"); }

    bool screenshot(const std::string& file) {
        // grim runs inside the session, possibly as another user who may not write to the caller's
        // folder. It therefore writes to the session's home, and the test process copies the
        // picture out.
        const std::string inHome = home().str() + "/screenshot.png";
        if (run({"grim", inHome}).exitCode() != 0) return false;
        std::error_code error;
        // Overwriting lets a repeated run replace its earlier picture. With the error_code
        // overload a failed copy becomes false instead of an exception.
        std::filesystem::copy_file(inHome, file, std::filesystem::copy_options::overwrite_existing,
                                   error);
        return !error;
    }

    struct Window {
        std::string name;
        std::string appId; // or the X11 class
        std::string shell; // "xdg_shell" or "xwayland"
        int x = 0, y = 0, width = 0, height = 0;
        bool floating = false;
    };
    // sway's windows, from its tree.
    std::vector<Window> windows() const {
        // Parsing runs with exceptions off: unreadable output becomes a discarded value, which
        // walk() ignores because it is not an object. The list is then empty.
        std::vector<Window> found;
        const auto tree =
            nlohmann::json::parse(run({"swaymsg", "-t", "get_tree"}).out, nullptr, false);
        walk(tree, false, found);
        return found;
    }

private:
    // Goes through the tree depth first and appends to `found`. The floating flag is passed
    // downwards: whatever hangs below a "floating_nodes" entry counts as floating, even when it is
    // reached through "nodes" further down.
    static void walk(const nlohmann::json& node, bool floating, std::vector<Window>& found) {
        if (!node.is_object()) return;
        // Windows carry a pid, while outputs and plain containers do not. A workspace is never
        // taken for a window, but its children are still visited.
        if (node.contains("pid") && node.value("type", "") != "workspace") {
            Window window;
            if (node.contains("name") && node["name"].is_string())
                window.name = node["name"].get<std::string>();
            // An X11 window has a null app_id, hence the string check; its class from
            // window_properties is used instead.
            if (node.contains("app_id") && node["app_id"].is_string())
                window.appId = node["app_id"].get<std::string>();
            else if (node.contains("window_properties"))
                window.appId = node["window_properties"].value("class", "");
            window.shell = node.value("shell", "");
            const auto& rect = node["rect"];
            window.x = rect.value("x", 0);
            window.y = rect.value("y", 0);
            window.width = rect.value("width", 0);
            window.height = rect.value("height", 0);
            window.floating = floating;
            found.push_back(window);
        }
        // A leaf without this key yields an empty array, which ends the recursion.
        for (const auto& child : node.value("nodes", nlohmann::json::array()))
            walk(child, floating, found);
        for (const auto& child : node.value("floating_nodes", nlohmann::json::array()))
            walk(child, true, found);
    }

    std::unique_ptr<SessionBus> bus_;
    bool ready_ = false;
};

} // namespace tarnwick::testing
