/*
 * Renders scanned rows either as an aligned text table or as a JSON array. The table is built in
 * two passes, since a column's width is known only after every cell has been formatted. The JSON
 * is appended to one string that is handed to the stream in blocks, so a long list is never held
 * whole. Both writers pass names and commands through text::displaySafe before they reach the
 * stream.
 */
#include "app/cli/RowOutput.hpp"

#include "app/cli/JsonText.hpp"
#include "base/UnicodeText.hpp"
#include "discovery/ListenAddress.hpp"
#include "ui/format/RowFormat.hpp"

#include <array>
#include <ctime>

namespace tarnwick::cli {

namespace {

// Whole seconds in UTC, which is what the literal `Z` promises: the epoch itself gives
// "1970-01-01T00:00:00Z". gmtime_r fills the local struct instead of the shared one that gmtime
// returns.
std::string isoDate(SystemTime time) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return buffer;
}

// The kind alone, or the kind, a space and the tty when one is known.
std::string terminalText(const TerminalInfo& terminal) {
    std::string out(rawValue(terminal.kind));
    if (terminal.tty) out += " " + *terminal.tty;
    return out;
}

// The hosts alone, since the port has its own column: "0.0.0.0,::".
std::string addressText(const PortProcess& row) {
    std::string text;
    for (const auto& address : row.addresses)
        text += (text.empty() ? "" : ",") + std::string(hostOfAddress(address));
    // A row without addresses still needs a visible cell, so it gets a dash.
    return text.empty() ? "\u2014" : text;
}

// Counts code points because bytes would overcount: the dash for a missing value is three bytes in
// UTF-8 but takes one column.
size_t displayWidth(const std::string& utf8) {
    return text::toCodePoints(utf8).size();
}

} // namespace

void printTable(const std::vector<PortProcess>& rows, std::ostream& out) {
    constexpr size_t kColumns = 10;
    using Line = std::array<std::string, kColumns>;
    // The titles are the first line of the table, so they take part in the width calculation like
    // any row.
    std::vector<Line> lines{{"PORT", "ADDRESS", "PID", "NAME", "CPU", "MEM", "UPTIME", "TERMINAL",
                             "DIRECTORY", "COMMAND"}};
    // Read once, so that all uptimes are measured against the same moment.
    const auto now = std::chrono::system_clock::now();
    for (const auto& row : rows)
        lines.push_back(
            {std::to_string(row.port), text::displaySafe(addressText(row)), std::to_string(row.pid),
             text::displaySafe(row.displayName), formatPercent(row.cpuPercent),
             formatBytes(row.memoryBytes), formatUptime(row.uptime(now)),
             text::displaySafe(terminalText(row.terminal)),
             row.cwd ? text::displaySafe(*row.cwd) : "\u2014", text::displaySafe(row.command)});
    std::array<size_t, kColumns> widths{};
    for (const auto& line : lines)
        for (size_t i = 0; i < kColumns; ++i)
            widths[i] = std::max(widths[i], displayWidth(line[i]));
    // Numbers align right, texts left; the last column is not padded.
    constexpr std::array<bool, kColumns> rightAligned{true, false, true,  false, true,
                                                      true, true,  false, false, false};
    for (const auto& line : lines) {
        std::string text;
        for (size_t i = 0; i < kColumns; ++i) {
            // Cannot underflow, as the width is the largest in its column. With 8080 and 65535
            // under PORT the width is 5, so 8080 gets one space, placed before it because the
            // column aligns right.
            const std::string padding(widths[i] - displayWidth(line[i]), ' ');
            if (i) text += "  ";
            if (rightAligned[i]) text += padding;
            text += line[i];
            // Padding the last column would only leave trailing spaces after each command.
            if (!rightAligned[i] && i + 1 < kColumns) text += padding;
        }
        out << text << '\n';
    }
}

