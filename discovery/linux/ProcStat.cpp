#include "discovery/linux/ProcStat.hpp"

#include <algorithm>
#include <array>
#include <charconv>

namespace tarnwick {

namespace {

template <typename T> bool parseWhole(std::string_view text, T& value) {
    if (text.empty()) return false;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && stop == text.data() + text.size();
}

} // namespace

std::optional<ProcStat> parseProcStat(std::string_view line) {
    const size_t open = line.find('(');
    const size_t closing = line.rfind(')');
    if (open == std::string_view::npos || closing == std::string_view::npos || closing < open)
        return std::nullopt;
    ProcStat stat;
    stat.name = line.substr(open + 1, closing - open - 1);
    std::string_view rest = line.substr(closing + 1);
    // Field 3 (the state) is the first after the name; the start time is field 22.
    std::array<std::string_view, 23> field{};
    for (size_t index = 3; index < field.size(); ++index) {
        while (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
        if (rest.empty()) return std::nullopt;
        const size_t end = std::min(rest.find_first_of(" \n"), rest.size());
        field[index] = rest.substr(0, end);
        rest.remove_prefix(end);
    }
    if (!parseWhole(field[4], stat.parentPid) || !parseWhole(field[7], stat.ttyNr) ||
        !parseWhole(field[14], stat.utime) || !parseWhole(field[15], stat.stime) ||
        !parseWhole(field[22], stat.startTicks))
        return std::nullopt;
    return stat;
}

} // namespace tarnwick
