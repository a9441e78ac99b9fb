// What the native socket scan reads of each process as text: its comm and cmdline (the input
// up to and including its first line feed is comm, the rest cmdline), the targets of its
// descriptor links ("socket:[INODE]") and the names of the /proc folder.
#include "base/UnicodeText.hpp"
#include "discovery/linux/ListenerCommand.hpp"
#include "discovery/linux/ProcessWalk.hpp"
#include "fuzz/FuzzInput.hpp"

using namespace tarnwick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = fuzz::asText(data, size);
    const size_t lineEnd = input.find('\n');
    const std::string_view comm =
        lineEnd == std::string_view::npos ? input : input.substr(0, lineEnd + 1);
    const std::string_view cmdline = input.substr(comm.size());
    fuzz::require(text::isValidUtf8(listenerCommand(comm, cmdline)),
                  "a listener's command is valid UTF-8");
    listenerCommandNeedsArguments(comm);

    socketInode(input.data(), input.size());
    // Directory entry names end at their first NUL.
    const std::string name(input.substr(0, input.find('\0')));
    fuzz::require(parsePid(name.c_str()) >= 0, "a pid is never negative");
    return 0;
}
