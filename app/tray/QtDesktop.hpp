#pragma once

#include "app/tray/Desktop.hpp"

namespace tarnwick::tray {

class HostedStatusItem;

// The desktop through Qt: the icon in the tray the session has (StatusNotifier or XEmbed),
// QScreen, QCursor, and the X server's compositing manager selection.
class QtDesktop : public Desktop {
public:
    std::unique_ptr<StatusItem> makeStatusItem() override;
    bool isTrayAvailable() const override;
    bool isTrayExpected() const override;
    std::vector<Screen> screens() const override;
    Point pointer() const override;
    bool isCompositing() const override;
    void keepOutOfTaskbar(QWindow& window) override;
    std::unique_ptr<ClickMonitor> makeClickMonitor(std::function<void()> onClick) override;

private:
    HostedStatusItem* item_ = nullptr; // the delegate's, which outlives every question
};

} // namespace tarnwick::tray
