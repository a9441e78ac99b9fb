/*
 * Lets the user pick the live update interval in whole seconds with a slider, and shows the stored
 * value as text beside it. Moving the slider runs save, which writes to Settings; the change
 * signal from there runs load, which updates both text and slider. The text is set only in load,
 * so it shows what Settings holds rather than where the slider stands.
 */
#include "ui/settings/RefreshSettingsPage.hpp"

#include "state/Settings.hpp"
#include "ui/settings/SettingsSection.hpp"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace tarnwick::ui {

// Rounds to whole seconds for display: 2.0 and 2.4 both give "2s". The buffer size bounds the
// output, so a huge value is cut short rather than overrunning.
std::string intervalLabel(double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0fs", seconds);
    return text;
}

RefreshSettingsPage::RefreshSettingsPage(Settings& settings, QWidget* parent)
    : SettingsPage(parent), settings_(settings),
      value_(captionLabel(QStringLiteral("intervalValue"), QString())),
      slider_(new QSlider(Qt::Horizontal)) {
    setObjectName(QStringLiteral("refreshSettingsPage"));

    auto* intervalRow = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Live update interval"));
    title->setObjectName(QStringLiteral("intervalTitle"));
    title->setAccessibleName(title->text());
    // Digits of one width at the body size, so the label does not shift as the value changes.
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPointSizeF(title->font().pointSizeF());
    value_->setFont(digits);
    value_->setWordWrap(false);
    intervalRow->addWidget(title);
    intervalRow->addStretch();
    intervalRow->addWidget(value_);

    slider_->setObjectName(QStringLiteral("intervalSlider"));
    slider_->setAccessibleName(title->text());
    // Set before load, as the slider clamps each value to the range it has at that moment.
    slider_->setRange(minimumSeconds, maximumSeconds);
    slider_->setSingleStep(1);
    // The default page step is 10; with 1, Page Up and clicks in the groove also move by a single
    // second.
    slider_->setPageStep(1);
    slider_->setTickPosition(QSlider::TicksBelow);
    slider_->setTickInterval(1);

    auto* refresh =
        new SettingsSection(QStringLiteral("refreshSection"), QStringLiteral("Refresh"));
    refresh->addRow(intervalRow);
    refresh->addRow(slider_);
    refresh->addRow(captionLabel(
        QStringLiteral("intervalCaption"),
        QStringLiteral("How often CPU, memory, and energy update while the menu is open.")));

    auto* energy = new SettingsSection(QStringLiteral("energySection"), QString());
    energy->addRow(captionLabel(
        QStringLiteral("energyCaption"),
        QStringLiteral("Energy is an estimate from each process's CPU time and wakeups (its "
                       "voluntary context switches), read from /proc. Linux does not expose true "
                       "per-process battery drain.")));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(refresh);
    layout->addWidget(energy);
    layout->addStretch();

    // Connected only after the range is set: setRange can lift the slider from its initial 0 to
    // the minimum, and save would then overwrite the stored interval.
    connect(slider_, &QSlider::valueChanged, this, &RefreshSettingsPage::save);
    connect(&settings_, &Settings::metricsIntervalChanged, this, &RefreshSettingsPage::load);
    load();
}

void RefreshSettingsPage::load() {
    const double seconds = settings_.metricsInterval();
    const QString text = QString::fromStdString(intervalLabel(seconds));
    value_->setText(text);
    value_->setAccessibleName(text);
    // Without the blocker, setValue would run save and write the rounded number back: a stored 2.4
    // puts the slider at 2, and merely showing it would change the setting to 2. Signals resume
    // when the function returns.
    const QSignalBlocker blocker(slider_);
    slider_->setValue(int(std::lround(seconds)));
}

// Each step restarts the live timer, so only a moved slider writes.
void RefreshSettingsPage::save() {
    // Compared as doubles, so a slider at 3 matches a stored 3.0 and nothing is written.
    if (double(slider_->value()) != settings_.metricsInterval())
        settings_.setMetricsInterval(slider_->value());
}

} // namespace tarnwick::ui
