#pragma once

#include "UserDefaults.h"

#include <QJsonObject>
#include <QString>

// The user defaults as one JSON object in a file, by default
// $XDG_CONFIG_HOME/merivault.Vernel/defaults.json. Read once at construction; every change is
// written at once and atomically. A missing or corrupt file reads as empty and stays untouched
// until the first change. Data is written as {"data": "<base64>"}.
class UserDefaultsFile final : public UserDefaults {
public:
    explicit UserDefaultsFile(QString path = defaultPath());

    QVariant value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;

    static QString defaultPath();

private:
    void write() const;

    QString m_path;
    QJsonObject m_object;
};
