#pragma once

#include "ShortcutRecorder.h"

#include <QObject>
#include <QString>

class AppModel;
class KeyEventMonitoring;
class KeyboardLayoutProviding;

// What the Shortcut section shows and does: the recorder it keeps for its whole life, the
// captions of the stored shortcut, the reset offer and the footer. Main thread only.
class ShortcutSectionModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString shortcut READ shortcut NOTIFY shortcutChanged)
    Q_PROPERTY(QString spokenShortcut READ spokenShortcut NOTIFY shortcutChanged)
    Q_PROPERTY(bool showsReset READ showsReset NOTIFY showsResetChanged)
    Q_PROPERTY(QString footer READ footer NOTIFY footerChanged)
    Q_PROPERTY(QString message READ message NOTIFY footerChanged)

public:
    // `model`, `monitoring` and `layout` must outlive this object.
    ShortcutSectionModel(AppModel& model, KeyEventMonitoring& monitoring,
                         const KeyboardLayoutProviding& layout, QObject* parent = nullptr);
    // Ends a recording still under way, so that the model gets its hot key back.
    ~ShortcutSectionModel() override;

    ShortcutRecorder& recorder() { return m_recorder; }

    // The stored shortcut as shown, and as a screen reader says it.
    QString shortcut() const { return m_shortcut; }
    QString spokenShortcut() const { return m_spokenShortcut; }
    // Whether the stored shortcut is not the default one.
    bool showsReset() const { return m_showsReset; }
    // The dim hint under the section, and the message in the error colour; at most one is set.
    QString footer() const { return m_footer; }
    QString message() const { return m_message; }

    // Ends any recording, then applies the default shortcut; a refusal shows as the rejection.
    void resetToDefault();

signals:
    void shortcutChanged();
    void showsResetChanged();
    void footerChanged();
    // A new rejection, to be read out by screen readers.
    void announcement(const QString& text);

private:
    void updateShortcut();
    void updateFooter();
    void rejectionChanged();

    AppModel& m_model;
    const KeyboardLayoutProviding& m_layout;
    ShortcutRecorder m_recorder;
    QString m_shortcut;
    QString m_spokenShortcut;
    bool m_showsReset = false;
    QString m_footer;
    QString m_message;
};
