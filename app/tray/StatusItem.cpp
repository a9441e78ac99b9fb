/*
 * Gives the tray icon interface its out-of-line virtual destructor.
 */
#include "app/tray/StatusItem.hpp"

namespace tarnwick::tray {

StatusItem::~StatusItem() = default;

} // namespace tarnwick::tray
