// The preferences file as Preferences reads it at construction, and every typed reading.
#include "fuzz/FuzzInput.hpp"
#include "state/Preferences.hpp"

#include <cmath>

using namespace tarnwick;

namespace {

const fuzz::InputTree& tree() {
    static const fuzz::InputTree tree({"tarnwick"}, {"tarnwick/preferences.json"});
    return tree;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tree().write(fuzz::asText(data, size));
    // Reading only: nothing is assigned, so nothing is written back.
    const Preferences preferences(tree().path("tarnwick/preferences.json"));
    preferences.showAll();
    preferences.closePopoverAfterAction();
    preferences.hotKeyEnabled();
    const double interval = preferences.metricsInterval();
    fuzz::require(interval > 0 && std::isfinite(interval), "a usable live interval");
    fuzz::require(preferences.hotKeyConfig().modifiers != 0, "a shortcut has a modifier");
    return 0;
}
