/*
 * Draws a caption with a sliding switch to its right and presents it to screen readers as a check
 * box. The checked, pressed and enabled states live in QAbstractButton; painting and the
 * accessible interface both read them from there, so neither keeps a copy that could go stale. The
 * first switch built registers the factory through which Qt obtains the accessible interface.
 */
#include "ui/menu/ToggleSwitch.hpp"

#include "ui/menu/MenuFonts.hpp"
#include "ui/style/Palette.hpp"
#include "ui/style/RoundedRect.hpp"

#include <QAccessibleWidget>
#include <QPainter>

#include <mutex>

namespace tarnwick::ui {

namespace {

// A check box to a screen reader, whose actions click the switch: its Toggle goes through the
// same path as a click, and so reaches the setting, not only the switch's look.
class AccessibleToggleSwitch : public QAccessibleWidget {
public:
    explicit AccessibleToggleSwitch(ToggleSwitch* widget)
        : QAccessibleWidget(widget, QAccessible::CheckBox) {}

    // The base supplies the general widget state; what belongs to a check box is added from the
    // button at the moment of asking.
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button()->isChecked();
        state.pressed = button()->isDown();
        return state;
    }
    QString text(QAccessible::Text t) const override {
        const QString text = QAccessibleWidget::text(t);
        // Only an empty name falls back to the caption; other kinds of text pass through
        // unchanged.
        return t == QAccessible::Name && text.isEmpty() ? button()->text() : text;
    }
    QStringList actionNames() const override {
        QStringList names;
        if (button()->isEnabled()) names << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        // Toggle and press both become a click, so the button's usual signals are emitted. On a
        // disabled switch they are swallowed and do nothing.
        if (name == toggleAction() || name == pressAction()) {
            if (button()->isEnabled()) button()->click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    // The cast holds because the constructor accepts nothing but a ToggleSwitch.
    ToggleSwitch* button() const { return static_cast<ToggleSwitch*>(widget()); }
};

QAccessibleInterface* accessibleToggleSwitch(const QString& className, QObject* object) {
    // Qt asks with class names along the object's inheritance chain, so only the exact,
    // namespace-qualified name is answered. Null leaves the object to other factories.
    if (className != QLatin1String(ToggleSwitch::staticMetaObject.className())) return nullptr;
    auto* widget = qobject_cast<ToggleSwitch*>(object);
    return widget ? new AccessibleToggleSwitch(widget) : nullptr;
}

} // namespace

ToggleSwitch::ToggleSwitch(const QString& objectName, const QString& caption, QWidget* parent)
    : QAbstractButton(parent) {
    // Before anything here could have a screen reader ask for the switch's interface.
    static std::once_flag installed;
    // The registration is process-wide, so one serves all switches.
    std::call_once(installed, [] { QAccessible::installFactory(accessibleToggleSwitch); });
    setObjectName(objectName);
    setAccessibleName(caption);
    setText(caption);
    setCheckable(true);
    setFont(captionFont());
    // Reached with the Tab key only: a mouse click toggles the switch without taking the focus
    // from elsewhere.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const {
    const QFontMetrics metrics(font());
    // A caption 50 wide and 12 high gives 50 + 6 + 26 = 82 by 15, the track being the taller part.
    return {metrics.horizontalAdvance(text()) + captionSpacing + trackWidth,
            std::max(metrics.height(), trackHeight)};
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    const Palette colours = Palette::of(*this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // The track sits at the right edge, centred vertically: in a widget 21 high it starts at y 3.
    // The caption gets what is left, less the spacing.
    const QRectF track(width() - trackWidth, (height() - trackHeight) / 2.0, trackWidth,
                       trackHeight);
    painter.setPen(isEnabled() ? colours.primary : withAlpha(colours.primary, 0.35));
    painter.setFont(font());
    painter.drawText(QRectF(0, 0, track.left() - captionSpacing, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());

    QColor fill =
        isChecked() ? colours.accent : withAlpha(colours.primary, colours.isDark ? 0.25 : 0.15);
    if (isDown()) fill = fill.darker(115);
    paintRoundedRect(painter, track, trackHeight / 2.0, fill);

    // The knob keeps the window's colour, light or dark, so it stands out of either track.
    const double inset = 1.5;
    // The knob is 15 - 3 = 12 across. It starts 1.5 from the track's left when off and 12.5 when
    // on, a travel of 11.
    const double knob = trackHeight - 2 * inset;
    const double x = isChecked() ? track.right() - inset - knob : track.left() + inset;
    painter.setPen(Qt::NoPen);
    // A faint disc half a pixel lower is drawn first and shows below the knob as a thin shadow.
    painter.setBrush(withAlpha(colours.primary, 0.2));
    painter.drawEllipse(QRectF(x, track.top() + inset + 0.5, knob, knob));
    painter.setBrush(colours.isDark ? colours.primary : colours.windowBackground);
    painter.drawEllipse(QRectF(x, track.top() + inset, knob, knob));

    if (hasFocus()) {
        // A ring 1.5 wide, 0.75 clear of the track.
        const double out = 2.25;
        paintRoundedRect(painter, track.adjusted(-out, -out, out, out), trackHeight / 2.0 + out,
                         QColor(), withAlpha(colours.accent, 0.5), 1.5);
    }
}

} // namespace tarnwick::ui
