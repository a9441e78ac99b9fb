#pragma once

#include <string>

namespace tarnwick {

// Opens an address with the user's default handler. True when the handler was started; whether
// a browser then shows the page is not known.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual bool open(const std::string& url) = 0;
};

// Opens nothing: the stand-in where no opener was given.
class NoUrlOpener final : public UrlOpener {
public:
    bool open(const std::string&) override { return false; }
};

} // namespace tarnwick
