#pragma once

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tarnwick {

// Plasma's own record of global shortcuts (kglobalaccel), which its portal's answers do not
// reflect: they name the preferred trigger even where Plasma gave the shortcut no key because
// another one holds it.
class KGlobalAccelRecord {
public:
    explicit KGlobalAccelRecord(QDBusConnection bus) : bus_(std::move(bus)) {}

    // kglobalaccel runs on the bus.
    bool isAvailable() const;
    // One shortcut as kglobalaccel names it, with its keys in force (Qt key combinations).
    struct Shortcut {
        QStringList name; // component, action, and their readable names
        std::vector<int> keys;
    };

    // The shortcut `id` described as `description`: the one of `component` where it has one,
    // else the first other component's.
    std::optional<Shortcut> find(const QString& component, const QString& id,
                                 const QString& description) const;
    // Gives `shortcut` the key, as Plasma's own settings do; kglobalaccel tells its owner.
    void setKey(const Shortcut& shortcut, int key) const;
    // Whether a shortcut other than `id` holds `key`.
    bool isHeldByAnother(int key, const QString& id) const;

private:
    QDBusConnection bus_;
};

} // namespace tarnwick
