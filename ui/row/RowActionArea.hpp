#pragma once

#include "discovery/TerminalKind.hpp"

#include <QWidget>

#include <cstdint>

namespace tarnwick::ui {

class TextButton;
class HoverButton;
struct Palette;

// The right-hand part of a row: nothing, the open, terminal and kill buttons, or the kill
// confirmation. Each group is made the first time it shows.
class RowActionArea : public QWidget {
    Q_OBJECT

public:
    enum class Mode { none, actions, confirmation };

    explicit RowActionArea(QWidget* parent = nullptr);

    // None hides the area, so it takes no room.
    void setMode(Mode mode);
    Mode mode() const { return mode_; }
    // What the buttons' hints name: the port, and where the terminal button leads (the
    // folder a new terminal opens in, when the host is not known).
    void setTarget(int64_t port, TerminalKind kind, const QString& folder);
    void applyColours(const Palette& colours);

signals:
    void openRequested();
    void terminalRequested();
    void killRequested();
    void killConfirmed(bool force);
    void killCancelled();

private:
    void ensureActions();
    void ensureConfirmation();
    void applyHints();

    Mode mode_ = Mode::none;
    int64_t port_ = 0;
    TerminalKind kind_ = TerminalKind::unknown;
    QString folder_;
    QWidget* actions_ = nullptr;      // open, terminal, kill
    QWidget* confirmation_ = nullptr; // Kill, Force, cancel
    HoverButton* openButton_ = nullptr;
    HoverButton* terminalButton_ = nullptr;
    HoverButton* killButton_ = nullptr;
    TextButton* confirmKillButton_ = nullptr;
    HoverButton* cancelKillButton_ = nullptr;
};

} // namespace tarnwick::ui
