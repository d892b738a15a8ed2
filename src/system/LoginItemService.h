#pragma once

#include "Result.h"

#include <QString>

// The login item of the application itself: whether it opens at login, and switching that.
// All calls are synchronous and made on the main thread.
class LoginItemService {
public:
    enum class Status {
        notRegistered = 0,
        enabled = 1,
        requiresApproval = 2,
        notFound = 3,
    };

    // A failed change, as the platform reports it: a domain and an integer code, with a full
    // description for the log.
    struct Error {
        QString domain;
        qint64 code = 0;
        QString description;
        friend bool operator==(const Error&, const Error&) = default;
    };

    virtual ~LoginItemService() = default;

    // The current status, read from the platform on every call.
    virtual Status status() const = 0;
    virtual Result<void, Error> registerItem() = 0;
    // Unregistering an item that was never registered fails with code `notRegisteredCode`.
    virtual Result<void, Error> unregisterItem() = 0;
    // Shows the desktop's place where the user manages the programs opened at login.
    virtual void openSystemSettings() = 0;

    static constexpr qint64 notRegisteredCode = 6;
    // The domain of a failed file operation of a desktop whose login items are files: its code is
    // an errno value, never a refused signature or approval.
    static inline const QString errnoDomain = QStringLiteral("errno");
};
