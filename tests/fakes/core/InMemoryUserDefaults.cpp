/*
 * Keeps values in a map and logs the key of each write and removal; clearing the log leaves the
 * values.
 */
#include "InMemoryUserDefaults.h"

void InMemoryUserDefaults::setValue(const QString& key, const QVariant& value) {
    m_values.insert(key, value);
    m_written.append(key);
}

void InMemoryUserDefaults::remove(const QString& key) {
    m_values.remove(key);
    m_removed.append(key);
}

void InMemoryUserDefaults::clearLog() {
    m_written.clear();
    m_removed.clear();
}
