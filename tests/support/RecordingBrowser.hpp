#pragma once

// A $BROWSER of the tests' own that records every address it is given, one per line. With no
// desktop detected, xdg-open hands addresses to $BROWSER, so the real opener can be tested.
// The environment is put back when it goes.
#include "tests/support/Eventually.hpp"
#include "tests/support/ScopedEnvironment.hpp"
#include "tests/support/TempDir.hpp"

#include <algorithm>
#include <chrono>
#include <string>

namespace tarnwick::testing {

class RecordingBrowser {
public:
    explicit RecordingBrowser(const TempDir& folder) : record_(folder.str() + "/opened") {
        // One append of a short line is atomic, so a reader never sees half an address.
        const std::string script = folder.write(
            "browser", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + record_ + "\"\n", 0755);
        environment_.set("BROWSER", script)
            .unset("DISPLAY")
            .unset("WAYLAND_DISPLAY")
            .unset("XDG_CURRENT_DESKTOP")
            .set("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    }

    // The addresses opened so far, each followed by a line feed.
    std::string opened() const { return readFile(record_).value_or(""); }

    // What was opened once `lines` addresses have arrived, or within `seconds`.
    std::string waitFor(size_t lines, double seconds = 5) const {
        std::string text;
        eventually(
            [&] {
                text = opened();
                return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= lines;
            },
            std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000)));
        return text;
    }

private:
    std::string record_;
    ScopedEnvironment environment_;
};

} // namespace tarnwick::testing
