#pragma once

#include "discovery/PortProcess.hpp"

#include <QWidget>

namespace tarnwick::ui {

class ElidedLabel;
class SelectableText;
struct Palette;

// The expanded part of a row: PID, command, directory, every address it listens on and the
// watcher that restarts the process (when there is one), then the five figures in words.
class RowDetailsView : public QWidget {
    Q_OBJECT

public:
    explicit RowDetailsView(QWidget* parent = nullptr);

    void setProcess(const PortProcess& process, SystemTime now);
    void applyColours(const Palette& colours);

private:
    struct Figure {
        ElidedLabel* label;
        ElidedLabel* value;
    };

    SelectableText* pid_;
    SelectableText* command_;
    SelectableText* directory_;
    SelectableText* addresses_;
    SelectableText* watcher_;
    QWidget* watcherLabel_;
    std::vector<ElidedLabel*> lineLabels_;
    QWidget* separator_;
    std::vector<Figure> figures_;
};

} // namespace tarnwick::ui
