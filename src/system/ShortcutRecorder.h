#pragma once

#include "KeyCombination.h"
#include "KeyEventMonitoring.h"
#include "ShortcutRejection.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

// Records a new shortcut from the keyboard: shows the modifiers held, treats Escape alone as
// cancel, and hands the first other key press with its modifiers to the commit callback, whose
// answer it shows. Main thread only.
class ShortcutRecorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(KeyCombination::Modifiers pressedModifiers READ pressedModifiers NOTIFY
                   pressedModifiersChanged)
    Q_PROPERTY(std::optional<ShortcutRejection> rejection READ rejection WRITE setRejection NOTIFY
                   rejectionChanged)

public:
    using Commit = std::function<std::optional<ShortcutRejection>(const KeyCombination&)>;

    ShortcutRecorder(KeyEventMonitoring& monitoring, std::function<void()> onBegin,
                     std::function<void()> onEnd, Commit onCommit, QObject* parent = nullptr);
    // Ends a recording still under way, so its callbacks run and the keyboard is given back.
    ~ShortcutRecorder() override;

    bool isRecording() const { return m_isRecording; }
    KeyCombination::Modifiers pressedModifiers() const { return m_pressedModifiers; }
    std::optional<ShortcutRejection> rejection() const { return m_rejection; }
    void setRejection(const std::optional<ShortcutRejection>& rejection);

    // The commit callback, for the views' reset buttons, which assign its answer to rejection.
    const Commit& onCommit() const { return m_onCommit; }

    // Starts recording; does nothing while a recording is under way. A recording that cannot
    // have the keyboard (no window of the application is active, or another client holds the
    // keyboard) ends at once.
    void begin();
    // Ends recording without committing; the rejection stays.
    void end();

    // The monitor's handler: true swallows the event.
    bool handle(const MonitoredKeyEvent& event);

signals:
    void isRecordingChanged();
    void pressedModifiersChanged();
    void rejectionChanged();

private:
    void setRecording(bool recording);
    void setPressedModifiers(KeyCombination::Modifiers modifiers);

    KeyEventMonitoring& m_monitoring;
    std::function<void()> m_onBegin;
    std::function<void()> m_onEnd;
    Commit m_onCommit;
    std::unique_ptr<KeyEventMonitoring::Monitor> m_monitor;
    bool m_isRecording = false;
    KeyCombination::Modifiers m_pressedModifiers;
    std::optional<ShortcutRejection> m_rejection;
};
