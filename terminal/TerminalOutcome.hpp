#pragma once

#include <optional>
#include <string>

namespace tarnwick {

// What a terminal action came to.
struct TerminalOutcome {
    enum class Window {
        shown,     // brought to the front, or a new terminal window started
        notRaised, // found, but the desktop kept it behind (or only marked it)
        notFound,  // no window of the process on the X display
        notOpened, // no terminal program could be started
    };

    Window window = Window::shown;
    bool selectedTmuxPane = false;

    bool operator==(const TerminalOutcome&) const = default;
};

// Why the window of `outcome` is not in front, as the end of a sentence ("its window is a
// Wayland window..."); none when it is. `wayland`: the session is a Wayland one, whose own
// windows no program but the desktop can raise.
std::optional<std::string> terminalProblem(const TerminalOutcome& outcome, bool wayland);

} // namespace tarnwick
