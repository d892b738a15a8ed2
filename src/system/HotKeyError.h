#pragma once

#include <QString>

// A failed hot-key registration. Here the status of registrationFailed is the X error code the
// server answered with (or a negative value of ours when there is no X connection at all).
class HotKeyError {
public:
    enum class Kind { registrationFailed, alreadyTaken };

    static HotKeyError registrationFailed(qint32 status) {
        return {Kind::registrationFailed, status};
    }
    static HotKeyError alreadyTaken() { return {Kind::alreadyTaken, 0}; }

    HotKeyError() = default;

    Kind kind() const { return m_kind; }
    // The status of registrationFailed; 0 for alreadyTaken.
    qint32 status() const { return m_status; }

    QString caseName() const;
    // How the error is logged: the case name, with the status in parentheses for
    // registrationFailed ("registrationFailed(10)").
    QString logText() const;

    friend bool operator==(const HotKeyError&, const HotKeyError&) = default;

private:
    HotKeyError(Kind kind, qint32 status)
        : m_kind(kind)
        , m_status(status) {}

    Kind m_kind = Kind::registrationFailed;
    qint32 m_status = 0;
};
