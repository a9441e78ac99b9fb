#include "ui/settings/GeneralSettingsPage.hpp"

#include "state/TarnwickViewModel.hpp"
#include "ui/settings/SettingsSection.hpp"
#include "ui/settings/SettingsToggle.hpp"
#include "ui/settings/VersionLabel.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tarnwick::ui {

GeneralSettingsPage::GeneralSettingsPage(TarnwickViewModel& viewModel, QWidget* parent)
    : SettingsPage(parent), viewModel_(viewModel),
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
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(general);
    layout->addWidget(about);
    layout->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("generalScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    auto* page = new QVBoxLayout(this);
    page->addWidget(scroll);

    for (QCheckBox* toggle :
         {launchAtLogin_, showAll_, closeAfterAction_, stopWatcher_, notifyStops_, notifyStarts_})
        connect(toggle, &QCheckBox::toggled, this, &GeneralSettingsPage::save);
    for (const auto changed :
         {&TarnwickViewModel::launchAtLoginChanged, &TarnwickViewModel::showAllChanged,
          &TarnwickViewModel::closePopoverAfterActionChanged,
          &TarnwickViewModel::stopWatcherOnKillChanged,
          &TarnwickViewModel::notifyWhenServerStopsChanged,
          &TarnwickViewModel::notifyWhenServerStartsChanged})
        connect(&viewModel_, changed, this, &GeneralSettingsPage::load);
    load();
}

void GeneralSettingsPage::load() {
    showValue(*launchAtLogin_, viewModel_.launchAtLogin());
    showValue(*showAll_, viewModel_.showAll());
    showValue(*closeAfterAction_, viewModel_.closePopoverAfterAction());
    showValue(*stopWatcher_, viewModel_.stopWatcherOnKill());
    showValue(*notifyStops_, viewModel_.notifyWhenServerStops());
    showValue(*notifyStarts_, viewModel_.notifyWhenServerStarts());
    const QString version = QString::fromStdString(programVersionLabel());
    version_->setText(version);
    version_->setAccessibleName(version);
}

// Only what differs is written: each setter has effects of its own (the login item, a rescan).
void GeneralSettingsPage::save() {
    if (launchAtLogin_->isChecked() != viewModel_.launchAtLogin())
        viewModel_.setLaunchAtLogin(launchAtLogin_->isChecked());
    if (showAll_->isChecked() != viewModel_.showAll()) viewModel_.setShowAll(showAll_->isChecked());
    if (closeAfterAction_->isChecked() != viewModel_.closePopoverAfterAction())
        viewModel_.setClosePopoverAfterAction(closeAfterAction_->isChecked());
    if (stopWatcher_->isChecked() != viewModel_.stopWatcherOnKill())
        viewModel_.setStopWatcherOnKill(stopWatcher_->isChecked());
    if (notifyStops_->isChecked() != viewModel_.notifyWhenServerStops())
        viewModel_.setNotifyWhenServerStops(notifyStops_->isChecked());
    if (notifyStarts_->isChecked() != viewModel_.notifyWhenServerStarts())
        viewModel_.setNotifyWhenServerStarts(notifyStarts_->isChecked());
}

} // namespace tarnwick::ui
