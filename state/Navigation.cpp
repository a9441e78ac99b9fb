/*
 * Keeps the panel's state and turns key presses into changes of that state or into request
 * signals. The rows and the search text together produce visibleProcesses_, and selection,
 * movement and the key actions work on that list, not on the full one. The selection and the
 * pending kill are held as row ids, so they outlast a new set of rows. setSearchText() brings the
 * selection back in line itself; setProcesses() does not, and until syncSelection() runs,
 * selectedProcess() returns nothing for a row that is no longer visible.
 */
#include "state/Navigation.hpp"

#include "base/UnicodeText.hpp"
#include "state/ProcessSearch.hpp"

#include <QMetaObject>

#include <algorithm>

namespace tarnwick {

void Navigation::setProcesses(std::vector<PortProcess> value) {
    processes_ = std::move(value);
    // Recomputed before the signal, so that slots already see the list that matches the new rows.
    updateVisibleProcesses();
    emit processesChanged();
}

void Navigation::setKeyboardNavigationActive(bool value) {
    keyboardNavigationActive_ = value;
    emit keyboardNavigationActiveChanged();
}

void Navigation::setSelectedProcessID(std::optional<std::string> value) {
    selectedProcessID_ = std::move(value);
    emit selectedProcessIDChanged();
}

void Navigation::setPendingKillID(std::optional<std::string> value) {
    pendingKillID_ = std::move(value);
    emit pendingKillIDChanged();
}

void Navigation::setIsConfirmingKillAll(bool value) {
    isConfirmingKillAll_ = value;
    emit isConfirmingKillAllChanged();
}

void Navigation::setSearchText(std::string value) {
    searchText_ = std::move(value);
    updateVisibleProcesses();
    emit searchTextChanged();
    setIsConfirmingKillAll(false);
    syncSelection(false);
}

void Navigation::setIsSearchFieldFocused(bool value) {
    isSearchFieldFocused_ = value;
    emit isSearchFieldFocusedChanged();
}

void Navigation::setIsMenuOpen(bool value) {
    isMenuOpen_ = value;
    emit isMenuOpenChanged();
}

void Navigation::updateVisibleProcesses() {
    // The qualified name is needed: inside the class, the accessor of the same name hides the free
    // function.
    visibleProcesses_ = tarnwick::visibleProcesses(processes_, searchTerms(searchText_));
}

std::optional<PortProcess> Navigation::selectedProcess() const {
    if (!selectedProcessID_) return std::nullopt;
    for (const auto& row : visibleProcesses_)
        if (row.id() == *selectedProcessID_) return row;
    return std::nullopt;
}

void Navigation::beginKeyboardNavigation() {
    setKeyboardNavigationActive(true);
    setPendingKillID(std::nullopt);
    setIsConfirmingKillAll(false);
    syncSelection(true);
}

void Navigation::resetTransientState() {
    // Must come first: setSearchText() below calls syncSelection(), which does nothing once
    // navigation is off, so clearing the search does not select a row.
    setKeyboardNavigationActive(false);
    setPendingKillID(std::nullopt);
    setIsConfirmingKillAll(false);
    setSearchText("");
    setIsSearchFieldFocused(false);
}

// Drops a pending kill whose row is no longer visible. A selection that is still visible stays
// unless `resetToFirst` is set; otherwise the first row is taken, or none from an empty list.
void Navigation::syncSelection(bool resetToFirst) {
    if (!keyboardNavigationActive_) return;
    std::vector<std::string> ids;
    for (const auto& row : visibleProcesses_)
        ids.push_back(row.id());
    auto visible = [&](const std::string& id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    if (pendingKillID_ && !visible(*pendingKillID_)) setPendingKillID(std::nullopt);
    if (selectedProcessID_ && visible(*selectedProcessID_) && !resetToFirst) return;
    setSelectedProcessID(ids.empty() ? std::nullopt : std::optional(ids.front()));
}

void Navigation::moveSelection(int delta) {
    // A copy: the selection setters below may publish and change the list.
    const auto visible = visibleProcesses_;
    if (visible.empty()) return;
    setPendingKillID(std::nullopt);
    setIsConfirmingKillAll(false);
    const auto current = std::find_if(visible.begin(), visible.end(), [&](const PortProcess& row) {
        return selectedProcessID_ && row.id() == *selectedProcessID_;
    });
    // With no visible selection, either direction starts at the first row.
    if (current == visible.end()) {
        setSelectedProcessID(visible.front().id());
        return;
    }
    // Movement stops at the ends instead of wrapping: among three rows, +1 from index 2 gives 3,
    // clamped back to 2.
    const auto index = std::clamp<std::ptrdiff_t>(current - visible.begin() + delta, 0,
                                                  static_cast<std::ptrdiff_t>(visible.size()) - 1);
    setSelectedProcessID(visible[static_cast<size_t>(index)].id());
}

// True means the key was consumed; false leaves it to the caller, as with presses that hold
// command or control.
bool Navigation::handleKeyDown(const KeyEvent& event) {
    if (!keyboardNavigationActive_ ||
        (event.modifierFlags & (KeyEvent::commandFlag | KeyEvent::controlFlag)) != 0)
        return false;
    const bool escape = event.keyCode == KeyEvent::escape;
    if (!escape) {
        // Letters and arrows belong to the search field while it has the focus; Escape is still
        // handled here.
        if (isSearchFieldFocused_) return false;
        if (event.keyCode == KeyEvent::upArrow) {
            moveSelection(-1);
            return true;
        }
        if (event.keyCode == KeyEvent::downArrow) {
            moveSelection(+1);
            return true;
        }
        // Arrows may repeat, but a held letter is swallowed: otherwise holding "k" would ask for a
        // kill and confirm it in one press.
        if (event.isRepeat) return true;
        if (event.characters.empty()) return false;
        const std::string key = text::toLower(event.characters);
        if (key == "o")
            openSelection();
        else if (key == "t")
            showTerminalForSelection();
        else if (key == "k")
            killSelection();
        else
            return false;
        return true;
    }
    if (event.isRepeat) return true;
    // Each press undoes one step: first the pending kill, then the kill-all confirmation, and only
    // then does it ask to close.
    if (pendingKillID_)
        setPendingKillID(std::nullopt);
    else if (isConfirmingKillAll_)
        setIsConfirmingKillAll(false);
    else
        emit closePopoverRequested();
    return true;
}

void Navigation::openSelection() {
    const auto row = selectedProcess();
    if (!row) return;
    // Queued, so the signal goes out from the event loop after the key handler has returned. The
    // port is captured by value because `row` is gone by then.
    QMetaObject::invokeMethod(
        this, [this, port = row->port] { emit openInBrowserRequested(port); },
        Qt::QueuedConnection);
}

void Navigation::showTerminalForSelection() {
    if (const auto row = selectedProcess()) emit showTerminalRequested(*row);
}

void Navigation::killSelection() {
    const auto row = selectedProcess();
    if (!row) return;
    setIsConfirmingKillAll(false);
    // The first call only marks the row, and a second one on the same row asks for the kill. If
    // another row was pending, the mark moves to this one instead.
    if (pendingKillID_ == row->id()) {
        // Cleared before the signal, so its slots see no pending kill and a further press starts a
        // new confirmation.
        setPendingKillID(std::nullopt);
        emit killRequested(*row);
    } else {
        setPendingKillID(row->id());
    }
}

} // namespace tarnwick
