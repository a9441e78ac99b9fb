/*
 * Sends each message to syslog and standard error, through "%s" so that percent signs stay
 * literal.
 */
#include "base/SystemLog.hpp"

#include <cstdio>
#include <mutex>
#include <syslog.h>

namespace tarnwick {

void systemLog(const std::string& line) {
    static std::once_flag opened;
    std::call_once(opened, [] { openlog("tarnwick", LOG_PID, LOG_USER); });
    syslog(LOG_ERR, "%s", line.c_str());
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace tarnwick
