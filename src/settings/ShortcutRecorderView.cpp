#include "ShortcutRecorderView.h"

#include "PlainText.h"
#include "ShortcutRecorder.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

ShortcutRecorderView::ShortcutRecorderView(ShortcutRecorder& recorder, QWidget* parent)
    : QWidget(parent)
    , m_recorder(recorder)
    , m_cancel(new QPushButton(tr("Annuler"), this))
    , m_control(new QPushButton(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_cancel, 0, Qt::AlignVCenter);
    layout->addWidget(m_control, 0, Qt::AlignVCenter);
    m_cancel->setObjectName(QStringLiteral("cancelRecording"));
    m_control->setObjectName(QStringLiteral("recorderControl"));
    m_control->setMinimumWidth(90);
    m_control->setAccessibleName(tr("Raccourci de Traduire et remplacer la sélection"));
    // Activating the button toggles the recording itself, never a dialog's default button.
    m_control->setAutoDefault(false);
    m_cancel->setAutoDefault(false);

    connect(m_cancel, &QPushButton::clicked, &recorder, &ShortcutRecorder::end);
    connect(m_control, &QPushButton::clicked, this, &ShortcutRecorderView::toggle);
    connect(&recorder, &ShortcutRecorder::isRecordingChanged, this, &ShortcutRecorderView::refresh);
    connect(&recorder, &ShortcutRecorder::pressedModifiersChanged, this,
            &ShortcutRecorderView::refresh);
    // Brings the buttons in line with the recorder before its first signal; the shortcut captions
    // stay empty until setShortcut is called.
    refresh();
}

void ShortcutRecorderView::setShortcut(const QString& shortcut, const QString& spokenShortcut) {
    m_shortcut = shortcut;
    m_spokenShortcut = spokenShortcut;
    refresh();
}

// If the held modifiers are named Ctrl and Maj, the caption while recording is "Ctrl+Maj+…"; the
// stored shortcut comes back once the recording is over.
QString ShortcutRecorderView::labelText(bool isRecording,
                                        KeyCombination::Modifiers pressedModifiers,
                                        const QString& shortcut) {
    if (!isRecording)
        return shortcut;
    if (!pressedModifiers.isEmpty())
        return pressedModifiers.keyNames().join(QLatin1Char('+')) + QStringLiteral("+…");
    return tr("Tapez un raccourci…");
}

bool ShortcutRecorderView::event(QEvent* event) {
    // The window passes its deactivation down to its visible widgets.
    if (event->type() == QEvent::WindowDeactivate)
        m_recorder.end();
    // The base class still gets the event, since ending the recording does not consume it.
    return QWidget::event(event);
}

// Called whether or not a recording runs, as in event, so end has to accept an idle recorder.
void ShortcutRecorderView::hideEvent(QHideEvent* event) {
    m_recorder.end();
    QWidget::hideEvent(event);
}

void ShortcutRecorderView::toggle() {
    if (m_recorder.isRecording())
        m_recorder.end();
    // A screen reader or voice control can press the control while another window is in front:
    // no key would reach the recording, and no deactivation would end it.
    else if (isActiveWindow())
        m_recorder.begin();
}

void ShortcutRecorderView::refresh() {
    const bool recording = m_recorder.isRecording();
    m_cancel->setVisible(recording);
    m_control->setText(
        PlainText::forButton(labelText(recording, m_recorder.pressedModifiers(), m_shortcut)));
    // While recording, the value does not follow the held modifiers, unlike the caption. The
    // two-argument arg below fills both places in one pass, so a "%2" inside the value would stay
    // as text.
    const QString value = recording ? tr("En attente d'un raccourci") : m_spokenShortcut;
    // AT-SPI has no text value for a button: the value and the hint are its description.
    m_control->setAccessibleDescription(
        QStringLiteral("%1. %2").arg(value, tr("Activez pour enregistrer un nouveau raccourci")));
}
