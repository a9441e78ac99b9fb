#pragma once

#include <QFrame>

class QLabel;
class QVBoxLayout;

namespace tarnwick::ui {

// One group of a settings form: an optional header above a rounded box of rows.
class SettingsSection : public QWidget {
    Q_OBJECT

public:
    SettingsSection(const QString& objectName, const QString& header, QWidget* parent = nullptr);

    // Adds a row to the box; the section takes ownership.
    void addRow(QWidget* row);
    void addRow(QLayout* row);

private:
    QFrame* box_;
    QVBoxLayout* rows_;
};

// A note under a control, in the caption font and the secondary colour, wrapped.
QLabel* captionLabel(const QString& objectName, const QString& text, QWidget* parent = nullptr);

} // namespace tarnwick::ui
