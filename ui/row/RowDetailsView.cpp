/*
 * Lays out captioned, selectable lines above a row of small figures and refills them in place for
 * whatever process the row stands for. The constructor makes every widget once; after that
 * setProcess changes only texts and visibility, and applyColours only colours. Both reach the
 * captions and figures through lists filled in construction order, and setProcess picks entries by
 * position, so lines and figures cannot be reordered in one place alone. The constructor sets no
 * colours, so applyColours has to run before the view has its proper look.
 */
#include "ui/row/RowDetailsView.hpp"

#include "ui/format/RowFormat.hpp"
#include "ui/row/ElidedLabel.hpp"
#include "ui/row/SelectableText.hpp"
#include "ui/row/ShownText.hpp"
#include "ui/style/Palette.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tarnwick::ui {

namespace {

// One width for the captions lines the values up: each starts at 14 (margin) + 70 + 8 (spacing) =
// 92 pixels from the left.
constexpr int kLabelWidth = 70;

QFont pixelFont(const QWidget& base, int pixels) {
    QFont font = base.font();
    font.setPixelSize(pixels);
    return font;
}

// For words the program formats itself; strings that come from the process go through shownText
// instead.
QString text(const std::string& value) {
    return QString::fromStdString(value);
}

} // namespace

RowDetailsView::RowDetailsView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("detailsView"));
    // Set before the children are made, since the smaller figure captions below derive their font
    // from this one.
    setFont(pixelFont(*this, 11));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 0, 14, 10);
    column->setSpacing(8);

    // Makes one line and returns its value widget, while the caption goes to lineLabels_. The
    // label doubles as the value's accessible name, as a screen reader would not link the two
    // widgets.
    const auto addLine = [&](const QString& name, const QString& label) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        auto* caption = new ElidedLabel(name + "Label", Qt::ElideRight, this);
        caption->setText(label);
        caption->setFixedWidth(kLabelWidth);
        auto* value = new SelectableText(name + "Value", label, this);
        line->addWidget(caption, 0, Qt::AlignTop);
        // The value takes the remaining width, and top alignment keeps the caption beside the
        // first line when the value wraps.
        line->addWidget(value, 1, Qt::AlignTop);
        column->addLayout(line);
        lineLabels_.push_back(caption);
        return value;
    };
    pid_ = addLine(QStringLiteral("pid"), QStringLiteral("PID"));
    command_ = addLine(QStringLiteral("command"), QStringLiteral("Command"));
    directory_ = addLine(QStringLiteral("directory"), QStringLiteral("Directory"));
    addresses_ = addLine(QStringLiteral("addresses"), QStringLiteral("Listens on"));
    watcher_ = addLine(QStringLiteral("watcher"), QStringLiteral("Watcher"));
    // Valid only right after the watcher's line is added, as back() is simply the newest caption.
    watcherLabel_ = lineLabels_.back();

    separator_ = new QWidget(this);
    separator_->setObjectName(QStringLiteral("detailsSeparator"));
    separator_->setFixedHeight(1);
    // A plain child widget does not paint its Window colour without this, and that colour is the
    // whole separator.
    separator_->setAutoFillBackground(true);
    column->addWidget(separator_);

    auto* figuresRow = new QHBoxLayout;
    figuresRow->setSpacing(18);
    // The order must match the values array in setProcess, which pairs with these by index.
    for (const char* name : {"Port", "Uptime", "CPU", "Memory", "Energy"}) {
        const QString label = QString::fromLatin1(name);
        auto* figure = new QVBoxLayout;
        figure->setSpacing(1);
        auto* caption = new ElidedLabel(label.toLower() + "FigureLabel", Qt::ElideNone, this);
        caption->setFont(pixelFont(*this, 9));
        caption->setText(label);
        auto* value = new ElidedLabel(label.toLower() + "FigureValue", Qt::ElideNone, this);
        figure->addWidget(caption);
        figure->addWidget(value);
        figuresRow->addLayout(figure);
        figuresRow->setAlignment(figure, Qt::AlignTop);
        figures_.push_back({caption, value});
    }
    figuresRow->addStretch(1);
    column->addLayout(figuresRow);
}

// Every text is written on each call, so nothing of an earlier process stays behind when the view
// is reused.
void RowDetailsView::setProcess(const PortProcess& process, SystemTime now) {
    // A container's row stands for the container, not for the host process that forwards it.
    const bool isContainer = process.container.has_value();
    // Indexes 0 and 1 are the first two addLine calls in the constructor.
    lineLabels_[0]->setText(isContainer ? QStringLiteral("Container") : QStringLiteral("PID"));
    lineLabels_[1]->setText(isContainer ? QStringLiteral("Image") : QStringLiteral("Command"));
    // The accessible names were fixed at construction as PID and Command, so they have to follow
    // the captions here.
    pid_->setAccessibleName(lineLabels_[0]->text());
    command_->setAccessibleName(lineLabels_[1]->text());
    // A container "db" run by "docker" reads "db (Docker)"; any other process shows its number.
    pid_->setText(isContainer ? shownText(process.container->name) + QStringLiteral(" (") +
                                    engineName(process.container->engine) + QStringLiteral(")")
                              : QString::number(process.pid));
    command_->setText(shownText(process.command));
    directory_->setText(process.cwd ? shownText(*process.cwd) : QStringLiteral("\u2014"));
    QStringList addresses;
    for (const auto& address : process.addresses)
        addresses << shownText(address);
    addresses_->setText(addresses.isEmpty() ? QStringLiteral("\u2014")
                                            : addresses.join(QStringLiteral(", ")));
    // Emptied as well as hidden, so text() does not return the last process's watcher.
    watcher_->setText(process.watcher
                          ? QStringLiteral("restarted by ") + shownText(process.watcher->name)
                          : QString());
    // Caption and value hide together; the layout then gives the line no room.
    watcherLabel_->setVisible(process.watcher.has_value());
    watcher_->setVisible(process.watcher.has_value());
    const QString values[] = {
        QStringLiteral(":%1").arg(process.port),
        text(formatUptime(process.uptime(now))),
        text(formatPercent(process.cpuPercent)),
        text(formatBytes(process.memoryBytes)),
        text(energyLevel(process.energyImpact).word) + QStringLiteral(" impact"),
    };
    // The count comes from figures_, so values needs at least as many entries. For port 3000 the
    // first figure shows ":3000" and is announced as "Port :3000".
    for (size_t i = 0; i < figures_.size(); ++i) {
        figures_[i].value->setText(values[i]);
        figures_[i].value->setAccessibleName(figures_[i].label->text() + " " + values[i]);
    }
}

void RowDetailsView::applyColours(const Palette& colours) {
    for (auto* label : lineLabels_)
        label->setColor(colours.tertiary);
    for (auto* value : {pid_, command_, directory_, addresses_, watcher_})
        value->setColor(colours.secondary);
    for (const auto& figure : figures_) {
        figure.label->setColor(colours.tertiary);
        figure.value->setColor(colours.secondary);
    }
    // The changed copy has to be set back, as palette() gives no way to edit the widget's own.
    QPalette line = separator_->palette();
    line.setColor(QPalette::Window, withAlpha(colours.primary, 0.1));
    separator_->setPalette(line);
}

} // namespace tarnwick::ui
