#pragma once

#include "ui/menu/RowFactory.hpp"

#include <QWidget>

namespace tarnwick {
class Navigation;
class TarnwickViewModel;
} // namespace tarnwick

namespace tarnwick::ui {

class FooterBar;
class HeaderBar;
class KeyHintBar;
class ProcessListView;
class RevealBox;
class SearchBar;
class SeparatorLine;

// Everything inside the panel, top to bottom: header, search bar, list area, footer and, while
// the keyboard drives the list, the key hints. Fixed to the width it is given; its height is
// the natural height of what it shows.
class MenuContentView : public QWidget {
    Q_OBJECT

public:
    // More rows scroll, in the height of this many collapsed ones.
    static constexpr int maxVisibleRows = 8;

    // Without a factory the rows are PortRowViews of the view model.
    MenuContentView(TarnwickViewModel& viewModel, double width, RowFactory rowFactory = {},
                    QWidget* parent = nullptr);

    void setContentWidth(double width);

    // The height of what it shows at `width`, whether or not it has been laid out yet.
    int naturalHeight(int width) const;
    QSize sizeHint() const override;

    bool isSearchVisible() const { return isSearchVisible_; }
    bool isContentHovered() const { return isContentHovered_; }

    HeaderBar& header() { return *header_; }
    SearchBar& searchBar() { return *searchBar_; }
    ProcessListView& list() { return *list_; }
    FooterBar& footer() { return *footer_; }
    KeyHintBar& keyHints() { return *keyHints_; }

signals:
    void settingsRequested();
    void quitRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void toggleSearch();
    void menuOpenChanged();
    void keyboardNavigationChanged(bool animated);
    void setContentHovered(bool hovered);

    Navigation& navigation_;
    double width_;
    bool isSearchVisible_ = false;
    bool isContentHovered_ = false;
    HeaderBar* header_;
    SearchBar* searchBar_;
    RevealBox* searchReveal_;
    ProcessListView* list_;
    SeparatorLine* listEnd_;
    FooterBar* footer_;
    SeparatorLine* keyHintsTop_;
    KeyHintBar* keyHints_;
    RevealBox* keyHintsReveal_;
};

} // namespace tarnwick::ui
