#pragma once

#include "discovery/ListeningPort.hpp"
#include "discovery/PortProcess.hpp"
#include "discovery/RunningContainer.hpp"

#include <vector>

namespace tarnwick {

// The scan's rows (ascending by port) with each published TCP port of a container as one row
// in place of the host processes that hold that port (docker-proxy, rootlessport, pasta...),
// which are forwarders and must not be signalled. A container's row keeps the pid of the
// first process of `ports` on its port, 0 when none can be seen, so its id stays unique and
// stable; a second container on a port already taken by that id gives no row. With `showAll`
// off only containers that are development servers give rows. The order stays by port, stable.
std::vector<PortProcess> mergeContainerRows(std::vector<PortProcess> rows,
                                            const std::vector<ListeningPort>& ports,
                                            const std::vector<ContainerSample>& containers,
                                            bool showAll);

} // namespace tarnwick
