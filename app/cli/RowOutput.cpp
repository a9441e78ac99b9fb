#include "app/cli/RowOutput.hpp"

#include "base/UnicodeText.hpp"
#include "ui/format/RowFormat.hpp"

#include <array>
#include <ctime>
#include <nlohmann/json.hpp>

namespace tarnwick::cli {

namespace {

std::string isoDate(SystemTime time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buffer;
}

std::string terminalText(const TerminalInfo& terminal) {
    std::string out(rawValue(terminal.kind));
    if (terminal.tty) out += " " + *terminal.tty;
    return out;
}

size_t displayWidth(const std::string& utf8) {
    return text::toCodePoints(utf8).size();
}

} // namespace

void printTable(const std::vector<PortProcess>& rows, std::ostream& out) {
    constexpr size_t kColumns = 9;
    using Line = std::array<std::string, kColumns>;
    std::vector<Line> lines{
        {"PORT", "PID", "NAME", "CPU", "MEM", "UPTIME", "TERMINAL", "DIRECTORY", "COMMAND"}};
    const auto now = std::chrono::system_clock::now();
    for (const auto& row : rows)
        lines.push_back(
            {std::to_string(row.port), std::to_string(row.pid), text::displaySafe(row.displayName),
             formatPercent(row.cpuPercent), formatBytes(row.memoryBytes),
             formatUptime(row.uptime(now)), text::displaySafe(terminalText(row.terminal)),
             row.cwd ? text::displaySafe(*row.cwd) : "\u2014", text::displaySafe(row.command)});
    std::array<size_t, kColumns> widths{};
    for (const auto& line : lines)
        for (size_t i = 0; i < kColumns; ++i)
            widths[i] = std::max(widths[i], displayWidth(line[i]));
    // Numbers align right, texts left; the last column is not padded.
    constexpr std::array<bool, kColumns> rightAligned{true, true,  false, true, true,
                                                      true, false, false, false};
    for (const auto& line : lines) {
        std::string text;
        for (size_t i = 0; i < kColumns; ++i) {
            const std::string padding(widths[i] - displayWidth(line[i]), ' ');
            if (i) text += "  ";
            if (rightAligned[i]) text += padding;
            text += line[i];
            if (!rightAligned[i] && i + 1 < kColumns) text += padding;
        }
        out << text << '\n';
    }
}

void printJson(const std::vector<PortProcess>& rows, std::ostream& out) {
    auto optionalText = [](const std::optional<std::string>& s) -> nlohmann::ordered_json {
        return s ? nlohmann::ordered_json(*s) : nlohmann::ordered_json(nullptr);
    };
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const auto& row : rows)
        array.push_back({
            {"pid", row.pid},
            {"port", row.port},
            {"command", text::displaySafe(row.command)},
            {"isDevelopmentProcess", row.isDevelopmentProcess},
            {"displayName", text::displaySafe(row.displayName)},
            {"cwd", optionalText(row.cwd)}, // exact: a path to use, not to read
            {"terminal",
             {{"kind", rawValue(row.terminal.kind)}, {"tty", optionalText(row.terminal.tty)}}},
            {"startDate", row.startDate ? nlohmann::ordered_json(isoDate(*row.startDate))
                                        : nlohmann::ordered_json(nullptr)},
            {"cpuPercent", row.cpuPercent},
            {"memoryBytes", row.memoryBytes},
            {"energyImpact", row.energyImpact},
        });
    // Fields in the record's own order. A consumer shows the decoded name and command, so those
    // hold no controls; invalid bytes in a path become U+FFFD instead of failing the output.
    out << array.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
}

} // namespace tarnwick::cli
