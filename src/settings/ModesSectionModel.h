#pragma once

#include "TranslationMode.h"

#include <QList>
#include <QObject>
#include <QUuid>

#include <functional>
#include <optional>

class SettingsStore;

// The view state of the modes section: one row per mode of the store, the 40-unit name cap, adding
// a mode (which becomes the edited one), and deleting with a confirmation while the mode still
// holds an instruction. Every change goes through the store. Main thread only.
class ModesSectionModel : public QObject {
    Q_OBJECT

public:
    struct Row {
        QUuid id;
        QString name;
        int position = 1;
        QString displayName;
        bool isActive = false;
        bool canDelete = false;
        // The empty field's prompt ("Mode 2") and its accessible name ("Nom du mode 2").
        QString prompt;
        QString fieldLabel;
        QString deleteToolTip;
        QString deleteLabel;
    };

    // `editMode` makes a mode the one whose instructions the window shows; `shortcut` gives the
    // translate shortcut's caption for the footer.
    ModesSectionModel(SettingsStore& settings, std::function<void(const QUuid&)> editMode,
                      std::function<QString()> shortcut, QObject* parent = nullptr);

    QList<Row> rows() const;
    QString footer() const;

    // Empty when no mode has `id`.
    QString name(const QUuid& id) const;
    // Writes `name` as typed, then, when it is longer than 40 UTF-16 code units, its longest prefix
    // of whole characters that fits. Does nothing when no mode has `id`.
    void editName(const QUuid& id, const QString& name);

    // Adds a mode, makes it the edited mode and asks for its name field to take the focus.
    void addMode();

    // Deletes the mode at once when none of its instructions holds text; otherwise keeps it
    // pending and asks for a confirmation.
    void requestDelete(const QUuid& id);
    const std::optional<TranslationMode>& pendingDeletion() const { return m_pendingDeletion; }
    // The confirmation's texts for the pending mode; empty without one.
    QString confirmationTitle() const;
    QString confirmationMessage() const;
    // "Supprimer": deletes the pending mode. Either way the confirmation closes.
    void confirmDeletion();
    // "Annuler", or the dialog closed any other way.
    void cancelDeletion();

public slots:
    // The shortcut's caption has changed.
    void shortcutChanged();

signals:
    void changed();
    void footerChanged();
    void focusRequested(const QUuid& id);
    void confirmationRequested();

private:
    static int nonBlankInstructionCount(const TranslationMode& mode);
    void setName(const QUuid& id, const QString& name);

    SettingsStore& m_settings;
    std::function<void(const QUuid&)> m_editMode;
    std::function<QString()> m_shortcut;
    std::optional<TranslationMode> m_pendingDeletion;
};
