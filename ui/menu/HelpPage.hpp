#pragma once

#include <QString>

namespace tarnwick::ui {

// The file address of the shipped help page, with the query help=1: the page beside the
// running program (../share/tarnwick/help/index.html, installed or in the build tree) when it
// exists, else the system-wide one.
QString helpPageAddress();

} // namespace tarnwick::ui
