#pragma once

#include "discovery/PortProcess.hpp"
#include "state/KeyEvent.hpp"

#include <QObject>

#include <optional>
#include <string>
#include <vector>

namespace tarnwick {

// The rows the panel shows, the search over them, the selection, the confirmations the
// panel asks for, and the keyboard's navigation. Each assignment emits its signal, also when
// the value is unchanged. The keys that act on the selected row ask for their action through
// a signal, which the view model hands to the actions.
class Navigation : public QObject {
    Q_OBJECT

public:
    explicit Navigation(QObject* parent = nullptr) : QObject(parent) {}

    const std::vector<PortProcess>& processes() const { return processes_; }
    void setProcesses(std::vector<PortProcess> value);
    bool keyboardNavigationActive() const { return keyboardNavigationActive_; }
    void setKeyboardNavigationActive(bool value);
    const std::optional<std::string>& selectedProcessID() const { return selectedProcessID_; }
    void setSelectedProcessID(std::optional<std::string> value);
    const std::optional<std::string>& pendingKillID() const { return pendingKillID_; }
    void setPendingKillID(std::optional<std::string> value);
    bool isConfirmingKillAll() const { return isConfirmingKillAll_; }
    void setIsConfirmingKillAll(bool value);
    const std::string& searchText() const { return searchText_; }
    void setSearchText(std::string value);
    bool isSearchFieldFocused() const { return isSearchFieldFocused_; }
    void setIsSearchFieldFocused(bool value);
    bool isMenuOpen() const { return isMenuOpen_; }
    void setIsMenuOpen(bool value);

    // The rows the search leaves, computed once per change of the rows or the search text.
    const std::vector<PortProcess>& visibleProcesses() const { return visibleProcesses_; }
    std::optional<PortProcess> selectedProcess() const;
    void beginKeyboardNavigation();
    void resetTransientState();
    void syncSelection(bool resetToFirst);
    void moveSelection(int delta);
    bool handleKeyDown(const KeyEvent& event);
    void openSelection();
    void showTerminalForSelection();
    void killSelection();

signals:
    void processesChanged();
    void keyboardNavigationActiveChanged();
    void selectedProcessIDChanged();
    void pendingKillIDChanged();
    void isConfirmingKillAllChanged();
    void searchTextChanged();
    void isSearchFieldFocusedChanged();
    void isMenuOpenChanged();
    // Escape with nothing left to cancel.
    void closePopoverRequested();
    // What the keys ask of the selected row.
    void openInBrowserRequested(int64_t port);
    void showTerminalRequested(const tarnwick::PortProcess& row);
    void killRequested(const tarnwick::PortProcess& row);

private:
    void updateVisibleProcesses();

    std::vector<PortProcess> processes_;
    std::vector<PortProcess> visibleProcesses_;
    bool keyboardNavigationActive_ = false;
    std::optional<std::string> selectedProcessID_;
    std::optional<std::string> pendingKillID_;
    bool isConfirmingKillAll_ = false;
    std::string searchText_;
    bool isSearchFieldFocused_ = false;
    bool isMenuOpen_ = false;
};

} // namespace tarnwick
