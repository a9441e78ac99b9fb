#pragma once

namespace tarnwick {

// The project's version and the build's identifier (the commit it was built from).
const char* versionText();
const char* buildIdentifier();

} // namespace tarnwick
