#pragma once

#include <QString>

#include <optional>

// The part of the user defaults that the update engine keeps its own keys in.
// Main thread only; writes are kept at once.
class UpdateDefaults {
public:
    virtual ~UpdateDefaults() = default;

    // No value for an absent key or a value of another type.
    virtual std::optional<bool> boolValue(const QString& key) const = 0;
    virtual std::optional<QString> stringValue(const QString& key) const = 0;
    virtual void setBool(const QString& key, bool value) = 0;
    virtual void setString(const QString& key, const QString& value) = 0;
};
