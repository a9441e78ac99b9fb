// tmux's pane listing (list-panes -a -F with the pane format) and client listing.
#include "fuzz/FuzzInput.hpp"
#include "terminal/TmuxOutput.hpp"

using namespace tarnwick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view output = fuzz::asText(data, size);
    for (const TmuxPane& pane : tmux::parsePanes(output, "/tmp/tmux-1000/default")) {
        fuzz::require(!pane.tty.empty() && !pane.windowId.empty() && !pane.paneId.empty(),
                      "a pane names its tty, window and pane");
        // The session id is not in the check above, so it may be empty. A tty such as "/dev/pts/3
        // @1" fails here, because it has swallowed the field after it.
        for (const std::string* field : {&pane.tty, &pane.sessionId, &pane.windowId, &pane.paneId})
            fuzz::require(field->find_first_of(" \n") == std::string::npos,
                          "a field holds no separator");
    }
    for (const int32_t pid : tmux::parseClientPids(output))
        fuzz::require(pid > 1, "a client pid names a process other than init");
    return 0;
}
