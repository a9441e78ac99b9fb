/*
 * Turns a row's raw figures into short text, each function depending on its argument alone.
 */
#include "ui/format/RowFormat.hpp"

#include <cstdio>

namespace tarnwick {

namespace {
// Text beyond 63 characters is cut off, the last byte being the terminator.
template <typename... Args> std::string printf(const char* format, Args... args) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}
} // namespace

std::string formatBytes(uint64_t bytes) {
    // Binary units: 1610612736 bytes make 1536 MB, shown as "1.5 GB".
    const double mb = static_cast<double>(bytes) / 1048576.0;
    if (mb < 1024) return printf("%.0f MB", mb);
    return printf("%.1f GB", mb / 1024);
}

std::string formatUptime(std::optional<double> seconds) {
    if (!seconds) return "--";
    // Negative and NaN values become 0 before the cast, giving "0s".
    const auto s = static_cast<uint64_t>(*seconds > 0 ? *seconds : 0);
    // Shows the two largest units, cut and not rounded: 93780 gives "1d 2h".
    if (s >= 86400)
        return std::to_string(s / 86400) + "d " + std::to_string(s % 86400 / 3600) + "h";
    if (s >= 3600) return std::to_string(s / 3600) + "h " + std::to_string(s % 3600 / 60) + "m";
    if (s >= 60) return std::to_string(s / 60) + "m";
    return std::to_string(s) + "s";
}

std::string formatPercent(double percent) {
    return printf("%.0f%%", percent);
}

EnergyLevel energyLevel(double energyImpact) {
    // Upper limits are exclusive: 10 is Medium, 50 is High.
    if (energyImpact < 10) return {"Low", EnergyColour::green};
    if (energyImpact < 50) return {"Medium", EnergyColour::orange};
    return {"High", EnergyColour::red};
}

} // namespace tarnwick
