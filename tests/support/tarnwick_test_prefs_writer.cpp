// Rewrites a preferences file as fast as it can until it is killed, so a test can stop it
// at any moment of a write.
#include "state/Preferences.hpp"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    tarnwick::Preferences preferences(argv[1]);
    for (uint32_t i = 0;; ++i) {
        preferences.setShowAll(i % 2 == 0);
        preferences.setMetricsInterval(1.0 + i % 7);
        preferences.setHotKeyConfig({i % 128, 0x100 + (i % 2) * 0x800});
    }
}
