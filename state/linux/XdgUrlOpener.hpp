#pragma once

#include "state/UrlOpener.hpp"

namespace tarnwick {

// `xdg-open URL`, started detached; the desktop's handler (or $BROWSER) takes it from there.
class XdgUrlOpener final : public UrlOpener {
public:
    bool open(const std::string& url) override;
};

} // namespace tarnwick
