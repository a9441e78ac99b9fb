// The tray's start as a user meets it: from the exec of `tarnwick` to its icon embedded in the
// tray host (tint2 reparents the icon's window into its own), on the benchmarks' desktop.
// Starts and stops the tray --runs times (default 9) and prints the median and the slowest.
//
//   tray_start_bench PATH-TO-tarnwick [--runs N]
#include "BenchDesktop.hpp"
#include "Measure.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <xcb/xcb.h>

namespace {

using tarnwick::bench::Desktop;

// WM_CLASS holds two strings, each ended by a null, so the text is built from the reply's length
// and the nulls become spaces: "a\0b\0" reads "a b ". A window that is gone or has no such
// property gives an empty string, which matches no search.
std::string windowClass(xcb_connection_t* x, xcb_window_t window) {
    const auto cookie = xcb_get_property(x, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
    xcb_get_property_reply_t* reply = xcb_get_property_reply(x, cookie, nullptr);
    if (!reply) return {};
    std::string text(static_cast<const char*>(xcb_get_property_value(reply)),
                     static_cast<size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    std::replace(text.begin(), text.end(), '\0', ' ');
    return text;
}

// Whether `window` or one of its ancestors is tint2's.
bool insideTint2(xcb_connection_t* x, xcb_window_t window, xcb_window_t root) {
    // The climb starts at `window` itself and asks the server for one parent at a time, so each
    // level costs two round trips. The root's own class is not tested, and 16 levels bound the
    // walk. A window destroyed on the way has no tree reply and counts as outside.
    for (int depth = 0; window != root && window != XCB_NONE && depth < 16; ++depth) {
        if (windowClass(x, window).find("tint2") != std::string::npos) return true;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(x, xcb_query_tree(x, window), nullptr);
        if (!tree) return false;
        window = tree->parent;
        std::free(tree);
    }
    return false;
}

// Milliseconds from the start of `tarnwick` to its icon in tint2; nothing within 20 s.
std::optional<double> timeOneStart(Desktop& desktop, xcb_connection_t* x, xcb_window_t root,
                                   const std::string& tarnwick, pid_t& tray) {
    // Events left from the previous start are dropped first: an old reparent still in the queue
    // would otherwise be examined as if it belonged to this start.
    while (xcb_generic_event_t* stale = xcb_poll_for_event(x))
        std::free(stale);
    const auto start = std::chrono::steady_clock::now();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // `tray` is set before any return, and nothing here stops the process: the caller does,
    // whether the icon arrived or the time ran out.
    tray = desktop.launch({tarnwick}, actions);
    posix_spawn_file_actions_destroy(&actions);
    if (tray <= 0) return std::nullopt;
    const int fd = xcb_get_file_descriptor(x);
    const auto end = start + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        pollfd ready{fd, POLLIN, 0};
        // Sleeps until the X socket has data, but at most 50 ms, so the deadline and the
        // connection are checked even when no event comes.
        poll(&ready, 1, 50);
        // Emptied to the last event before the next poll: the property and tree requests below
        // also read the socket, and events they leave in xcb's queue would not make the descriptor
        // readable again.
        while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
            // The top bit only marks an event sent by another client, so it is masked off before
            // the type is compared.
            const bool reparented = (event->response_type & 0x7f) == XCB_REPARENT_NOTIFY;
            const auto* notify = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
            // The cheap tests come first, so only a reparent away from the root costs round trips.
            // The parent's ancestry matters because a window manager also reparents windows, into
            // its frames. `notify` points into `event`, hence the free comes after this.
            const bool embedded =
                reparented && notify->parent != root &&
                windowClass(x, notify->window).find("tarnwick") != std::string::npos &&
                insideTint2(x, notify->parent, root);
            std::free(event);
            if (embedded)
                return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                 start)
                    .count();
        }
        if (xcb_connection_has_error(x)) return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

// Exits with 2 for unusable arguments or absent programs, 1 when the folder, the desktop or one of
// the starts fails, and 0 otherwise.
int main(int argc, char** argv) {
    std::string tarnwick;
    int runs = 9;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (std::strncmp(argv[i], "--", 2) == 0 && i + 1 < argc)
            ++i; // the other benchmarks' options
        else
            tarnwick = argv[i];
    }
    // atoi turns a word into 0, so `--runs abc` ends here too.
    if (tarnwick.empty() || runs < 1 || access("/usr/bin/Xvfb", X_OK) != 0 ||
        access("/usr/bin/tint2", X_OK) != 0) {
        std::fprintf(stderr, "usage: tray_start_bench PATH-TO-tarnwick [--runs N]; needs Xvfb "
                             "and tint2\n");
        return 2;
    }
    tarnwick = std::filesystem::absolute(tarnwick).string();
    char folder[] = "/tmp/tarnwick-start-bench-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string home = folder;
    std::filesystem::create_directories(home + "/runtime");
    std::filesystem::permissions(home + "/runtime", std::filesystem::perms::owner_all);
    int status = 0;
    {
        // The inner block ends the desktop's life before its home folder is deleted below.
        Desktop desktop(home);
        xcb_connection_t* x = nullptr;
        if (desktop.startDesktop()) x = xcb_connect(desktop.display().c_str(), nullptr);
        // xcb_connect returns an object even when it fails, so the error is asked for separately;
        // a null `x` means that startDesktop failed.
        if (!x || xcb_connection_has_error(x)) {
            std::fprintf(stderr, "the desktop did not start\n");
            status = 1;
        } else {
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
            // Selected on the root, this mask reports a child of the root being moved to another
            // parent, which is how the icon's embedding is seen.
            const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
            xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
            // Requests are buffered: the selection has to leave before the first tray starts, or
            // its reparent could go unreported.
            xcb_flush(x);
            std::vector<double> times;
            for (int run = 0; run < runs; ++run) {
                pid_t tray = -1;
                const auto time = timeOneStart(desktop, x, root, tarnwick, tray);
                // Stopped before the result is looked at, so a start that timed out leaves no tray
                // behind and the next one begins without it.
                if (tray > 0) Desktop::stop(tray);
                if (!time) {
                    std::fprintf(stderr, "the icon did not reach the tray host\n");
                    status = 1;
                    break;
                }
                times.push_back(*time);
            }
            // After a failed start, the times gathered before it are still printed, though the
            // status is 1.
            if (!times.empty()) {
                std::printf("tray start, exec of `tarnwick` to its icon in tint2, %zu starts\n\n",
                            times.size());
                std::printf("  %-44s %8.1f   goal <= 300\n", "median ms",
                            tarnwick::bench::median(times));
                std::printf("  %-44s %8.1f\n", "slowest ms",
                            *std::max_element(times.begin(), times.end()));
            }
            xcb_disconnect(x);
        }
    }
    std::filesystem::remove_all(home);
    return status;
}
