#pragma once

#include <QHashFunctions>
#include <QString>

// The source-language choice: automatic detection, or one language code of the translation
// service (compared exactly, case-sensitively).
class SourceLanguage {
public:
    SourceLanguage() = default;
    static SourceLanguage automatic() { return {}; }
    static SourceLanguage language(QString code) { return SourceLanguage(std::move(code)); }

    bool isAutomatic() const { return m_automatic; }
    // The language code; empty when automatic.
    const QString& code() const { return m_code; }

    friend bool operator==(const SourceLanguage&, const SourceLanguage&) = default;
    friend size_t qHash(const SourceLanguage& source, size_t seed = 0) {
        return source.m_automatic ? qHash(true, seed) : qHash(source.m_code, seed);
    }

private:
    explicit SourceLanguage(QString code)
        : m_automatic(false)
        , m_code(std::move(code)) {}

    bool m_automatic = true;
    QString m_code;
};
