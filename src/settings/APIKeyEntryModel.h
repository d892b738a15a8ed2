#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

class APIKeySetup;

// The key field over a key workflow: the draft, whether it may be sent for verification, whether a
// verification runs, the failure to show, and the sending itself. A draft verified and saved is
// emptied. Shared by the Settings section and the assistant's key step. Main thread only.
class APIKeyEntryModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString draftKey READ draftKey WRITE setDraftKey NOTIFY draftKeyChanged)
    Q_PROPERTY(bool isVerifying READ isVerifying NOTIFY isVerifyingChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY canSaveChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)

public:
    // `setup` must outlive this object.
    explicit APIKeyEntryModel(APIKeySetup& setup, QObject* parent = nullptr);

    APIKeySetup& setup() const { return m_setup; }

    QString draftKey() const { return m_draftKey; }
    void setDraftKey(const QString& draftKey);
    bool isVerifying() const { return m_isVerifying; }
    // A draft that is not blank, and no verification under way.
    bool canSave() const { return m_canSave; }
    // The failure of the workflow's last operation; empty otherwise.
    QString message() const { return m_message; }

    // Verifies and saves the trimmed draft; does nothing for a blank one or while a verification
    // runs. The verification goes on when this object goes away.
    void save();

signals:
    void draftKeyChanged();
    void isVerifyingChanged();
    void canSaveChanged();
    void messageChanged();
    // The draft was verified and saved, and has been emptied.
    void saved();

private:
    static QCoro::Task<> runSave(QPointer<APIKeyEntryModel> self, APIKeySetup& setup, QString key);
    void stateChanged();
    void updateCanSave();

    APIKeySetup& m_setup;
    QString m_draftKey;
    bool m_isVerifying = false;
    bool m_canSave = false;
    QString m_message;
};
