/*
 * Restores a process name that the kernel cut short, using argv[0] as the source of the missing
 * tail.
 */
#include "discovery/linux/ListenerCommand.hpp"

#include "base/UnicodeText.hpp"

namespace tarnwick {
namespace {

// TASK_COMM_LEN less its terminating NUL.
constexpr size_t commLength = 15;

} // namespace

std::string listenerCommand(std::string_view comm, std::string_view cmdline) {
    if (!comm.empty() && comm.back() == '\n') comm.remove_suffix(1);
    if (comm.size() == commLength) {
        std::string_view argv0 = cmdline.substr(0, cmdline.find('\0'));
        size_t slash = argv0.rfind('/');
        std::string_view last = slash == std::string_view::npos ? argv0 : argv0.substr(slash + 1);
        // With comm "gnome-terminal-" and argv[0] "/usr/libexec/gnome-terminal-server", the longer
        // name wins. A name of exactly 15 bytes fails the length test and a renamed process the
        // prefix test, so both keep comm.
        if (last.size() > comm.size() && last.substr(0, comm.size()) == comm)
            return text::sanitizeUtf8(last);
    }
    return text::sanitizeUtf8(comm);
}

bool listenerCommandNeedsArguments(std::string_view comm) {
    return comm.size() == commLength;
}

} // namespace tarnwick
