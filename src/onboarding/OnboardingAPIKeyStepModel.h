#pragma once

#include "APIKeyEntryModel.h"

#include <QObject>
#include <QString>
#include <QStringList>

class APIKeySetup;

// What the assistant's key step shows and does, over the assistant's own key workflow: the key
// field and its verification while no key is stored, the stored key once one is, and the status
// line under either. Main thread only.
class OnboardingAPIKeyStepModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasStoredKey READ hasStoredKey NOTIFY hasStoredKeyChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QStringList statusLines READ statusLines NOTIFY statusChanged)

public:
    enum class Status {
        none,
        // "Vérification auprès de DeepL…"
        verifying,
        // The tier of the key, then this month's usage unless the key has no practical limit.
        verified,
        // The key is stored, its quota for the month used up.
        quotaExceeded,
        // The workflow's failure, in the error colour.
        failed,
    };
    Q_ENUM(Status)

    // `setup` must outlive this object.
    explicit OnboardingAPIKeyStepModel(APIKeySetup& setup, QObject* parent = nullptr);

    APIKeyEntryModel& entry() { return m_entry; }
    bool hasStoredKey() const;
    Status status() const { return m_status; }
    QStringList statusLines() const { return m_statusLines; }

    // Verifies and saves the trimmed draft; nothing for a blank one. The verification goes on
    // when the step leaves the screen.
    void verify() { m_entry.save(); }
    // Shown: reads again whether a key is stored.
    void setShown(bool shown);
    // While shown, the same as coming on screen again.
    void applicationBecameActive();

signals:
    void hasStoredKeyChanged();
    void statusChanged();

private:
    void updateStatus();

    APIKeySetup& m_setup;
    APIKeyEntryModel m_entry;
    Status m_status = Status::none;
    QStringList m_statusLines;
    bool m_isShown = false;
};
