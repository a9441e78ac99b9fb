/*
 * Turns the window part of a terminal outcome into the closing words of a sentence, or into
 * nothing when the window is in front.
 */
#include "terminal/TerminalOutcome.hpp"

namespace tarnwick {

std::optional<std::string> terminalProblem(const TerminalOutcome& outcome, bool wayland) {
    switch (outcome.window) {
    case TerminalOutcome::Window::shown:
        return std::nullopt;
    case TerminalOutcome::Window::notRaised:
        return "the desktop did not bring its window to the front (sway, for one, only marks "
               "it as wanting attention)";
    case TerminalOutcome::Window::notFound:
        return wayland ? "its window is a Wayland window, which only the desktop itself can "
                         "bring to the front"
                       : "no window of it is on the display";
    case TerminalOutcome::Window::notOpened:
        return "no terminal program could be started";
    }
    // Reached only by a value outside the enumeration; without a default, compilers can warn of an
    // unhandled one.
    return std::nullopt;
}

} // namespace tarnwick
