#include "OnboardingWindow.h"

#include "OnboardingAccessibility.h"
#include "OnboardingBottomBar.h"
#include "OnboardingButton.h"
#include "OnboardingFlowModel.h"
#include "OnboardingStepFactories.h"
#include "OnboardingStepStage.h"
#include "OnboardingStyle.h"
#include "WindowPresenter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>

OnboardingWindow::OnboardingWindow(AppModel& model, const KeyboardLayoutProviding& keyboardLayout,
                                   KeyEventMonitoring& keyEvents,
                                   std::function<bool()> reduceMotion,
                                   std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_model(model)
    , m_keyboardLayout(keyboardLayout)
    , m_keyEvents(keyEvents)
    , m_reduceMotion(std::move(reduceMotion))
    , m_openSettings(std::move(openSettings))
    , m_stage(new OnboardingStepStage(this)) {
    OnboardingAccessibility::install();
    setObjectName(WindowID::onboarding);
    setWindowTitle(tr("Bienvenue dans Vernel"));
    setFixedSize(fixedWidth, fixedHeight);
    buildVisit();
}

OnboardingWindow::~OnboardingWindow() = default;

QWidget* OnboardingWindow::page() const {
    return m_stage->page();
}

bool OnboardingWindow::isSliding() const {
    return m_stage->isSliding();
}

void OnboardingWindow::buildVisit() {
    if (m_flow) {
        // Later, not at once: the last visit's pages, still on their way out, were built over
        // these. A verification under way ends with its workflow.
        m_flow->disconnect(this);
        m_flow->deleteLater();
        m_bar->hide();
        m_bar->deleteLater();
    }
    m_flow = new OnboardingFlowModel(m_model, this);
    m_context.emplace(
        OnboardingStepContext{m_model, *m_flow, m_keyboardLayout, m_keyEvents, m_openSettings});
    m_bar = new OnboardingBottomBar(*m_flow, m_reduceMotion, this);
    m_bar->raise();
    placeBar();
    connect(m_flow, &OnboardingFlowModel::stepChanged, this, [this] {
        if (!m_starting && isVisible())
            showStep(true);
    });
    connect(m_flow, &OnboardingFlowModel::finished, this, &QWidget::close);
    // Access granted or a key saved: the control that had the focus has gone with what it asked
    // for (Qt hands the focus to whatever comes next, "Retour" on the key step), and what is left
    // to do is to go on.
    connect(m_flow, &OnboardingFlowModel::canContinueChanged, this, [this] {
        if (!m_starting && m_flow->canContinue() && m_bar->isPresent())
            m_bar->primaryButton().setFocus(Qt::OtherFocusReason);
    });
}

void OnboardingWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window mapped again by the desktop (after being minimized) keeps its step.
    if (event->spontaneous())
        return;
    if (m_visitEnded) {
        m_visitEnded = false;
        buildVisit();
    }
    m_starting = true;
    m_flow->startStep();
    m_starting = false;
    showStep(false);
    // In front of the application the user was in.
    activateWindow();
}

void OnboardingWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Closing ends the visit: the next opening starts afresh.
    if (!event->spontaneous()) {
        m_stage->clear();
        m_visitEnded = true;
    }
}

void OnboardingWindow::showStep(bool animated) {
    const bool slide = animated && !(m_reduceMotion && m_reduceMotion());
    QWidget* page = OnboardingStepFactories::build(m_flow->step(), *m_context);
    // The bar is laid over the stage: the pages above it end where it begins.
    const bool showsBar = m_flow->showsBottomBar();
    page->setContentsMargins(0, 0, 0, showsBar ? m_bar->sizeHint().height() : 0);
    using Slide = OnboardingStepStage::Slide;
    m_stage->present(page, !slide                      ? Slide::none
                           : m_flow->isMovingForward() ? Slide::forward
                                                       : Slide::backward);
    m_bar->setPresent(showsBar, slide);
    focusDefaultControl(page);
}

// The way forward takes the focus when it can be pressed, else the step's first control.
void OnboardingWindow::focusDefaultControl(QWidget* page) {
    QWidget* target = nullptr;
    if (m_bar->isPresent() && m_bar->primaryButton().isEnabled())
        target = &m_bar->primaryButton();
    for (QWidget* widget = page->nextInFocusChain(); !target && widget != page;
         widget = widget->nextInFocusChain()) {
        if (page->isAncestorOf(widget) && widget->isEnabled() &&
            (widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(page))
            target = widget;
    }
    if (!target && m_bar->isPresent())
        target = &m_bar->backButton();
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

QPushButton* OnboardingWindow::defaultButton() const {
    if (QWidget* current = page()) {
        for (auto* button : current->findChildren<QPushButton*>()) {
            if (button->isDefault() && button->isVisibleTo(current))
                return button->isEnabled() ? button : nullptr;
        }
    }
    if (m_bar->isPresent() && m_bar->primaryButton().isEnabled())
        return &m_bar->primaryButton();
    return nullptr;
}

void OnboardingWindow::keyPressEvent(QKeyEvent* event) {
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // A text field acts on Return itself (the key field submits its key), and lets it go on.
    const bool inField = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (isReturn && !inField && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (QPushButton* button = defaultButton())
            button->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OnboardingWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    QColor tint = OnboardingStyle::tint(palette());
    QLinearGradient gradient(QPointF(width() / 2.0, 0), QPointF(width() / 2.0, height() * 0.7));
    tint.setAlphaF(0.22f);
    gradient.setColorAt(0, tint);
    tint.setAlphaF(0);
    gradient.setColorAt(1, tint);
    painter.fillRect(QRectF(0, 0, width(), height() * 0.7), gradient);
}

void OnboardingWindow::resizeEvent(QResizeEvent*) {
    m_stage->setGeometry(rect());
    placeBar();
}

void OnboardingWindow::placeBar() {
    const int height = m_bar->sizeHint().height();
    m_bar->setGeometry(0, this->height() - height, width(), height);
}
