#pragma once

#include <QString>
#include <QVariant>

// The user's typed preferences, one value per key. Values keep their type between runs: QString,
// bool, qint64 (integers), QStringList and QByteArray (data). A value of another kind may come back
// from storage (a list holding a non-string, a number with a fraction); readers treat it as a wrong
// type. Main thread only; calls never block for long (a local file at most).
class UserDefaults {
public:
    virtual ~UserDefaults() = default;

    // The value stored under `key`, or an invalid QVariant when there is none.
    virtual QVariant value(const QString& key) const = 0;

    // Stores `value` under `key`, replacing any value; it persists at once, unless the storage
    // was found unusable at start (then it holds for this run only). Only the five types above
    // are stored.
    virtual void setValue(const QString& key, const QVariant& value) = 0;

    // Removes the value under `key`; removing an absent key does nothing.
    virtual void remove(const QString& key) = 0;
};
