#pragma once

#include "discovery/ListeningPort.hpp"
#include "discovery/PortProcess.hpp"
#include "discovery/RunningContainer.hpp"

#include <vector>

namespace tarnwick {

// Puts into a scan's rows each published TCP port of a container as one row, in place of the
// host processes' rows on that port (docker-proxy, rootlessport, pasta...), which are
// forwarders and must not be signalled. The container's rows go at the end, for the caller's
// ordering by port. A container's row keeps the pid of the first process of `ports` on its
// port, 0 when none can be seen, so its id stays unique and stable; a second container on a
// port already taken by that id gives no row. With `showAll` off only containers that are
// development servers give rows.
void addContainerRows(std::vector<PortProcess>& rows, const std::vector<ListeningPort>& ports,
                      const std::vector<ContainerSample>& containers, bool showAll);

} // namespace tarnwick
