#include "discovery/linux/ProcStat.hpp"

#include "base/Decimal.hpp"

#include <algorithm>
#include <array>
#include <type_traits>

namespace tarnwick {

std::optional<ProcStat> parseProcStat(std::string_view line) {
    const size_t open = line.find('(');
    const size_t closing = line.rfind(')');
    if (open == std::string_view::npos || closing == std::string_view::npos || closing < open)
        return std::nullopt;
    ProcStat stat;
    stat.name = line.substr(open + 1, closing - open - 1);
    std::string_view rest = line.substr(closing + 1);
    // Field 3 (the state) is the first after the name; the start time is field 22, the
    // resident size field 24.
    constexpr size_t kStart = 22;
    std::array<std::string_view, 25> field{};
    for (size_t index = 3; index < field.size(); ++index) {
        while (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
        if (rest.empty()) {
            if (index <= kStart) return std::nullopt;
            break;
        }
        const size_t end = std::min(rest.find_first_of(" \n"), rest.size());
        field[index] = rest.substr(0, end);
        rest.remove_prefix(end);
    }
    auto read = [](std::string_view text, auto& into) {
        const auto value = parseDecimal<std::remove_reference_t<decltype(into)>>(text);
        if (value) into = *value;
        return value.has_value();
    };
    if (!read(field[4], stat.parentPid) || !read(field[7], stat.ttyNr) ||
        !read(field[14], stat.utime) || !read(field[15], stat.stime) ||
        !read(field[kStart], stat.startTicks))
        return std::nullopt;
    // Fields that older readers did not need stay optional, so the same lines parse as before.
    if (field[3].size() == 1) stat.state = field[3].front();
    read(field[20], stat.threads);
    read(field[24], stat.rssPages);
    return stat;
}

} // namespace tarnwick
