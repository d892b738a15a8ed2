/*
 * Turns key events into one recorded shortcut. begin() clears the last rejection, runs the begin
 * callback, then installs a monitor that feeds handle(); end() releases that monitor and runs the
 * end callback once per recording. The accepted key press ends the recording before it reaches the
 * commit callback, whose answer becomes the new rejection.
 */
#include "ShortcutRecorder.h"

#include <QPointer>

namespace {

constexpr quint32 escapeKey = 53;

} // namespace

ShortcutRecorder::ShortcutRecorder(KeyEventMonitoring& monitoring, std::function<void()> onBegin,
                                   std::function<void()> onEnd, Commit onCommit, QObject* parent)
    : QObject(parent)
    , m_monitoring(monitoring)
    , m_onBegin(std::move(onBegin))
    , m_onEnd(std::move(onEnd))
    , m_onCommit(std::move(onCommit)) {}

ShortcutRecorder::~ShortcutRecorder() {
    end();
}

void ShortcutRecorder::setRejection(const std::optional<ShortcutRejection>& rejection) {
    if (m_rejection == rejection)
        return;
    m_rejection = rejection;
    emit rejectionChanged();
}

void ShortcutRecorder::begin() {
    if (m_isRecording)
        return;
    setRejection(std::nullopt);
    setPressedModifiers({});
    setRecording(true);
    if (m_onBegin)
        m_onBegin();
    // Should the handler outlive the recorder, this pointer reads null and the event passes on
    // unswallowed.
    QPointer<ShortcutRecorder> recorder(this);
    m_monitor = m_monitoring.addMonitor(
        [recorder](const MonitoredKeyEvent& event) { return recorder && recorder->handle(event); });
    // No key would reach the recording and nothing would end it: it ends now, and the hot key
    // comes back.
    if (!m_monitor)
        end();
}

void ShortcutRecorder::end() {
    m_monitor.reset();
    if (!m_isRecording)
        return;
    setRecording(false);
    setPressedModifiers({});
    if (m_onEnd)
        m_onEnd();
}

bool ShortcutRecorder::handle(const MonitoredKeyEvent& event) {
    if (!m_isRecording)
        return false;
    switch (event.type) {
    case MonitoredKeyEvent::Type::keyDown:
        if (event.isRepeat)
            return true;
        // Escape with a modifier held, say Shift, is no cancel and goes on to the commit.
        if (event.keyCode == escapeKey && event.modifiers.isEmpty()) {
            end();
            return true;
        }
        // A key with no place in the stored form cannot become the shortcut: keep listening.
        if (!event.keyCode)
            return true;
        // Ending first runs the end callback before the commit and clears the displayed modifiers,
        // so the combination is built from the event instead.
        end();
        if (m_onCommit)
            setRejection(m_onCommit(KeyCombination{*event.keyCode, event.modifiers}));
        return true;
    case MonitoredKeyEvent::Type::flagsChanged:
        setPressedModifiers(event.modifiers);
        return true;
    case MonitoredKeyEvent::Type::other:
        return false;
    }
    return false;
}

void ShortcutRecorder::setRecording(bool recording) {
    if (m_isRecording == recording)
        return;
    // Stored before the signal, so that a slot reading the property back gets the new value.
    m_isRecording = recording;
    emit isRecordingChanged();
}

void ShortcutRecorder::setPressedModifiers(KeyCombination::Modifiers modifiers) {
    if (m_pressedModifiers == modifiers)
        return;
    m_pressedModifiers = modifiers;
    emit pressedModifiersChanged();
}
