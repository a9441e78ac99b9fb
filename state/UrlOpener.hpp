#pragma once

#include <string>

namespace tarnwick {

// Opens an address with the user's default handler; whether anything opened is not known.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void open(const std::string& url) = 0;
};

} // namespace tarnwick
