#pragma once

#include "discovery/PortProcess.hpp"

#include <functional>

class QWidget;

namespace tarnwick::ui {

class PortRowView;

// Makes the widget of one row, owned by `parent`. The list calls it only for rows that come
// into view.
using RowFactory = std::function<PortRowView*(const PortProcess& process, QWidget* parent)>;

} // namespace tarnwick::ui
