#pragma once

#include <QString>
#include <QWidget>

namespace tarnwick::ui {

// One key of the hint bar: the key on a rounded cap, then what it does.
class KeyHint : public QWidget {
    Q_OBJECT

public:
    KeyHint(const QString& key, const QString& label, QWidget* parent = nullptr);

    QString key() const { return key_; }
    QString label() const { return label_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSize capSize() const;

    QString key_;
    QString label_;
};

} // namespace tarnwick::ui
