#pragma once

#include "APIKeyEntryModel.h"
#include "APIKeySetup.h"
#include "CancellationToken.h"
#include "DeepLUsage.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class AppModel;

// What the DeepL section shows and does: the key workflow it keeps for its whole life, the draft
// of the key field, and the usage of the stored key. A usage answer counts only while no newer
// load, save or deletion came after the load that asked for it. Main thread only.
class APIKeySectionModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString draftKey READ draftKey WRITE setDraftKey NOTIFY draftKeyChanged)
    Q_PROPERTY(bool hasStoredKey READ hasStoredKey NOTIFY hasStoredKeyChanged)
    Q_PROPERTY(bool isVerifying READ isVerifying NOTIFY isVerifyingChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY canSaveChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)

public:
    // A saved key refreshes the model's language catalog. `model` must outlive this object.
    explicit APIKeySectionModel(AppModel& model, QObject* parent = nullptr);
    // Loads still waiting for DeepL are cancelled and end without touching anything.
    ~APIKeySectionModel() override;

    APIKeySetup& setup() { return m_setup; }

    QString draftKey() const { return m_entry.draftKey(); }
    void setDraftKey(const QString& draftKey) { m_entry.setDraftKey(draftKey); }
    bool hasStoredKey() const { return m_setup.hasStoredKey(); }
    bool isVerifying() const { return m_entry.isVerifying(); }
    // A draft that is not blank, and no verification under way.
    bool canSave() const { return m_entry.canSave(); }
    // The failure of the last verification, save, deletion or read; empty otherwise.
    QString message() const { return m_entry.message(); }
    // The last usage obtained for the stored key; absent while none is known.
    const std::optional<DeepLUsage>& usage() const { return m_usage; }

    // Verifies and saves the trimmed draft; does nothing for a blank one.
    void save() { m_entry.save(); }
    // Removes the stored key (the user has confirmed) and forgets its usage at once.
    void deleteKey();
    // Shown: re-reads whether a key is stored and loads its usage. Hidden: stops loading.
    void setShown(bool shown);
    // While shown, the same as coming on screen again.
    void applicationBecameActive();
    // Starts a new usage load, in place of any still running.
    void reloadUsage();

    // The number of usage loads started so far; each new one makes the older ones stale.
    int usageRevision() const { return m_usageRevision; }

signals:
    void draftKeyChanged();
    void hasStoredKeyChanged();
    void isVerifyingChanged();
    void canSaveChanged();
    void messageChanged();
    void usageChanged();

private:
    void keySaved();
    static QCoro::Task<> loadUsage(QPointer<APIKeySectionModel> self, int revision,
                                   CancellationToken token);
    void stopUsageLoad();
    void setUsage(const std::optional<DeepLUsage>& usage);
    void storedKeyChanged();

    APIKeyStore& m_store;
    APIKeyVerifying& m_verifier;
    APIKeySetup m_setup;
    APIKeyEntryModel m_entry{m_setup};
    std::optional<DeepLUsage> m_usage;
    bool m_isShown = false;
    int m_usageRevision = 0;
    CancellationSource m_usageLoad;
};
