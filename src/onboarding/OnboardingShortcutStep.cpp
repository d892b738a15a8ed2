#include "OnboardingShortcutStep.h"

#include "OnboardingButton.h"
#include "OnboardingCard.h"
#include "OnboardingKeycaps.h"
#include "OnboardingRowButton.h"
#include "OnboardingScrollArea.h"
#include "OnboardingShortcutStepModel.h"
#include "OnboardingStatusText.h"
#include "OnboardingStepLayout.h"
#include "ScreenReaderAnnouncer.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

using OnboardingStyle::TextStyle;

OnboardingShortcutStep::OnboardingShortcutStep(AppModel& model, KeyEventMonitoring& keyEvents,
                                               const KeyboardLayoutProviding& layout,
                                               QWidget* parent)
    : QWidget(parent)
    , m_model(new OnboardingShortcutStepModel(model, keyEvents, layout, this))
    , m_keycaps(new OnboardingKeycaps(m_model->caps(), TextStyle::largeTitle))
    , m_status(new OnboardingStatusText(TextStyle::callout, Qt::AlignHCenter))
    , m_cancel(new OnboardingButton(tr("Annuler"), OnboardingButton::Kind::standard))
    , m_reset(new OnboardingButton(tr("Rétablir Alt+T"), OnboardingButton::Kind::standard))
    , m_announcer(new ScreenReaderAnnouncer(this)) {
    // Room around the caps for the focus ring.
    auto* face = new QWidget;
    auto* faceLayout = new QHBoxLayout(face);
    faceLayout->setContentsMargins(10, 6, 10, 2);
    faceLayout->addWidget(m_keycaps);
    m_capsButton =
        new OnboardingRowButton(face, tr("Raccourci de Traduire et remplacer la sélection"));
    m_capsButton->setObjectName(QStringLiteral("keycapsButton"));
    m_capsButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_status->setObjectName(QStringLiteral("status"));
    m_cancel->setObjectName(QStringLiteral("cancelRecording"));
    m_reset->setObjectName(QStringLiteral("resetShortcut"));

    auto* buttons = new QWidget;
    auto* buttonsLayout = new QHBoxLayout(buttons);
    buttonsLayout->setContentsMargins(0, 0, 0, 0);
    buttonsLayout->addWidget(m_cancel);
    buttonsLayout->addWidget(m_reset);
    // As tall empty as with its button, so that the card keeps its height.
    buttons->setMinimumHeight(std::max(28, m_reset->sizeHint().height()));

    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(18);
    stack->addWidget(m_capsButton, 0, Qt::AlignHCenter);
    stack->addWidget(m_status);
    stack->addWidget(buttons, 0, Qt::AlignHCenter);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addWidget(new OnboardingScrollArea(new OnboardingStepLayout(
        tr("Votre raccourci"),
        tr("Sélectionnez un texte dans n'importe quelle app, puis appuyez sur ce raccourci : il "
           "est aussitôt remplacé par sa traduction."),
        new OnboardingCard(28, content))));

    connect(m_capsButton, &QAbstractButton::clicked, this, &OnboardingShortcutStep::toggle);
    connect(m_cancel, &QAbstractButton::clicked, m_model,
            &OnboardingShortcutStepModel::endRecording);
    connect(m_reset, &QAbstractButton::clicked, m_model,
            &OnboardingShortcutStepModel::resetToDefault);
    connect(m_model, &OnboardingShortcutStepModel::changed, this, &OnboardingShortcutStep::refresh);
    connect(m_model, &OnboardingShortcutStepModel::announcement, m_announcer,
            &ScreenReaderAnnouncer::announce);
    refresh();
}

OnboardingShortcutStep::~OnboardingShortcutStep() = default;

bool OnboardingShortcutStep::event(QEvent* event) {
    // Another window in front: the keyboard goes back to the global shortcut.
    if (event->type() == QEvent::WindowDeactivate)
        m_model->endRecording();
    // Handed on in every case, deactivation included: QWidget does its own work there, such as
    // passing the window's activation changes on to visible children.
    return QWidget::event(event);
}

void OnboardingShortcutStep::toggle() {
    // A screen reader or voice control can press the caps while another window is in front: no
    // key would reach the recording, and no deactivation would end it.
    if (m_model->isRecording() || isActiveWindow())
        m_model->toggleRecording();
}

// Neither this nor event() asks first whether a recording is running; the request goes to the
// recorder each time.
void OnboardingShortcutStep::hideEvent(QHideEvent* event) {
    m_model->endRecording();
    QWidget::hideEvent(event);
}

// The model has a single changed signal for all its values, so everything is copied again
// whichever of them moved.
void OnboardingShortcutStep::refresh() {
    m_keycaps->setKeys(m_model->caps());
    m_keycaps->setHighlighted(m_model->isRecording());
    // AT-SPI has no text value for a button: the value and the hint are its description.
    m_capsButton->setAccessibleDescription(QStringLiteral("%1. %2").arg(
        m_model->accessibleValue(), tr("Activez pour enregistrer un nouveau raccourci")));
    m_status->setStatus(m_model->status(), m_model->statusIsError()
                                               ? OnboardingStatusText::Tone::error
                                               : OnboardingStatusText::Tone::secondary);
    using Button = OnboardingShortcutStepModel::Button;
    // With Button::none both comparisons fail and the row stays empty at its minimum height.
    m_cancel->setVisible(m_model->button() == Button::cancel);
    m_reset->setVisible(m_model->button() == Button::reset);
}
