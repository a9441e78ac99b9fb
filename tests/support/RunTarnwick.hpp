#pragma once

#include "tests/support/TestProcess.hpp"

#include <string>
#include <vector>

namespace tarnwick::testing {

// The built command line, as a user runs it.
inline const std::string kTarnwick = TARNWICK_BINARY_DIR "/app/tarnwick";

// Runs `tarnwick ARGS` to its end.
inline Finished runTarnwick(const std::vector<std::string>& args,
                            const ProcessOptions& options = {}) {
    std::vector<std::string> argv = {kTarnwick};
    argv.insert(argv.end(), args.begin(), args.end());
    return runToEnd(argv, options);
}

} // namespace tarnwick::testing
