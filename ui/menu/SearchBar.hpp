#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace tarnwick {
class Navigation;
}

namespace tarnwick::ui {

class HoverButton;

// The search field on its rounded backing, bound to the navigation's search text, with a clear
// button while there is text. Its focus is mirrored to the navigation.
class SearchBar : public QWidget {
    Q_OBJECT

public:
    explicit SearchBar(Navigation& navigation, QWidget* parent = nullptr);

    QLineEdit& field() { return *field_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followSearchText();
    void applyPalette();

    Navigation& navigation_;
    QLabel* glass_;
    QLineEdit* field_;
    HoverButton* clear_;
};

} // namespace tarnwick::ui