void printJson(const std::vector<PortProcess>& rows, std::ostream& out) {
    // Written row by row in the record's own order. A consumer shows the decoded name and
    // command, so those hold no controls; `cwd` is exact, a path to use rather than to read,
    // but invalid bytes in it become U+FFFD so that the output stays UTF-8.
    std::string text;
    // The indent carries the separator too: the first key of an object passes a bare line break,
    // the later ones a comma before it. A field put in front of `pid` must take over its bare
    // form.
    auto key = [&](std::string_view indent, std::string_view name) {
        text += indent;
        appendJsonString(text, name);
        text += ": ";
    };
    // An absent value stays in the object as null, so each row has the same keys.
    auto optionalText = [&](const std::optional<std::string>& value) {
        if (value)
            appendJsonString(text, text::sanitizeUtf8(*value));
        else
            text += "null";
    };
    text += '[';
    for (size_t i = 0; i < rows.size(); ++i) {
        const PortProcess& row = rows[i];
        text += i ? ",\n  {" : "\n  {";
        key("\n    ", "pid");
        appendJsonNumber(text, int64_t{row.pid});
        key(",\n    ", "port");
        appendJsonNumber(text, row.port);
        key(",\n    ", "command");
        appendJsonString(text, text::displaySafe(row.command));
        key(",\n    ", "isDevelopmentProcess");
        text += row.isDevelopmentProcess ? "true" : "false";
        key(",\n    ", "displayName");
        appendJsonString(text, text::displaySafe(row.displayName));
        key(",\n    ", "cwd");
        optionalText(row.cwd);
        key(",\n    ", "terminal");
        text += '{';
        key("\n      ", "kind");
        appendJsonString(text, rawValue(row.terminal.kind));
        key(",\n      ", "tty");
        optionalText(row.terminal.tty);
        text += "\n    }";
        key(",\n    ", "startDate");
        // The date goes through the same helper as the other optional texts, which makes a missing
        // one null.
        optionalText(row.startDate ? std::optional(isoDate(*row.startDate)) : std::nullopt);
        key(",\n    ", "cpuPercent");
        appendJsonNumber(text, row.cpuPercent);
        key(",\n    ", "memoryBytes");
        appendJsonNumber(text, row.memoryBytes);
        key(",\n    ", "energyImpact");
        appendJsonNumber(text, row.energyImpact);
        key(",\n    ", "container");
        // Null when the row has no container, otherwise a nested object with its own deeper
        // indent.
        if (const auto& container = row.container) {
            text += '{';
            key("\n      ", "id");
            appendJsonString(text, text::displaySafe(container->id));
            key(",\n      ", "name");
            appendJsonString(text, text::displaySafe(container->name));
            key(",\n      ", "image");
            appendJsonString(text, text::displaySafe(container->image));
            key(",\n      ", "engine");
            appendJsonString(text, text::displaySafe(container->engine));
            text += "\n    }";
        } else {
            text += "null";
        }
        key(",\n    ", "watcher");
        if (const auto& watcher = row.watcher) {
            text += '{';
            key("\n      ", "pid");
            appendJsonNumber(text, int64_t{watcher->pid});
            key(",\n      ", "name");
            appendJsonString(text, text::displaySafe(watcher->name));
            text += "\n    }";
        } else {
            text += "null";
        }
        key(",\n    ", "addresses");
        text += '[';
        for (size_t a = 0; a < row.addresses.size(); ++a) {
            if (a) text += ", ";
            // Addresses go out as the row holds them, whereas the table cuts them down to hosts.
            appendJsonString(text, text::sanitizeUtf8(row.addresses[a]));
        }
        text += ']';
        key(",\n    ", "exposed");
        text += row.isExposed() ? "true" : "false";
        text += "\n  }";
        // Hands over the text once it reaches 65536 bytes. The check follows a finished row, so a
        // block may be larger than that but ends between rows, and the next row's comma starts the
        // next block.
        if (text.size() >= 1 << 16) {
            out << text;
            text.clear();
        }
    }
    // No rows give "[]" on one line; otherwise the closing bracket gets a line of its own.
    text += rows.empty() ? "]\n" : "\n]\n";
    out << text;
}

} // namespace tarnwick::cli
