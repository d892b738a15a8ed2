/*
 * Turns the error's kind into text for the log; logText adds the status to registrationFailed
 * alone, since alreadyTaken is built with 0.
 */
#include "HotKeyError.h"

QString HotKeyError::caseName() const {
    switch (m_kind) {
    case Kind::registrationFailed:
        return QStringLiteral("registrationFailed");
    case Kind::alreadyTaken:
        return QStringLiteral("alreadyTaken");
    }
    return {};
}

QString HotKeyError::logText() const {
    if (m_kind == Kind::registrationFailed)
        return QStringLiteral("registrationFailed(%1)").arg(m_status);
    return caseName();
}
