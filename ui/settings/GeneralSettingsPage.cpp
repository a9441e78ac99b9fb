/*
 * Shows six on/off settings as checkboxes, with the program's version below, and keeps the boxes
 * and the Settings object in step. A toggled box runs save, which writes to Settings; a change
 * signal from Settings, whoever caused it, runs load, which shows the stored values again.
 * Settings holds the real values and the page keeps only a reference, so that object must outlive
 * the page. Because save compares before it writes, a box that already agrees with its setting
 * causes no write.
 */
#include "ui/settings/GeneralSettingsPage.hpp"

#include "state/Settings.hpp"
#include "ui/settings/SettingsSection.hpp"
#include "ui/settings/SettingsToggle.hpp"
#include "ui/settings/VersionLabel.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tarnwick::ui {

// The controls are made in the initialiser list without parents, and are placed in sections and
// layouts in the body. A new setting needs a toggle here, a row, an entry in both connect loops,
// and a line each in load and save.
GeneralSettingsPage::GeneralSettingsPage(Settings& settings, QWidget* parent)
    : SettingsPage(parent), settings_(settings),
      launchAtLogin_(
          settingsToggle(QStringLiteral("launchAtLoginToggle"), QStringLiteral("Launch at login"))),
      showAll_(settingsToggle(QStringLiteral("showAllToggle"),
                              QStringLiteral("Show all listening ports"))),
      closeAfterAction_(settingsToggle(QStringLiteral("closeAfterActionToggle"),
                                       QStringLiteral("Close menu after opening"))),
      stopWatcher_(settingsToggle(QStringLiteral("stopWatcherToggle"),
                                  QStringLiteral("Also stop the watcher"))),
      notifyStops_(settingsToggle(QStringLiteral("notifyStopsToggle"),
                                  QStringLiteral("Notify when a server stops"))),
      notifyStarts_(settingsToggle(QStringLiteral("notifyStartsToggle"),
                                   QStringLiteral("Notify when a server starts"))),
      version_(new QLabel) {
    setObjectName(QStringLiteral("generalSettingsPage"));

    auto* general =
        new SettingsSection(QStringLiteral("generalSection"), QStringLiteral("General"));
    general->addRow(launchAtLogin_);
    general->addRow(showAll_);
    // Each caption is added straight after the toggle it explains, so a new row belongs after the
    // pair, not between.
    general->addRow(captionLabel(QStringLiteral("showAllCaption"),
                                 QStringLiteral("When off, only development servers are shown.")));
    general->addRow(closeAfterAction_);
    general->addRow(captionLabel(
        QStringLiteral("closeAfterActionCaption"),
        QStringLiteral(
            "Dismiss the menu when you open a server or terminal. Turn off to keep it open.")));
    general->addRow(stopWatcher_);
    general->addRow(captionLabel(
        QStringLiteral("stopWatcherCaption"),
        QStringLiteral("A kill first stops the watcher that restarts the server, such as "
                       "nodemon, so that the server does not come back.")));
    general->addRow(notifyStops_);
    general->addRow(notifyStarts_);

    auto* about = new SettingsSection(QStringLiteral("aboutSection"), QStringLiteral("About"));
    auto* versionRow = new QHBoxLayout;
    auto* versionTitle = new QLabel(QStringLiteral("Version"));
    versionTitle->setObjectName(QStringLiteral("versionTitle"));
    versionTitle->setAccessibleName(versionTitle->text());
    version_->setObjectName(QStringLiteral("versionValue"));
    // Lets the user select the version and copy it.
    version_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    versionRow->addWidget(versionTitle);
    versionRow->addStretch();
    versionRow->addWidget(version_);
    about->addRow(versionRow);

    // The rows outgrow the window's fixed height: they scroll rather than squeeze their
    // captions into each other.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("generalContent"));
    auto* layout = new QVBoxLayout(content);
    // The page's outer layout already brings margins; more here would indent the sections twice.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(general);
    layout->addWidget(about);
    // Takes up spare height, so the sections stay at the top when they are shorter than the
    // window.
    layout->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("generalScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width. With the horizontal bar off, anything wider could
    // not be scrolled to.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hands the content over to the scroll area, which owns it from here on. Its layout is already
    // in place, as QScrollArea expects.
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    // Has to come after setWidget, which turns background filling on for the widget it takes. With
    // both fills off, the page's own background shows through.
    content->setAutoFillBackground(false);
    auto* page = new QVBoxLayout(this);
    page->addWidget(scroll);

    // All the boxes share one slot: the new state that toggled carries is dropped, and save reads
    // the boxes itself.
    for (QCheckBox* toggle :
         {launchAtLogin_, showAll_, closeAfterAction_, stopWatcher_, notifyStops_, notifyStarts_})
        connect(toggle, &QCheckBox::toggled, this, &GeneralSettingsPage::save);
    // The list works only while these signals have the same signature, since its element type is
    // deduced from all of them. One with other parameters needs its own connect.
    for (const auto changed :
         {&Settings::launchAtLoginChanged, &Settings::showAllChanged,
          &Settings::closePopoverAfterActionChanged, &Settings::stopWatcherOnKillChanged,
          &Settings::notifyWhenServerStopsChanged, &Settings::notifyWhenServerStartsChanged})
        connect(&settings_, changed, this, &GeneralSettingsPage::load);
    // Gives the boxes their first values; until here they are all unticked, whatever is stored.
    load();
}

// Refreshes every box whichever setting changed, so it can serve all the change signals and also
// be called at any time.
void GeneralSettingsPage::load() {
    showValue(*launchAtLogin_, settings_.launchAtLogin());
    showValue(*showAll_, settings_.showAll());
    showValue(*closeAfterAction_, settings_.closePopoverAfterAction());
    showValue(*stopWatcher_, settings_.stopWatcherOnKill());
    showValue(*notifyStops_, settings_.notifyWhenServerStops());
    showValue(*notifyStarts_, settings_.notifyWhenServerStarts());
    // The version does not come from Settings; it is filled in here so that one call completes the
    // whole page.
    const QString version = QString::fromStdString(programVersionLabel());
    version_->setText(version);
    version_->setAccessibleName(version);
}

// Only what differs is written: each setter has effects of its own (the login item, a rescan).
void GeneralSettingsPage::save() {
    // The tests are independent, with no else between them, so one call writes every box that
    // differs. With "Show all" just ticked and false stored, true != false calls setShowAll(true),
    // while boxes that match their settings are passed over.
    if (launchAtLogin_->isChecked() != settings_.launchAtLogin())
        settings_.setLaunchAtLogin(launchAtLogin_->isChecked());
    if (showAll_->isChecked() != settings_.showAll()) settings_.setShowAll(showAll_->isChecked());
    if (closeAfterAction_->isChecked() != settings_.closePopoverAfterAction())
        settings_.setClosePopoverAfterAction(closeAfterAction_->isChecked());
    if (stopWatcher_->isChecked() != settings_.stopWatcherOnKill())
        settings_.setStopWatcherOnKill(stopWatcher_->isChecked());
    if (notifyStops_->isChecked() != settings_.notifyWhenServerStops())
        settings_.setNotifyWhenServerStops(notifyStops_->isChecked());
    if (notifyStarts_->isChecked() != settings_.notifyWhenServerStarts())
        settings_.setNotifyWhenServerStarts(notifyStarts_->isChecked());
}

} // namespace tarnwick::ui
