#pragma once

#include "app/tray/Desktop.hpp"

namespace tarnwick::tray {

// The desktop through Qt: QSystemTrayIcon, QScreen, QCursor, and the X server's compositing
// manager selection.
class QtDesktop : public Desktop {
public:
    std::unique_ptr<StatusItem> makeStatusItem() override;
    bool isTrayAvailable() const override;
    std::vector<Screen> screens() const override;
    Point pointer() const override;
    bool isCompositing() const override;
    void keepOutOfTaskbar(QWindow& window) override;
    std::unique_ptr<ClickMonitor> makeClickMonitor(std::function<void()> onClick) override;
};

} // namespace tarnwick::tray
