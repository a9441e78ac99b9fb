#pragma once

#include <optional>
#include <string>
#include <vector>

// The known watchers and launchers, which start a development server and start it again, and
// the shells a search for them stops at.
namespace tarnwick {

// The watcher or launcher a command line runs, as shown ("nodemon", "cargo watch", "npm run
// dev"); nothing for any other. `arguments` is argv, argv[0] first.
std::optional<std::string> watcherName(const std::vector<std::string>& arguments);

// Whether a process named `name` is the user's own shell: a shell given no script or command,
// such as "bash" or "zsh -l". A shell whose arguments cannot be read counts as one.
bool isSessionShell(const std::string& name,
                    const std::optional<std::vector<std::string>>& arguments);

} // namespace tarnwick
