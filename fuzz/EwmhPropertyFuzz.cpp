// The X window properties Tarnwick decodes: the EWMH window list (_NET_CLIENT_LIST, its
// stacking order, each window's _NET_WM_PID, _NET_WM_NAME and WM_NAME) and the keyboard's
// _XKB_RULES_NAMES. The input is a run of property values, each a format byte, a length byte
// and that many bytes: the client list, the stacking order, then three for each window in
// turn; values past the input's end are absent. The whole input is also read as rules names.
#include "fuzz/FuzzInput.hpp"
#include "state/linux/XkbKeyLayout.hpp"
#include "terminal/linux/EwmhProperty.hpp"

#include <algorithm>

using namespace tarnwick;

namespace {

class PropertyReader {
public:
    explicit PropertyReader(std::string_view input) : rest_(input) {}

    ewmh::Property next() {
        if (rest_.size() < 2) return {};
        const auto format = static_cast<uint8_t>(rest_[0]);
        const size_t length = std::min<size_t>(static_cast<uint8_t>(rest_[1]), rest_.size() - 2);
        const ewmh::Property property{format, rest_.substr(2, length)};
        rest_.remove_prefix(2 + length);
        return property;
    }

private:
    std::string_view rest_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = fuzz::asText(data, size);
    PropertyReader reader(input);
    const ewmh::Property list = reader.next();
    const auto ids = ewmh::cardinals(list);
    fuzz::require(ids.size() == (list.format == 32 ? list.bytes.size() / 4 : 0),
                  "one window for each whole 32-bit item");
    const auto stacking = ewmh::cardinals(reader.next());
    for (const uint32_t id : ids) {
        const ewmh::WindowProperties properties{reader.next(), reader.next(), reader.next()};
        const ClientWindow window = ewmh::clientWindow(id, properties, stacking);
        fuzz::require(window.id == id, "the window keeps its id");
        fuzz::require(!window.pid || *window.pid > 0, "a pid is positive");
        fuzz::require(window.stackingRank < static_cast<int>(stacking.size()) &&
                          (window.stackingRank < 0 ||
                           stacking[static_cast<size_t>(window.stackingRank)] == id),
                      "the rank is the window's place in the stacking order");
    }

    const auto names = XkbKeyLayout::namesFromRulesProperty(input);
    fuzz::require(names.rules.size() + names.model.size() + names.layout.size() +
                          names.variant.size() + names.options.size() <=
                      input.size(),
                  "the rules names are pieces of the value");
    return 0;
}
