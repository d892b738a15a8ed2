/*
 * Keeps update settings in a map of variants and answers a read only if the stored variant has
 * exactly the type asked for, so callers cannot tell a missing key from a wrongly typed one.
 */
#pragma once

#include "update/UpdateDefaults.h"

#include <QVariantMap>

// User defaults held in memory, typed as the real store keeps them.
class InMemoryUpdateDefaults final : public UpdateDefaults {
public:
    std::optional<bool> boolValue(const QString& key) const override
    {
        const QVariant value = values.value(key);
        // A missing key yields an invalid variant and ends here too. A stored string "true" also
        // gives nothing, although toBool() would convert it to true.
        if (value.typeId() != QMetaType::Bool)
            return std::nullopt;
        return value.toBool();
    }
    std::optional<QString> stringValue(const QString& key) const override
    {
        const QVariant value = values.value(key);
        if (value.typeId() != QMetaType::QString)
            return std::nullopt;
        return value.toString();
    }
    void setBool(const QString& key, bool value) override { values.insert(key, value); }
    void setString(const QString& key, const QString& value) override
    {
        values.insert(key, value);
    }

    QVariantMap values;
};
