/*
 * Returns the version and build texts fixed by compile-time macros.
 */
#include "base/Version.hpp"

namespace tarnwick {

const char* versionText() {
    return TARNWICK_VERSION;
}

const char* buildIdentifier() {
    return TARNWICK_BUILD_ID;
}

} // namespace tarnwick
