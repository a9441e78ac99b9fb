#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace tarnwick::ui {

// The list area's message when there is no row to show: a symbol, a title and an optional
// hint, centred.
class EmptyStateView : public QWidget {
    Q_OBJECT

public:
    explicit EmptyStateView(QWidget* parent = nullptr);

    // An empty hint hides it.
    void setState(const QString& symbol, const QString& title, const QString& hint);
    QString symbol() const { return symbol_; }
    QString title() const;
    QString hint() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyPalette();

    QString symbol_;
    QLabel* image_;
    QLabel* title_;
    QLabel* hint_;
};

} // namespace tarnwick::ui
