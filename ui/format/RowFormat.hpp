#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The wording of a row's figures; nothing else formats them.
namespace tarnwick {

enum class EnergyColour { green, orange, red };
struct EnergyLevel {
    std::string word;
    EnergyColour colour;
};

std::string formatBytes(uint64_t bytes);
std::string formatUptime(std::optional<double> seconds);
std::string formatPercent(double percent);
EnergyLevel energyLevel(double energyImpact);

} // namespace tarnwick
