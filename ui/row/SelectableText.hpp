#pragma once

#include <QTextEdit>

namespace tarnwick::ui {

// A value the user can select and copy, wrapping anywhere when it has no spaces (a long
// path), and exactly as tall as its text at the width it gets.
class SelectableText : public QTextEdit {
    Q_OBJECT

public:
    SelectableText(const QString& objectName, const QString& accessibleName,
                   QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return toPlainText(); }
    void setColor(QColor color);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace tarnwick::ui
