// Rewrites one preference of a file, metricsInterval, alternating between two values, one whole
// write after another until it is killed, so a test can stop it at any moment of a write. It
// prints "writing" once its first write is on disk.
//
//   tarnwick_test_prefs_writer FILE VALUE VALUE
#include "state/Preferences.hpp"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const double values[] = {std::atof(argv[2]), std::atof(argv[3])};
    tarnwick::Preferences preferences(argv[1]);
    for (unsigned i = 0;; ++i) {
        preferences.setMetricsInterval(values[i % 2]);
        preferences.flush();
        if (i == 0) {
            std::puts("writing");
            std::fflush(stdout);
        }
    }
}
