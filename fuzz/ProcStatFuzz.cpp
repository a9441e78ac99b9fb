// One /proc/PID/stat line.
#include "discovery/linux/ProcStat.hpp"
#include "fuzz/FuzzInput.hpp"

using namespace tarnwick;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view line = fuzz::asText(data, size);
    if (const auto stat = parseProcStat(line)) {
        // Compares addresses, not characters: a name copied elsewhere fails even when its text
        // matches. An empty name at the very end of the line still passes.
        fuzz::require(stat->name.data() >= line.data() &&
                          stat->name.data() + stat->name.size() <= line.data() + line.size(),
                      "the name is a view into the line");
    }
    return 0;
}
