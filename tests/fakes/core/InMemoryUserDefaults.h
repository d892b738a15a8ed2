#pragma once

#include "UserDefaults.h"

#include <QStringList>
#include <QVariantMap>

// User defaults held in memory, with a log of every write so that tests can tell what was stored
// and how often.
class InMemoryUserDefaults final : public UserDefaults {
public:
    InMemoryUserDefaults() = default;
    explicit InMemoryUserDefaults(QVariantMap values)
        : m_values(std::move(values)) {}

    QVariant value(const QString& key) const override { return m_values.value(key); }
    void setValue(const QString& key, const QVariant& value) override;
    void remove(const QString& key) override;

    const QVariantMap& values() const { return m_values; }
    bool contains(const QString& key) const { return m_values.contains(key); }
    // Keys passed to setValue, in call order (repeats included).
    const QStringList& writtenKeys() const { return m_written; }
    // Keys passed to remove, in call order, whether or not they were present.
    const QStringList& removedKeys() const { return m_removed; }
    void clearLog();

private:
    QVariantMap m_values;
    QStringList m_written;
    QStringList m_removed;
};
