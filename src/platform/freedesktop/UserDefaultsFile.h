#pragma once

#include "UserDefaults.h"

#include <QJsonObject>
#include <QString>

// The user defaults as one JSON object in a file, by default
// $XDG_CONFIG_HOME/merivault.Vernel/defaults.json. Read once at construction; every change is
// written at once and atomically. A missing or damaged file reads as empty; a damaged one (read,
// and not one JSON object) stays untouched until the first change, which first renames it to
// "defaults.damaged.json" (then "defaults.damaged-2.json"...) beside it, never over an earlier
// copy. A file that is there but cannot be opened or read also reads as empty, with a warning,
// and is never touched: changes then hold in memory only, for the rest of the run. Data is
// written as {"data": "<base64>"}.
class UserDefaultsFile final : public UserDefaults {
public:
    explicit UserDefaultsFile(QString path = defaultPath());

    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;

    static QString defaultPath();

private:
    // False when the damaged file could not be renamed: it is then left in place.
    bool setDamagedFileAside();
    void write();

    QString m_path;
    QJsonObject m_object;
    bool m_damagedFileInPlace = false;
    bool m_unopenableFileInPlace = false;
};
