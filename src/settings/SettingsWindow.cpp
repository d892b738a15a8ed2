/*
 * Builds the scrollable Settings form and keeps its mode section and tab order current. The
 * constructor makes the view-model first, then the form's layout, then the sections, as each step
 * uses the one before. When the view-model reports another edited mode, that mode's section is
 * swapped for a new one in the same place. Row changes and swaps lead to one deferred ordering of
 * the tab chain, while showing the window orders it at once.
 */
#include "SettingsWindow.h"

#include "APIKeySection.h"
#include "AppModel.h"
#include "DockIconSection.h"
#include "FormNavigation.h"
#include "InstructionsSection.h"
#include "InstructionsSectionModel.h"
#include "LaunchAtLoginSection.h"
#include "ModePicker.h"
#include "ModesSection.h"
#include "ModesSectionModel.h"
#include "PermissionsSection.h"
#include "SettingsViewModel.h"
#include "ShortcutSection.h"
#include "TranslationSection.h"
#include "TranslationSectionModel.h"
#include "UpdatesSection.h"

#include <QAccessibleWidget>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int formMargin = 20;
constexpr int sectionSpacing = 22;

// A plain QWidget reads as a "filler" over AT-SPI: screen readers would not take the window for
// one, and find no title to say.
QAccessibleInterface* windowFactory(const QString& className, QObject* object) {
    // Qt asks with the object's class name, then those of its base classes; null for other names
    // lets it go on to its other factories.
    if (className == QLatin1String("SettingsWindow") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

SettingsWindow::SettingsWindow(AppModel& model, KeyEventMonitoring& monitoring, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_model(model) {
    // Qt's factory list belongs to the whole process: the static local adds the factory with the
    // first window only.
    static const bool installed = [] {
        QAccessible::installFactory(windowFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(windowID);
    setWindowTitle(tr("Réglages"));
    setFixedWidth(formWidth);
    setMinimumHeight(minimumFormHeight);
    resize(formWidth, defaultFormHeight);

    m_viewModel = new SettingsViewModel(model, this);

    m_form = new QWidget;
    m_sections = new QVBoxLayout(m_form);
    m_sections->setContentsMargins(formMargin, formMargin, formMargin, formMargin);
    m_sections->setSpacing(sectionSpacing);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The form follows the viewport's width; with the horizontal bar off, anything wider could not
    // be scrolled to.
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(m_form);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);

    // 1 to 4: languages, modes, common instructions, the edited mode's instructions.
    m_translation = new TranslationSection(m_viewModel->makeTranslationSection());
    addSection(m_translation);
    m_modes = new ModesSection(m_viewModel->makeModesSection());
    addSection(m_modes);
    m_commonInstructions = new InstructionsSection(m_viewModel->makeCommonInstructionsSection());
    addSection(m_commonInstructions);
    m_modeInstructions = makeModeInstructionsSection();
    addSection(m_modeInstructions);

    // 5 to 10: shortcut, DeepL key, taskbar presence, launch at login, updates, permissions.
    const OpenURL openURL = [&model](const QUrl& url) { model.openURL(url); };
    addSection(new ShortcutSection(model, monitoring, model.keyboardLayout()));
    addSection(new APIKeySection(model, openURL));
    addSection(new DockIconSection(model));
    addSection(new LaunchAtLoginSection(model.launchAtLogin()));
    addSection(new UpdatesSection(model.updater()));
    addSection(new PermissionsSection(model.permission(), model.failureNotifier(), openURL));

    // Takes up spare height, so the sections stay together at the top of a tall window.
    m_sections->addStretch(1);

    connect(m_viewModel, &SettingsViewModel::editedModeChanged, this,
            &SettingsWindow::replaceModeInstructionsSection);
    new QShortcut(QKeySequence::Close, this, this, &QWidget::close);
}

SettingsWindow::~SettingsWindow() = default;

QList<QWidget*> SettingsWindow::sections() const {
    QList<QWidget*> sections;
    // The stretch is a layout item too, but has no widget, and is skipped.
    for (int i = 0; i < m_sections->count(); ++i)
        if (QWidget* section = m_sections->itemAt(i)->widget())
            sections.append(section);
    return sections;
}

void SettingsWindow::addSection(QWidget* section) {
    // Before a trailing stretch, else at the end: with ten sections and the stretch, the count is
    // 11 and the index 10.
    const int stretch =
        m_sections->count() > 0 && m_sections->itemAt(m_sections->count() - 1)->spacerItem()
            ? m_sections->count() - 1
            : m_sections->count();
    m_sections->insertWidget(stretch, section);
    // findChildren looks at descendants only, so a section that is itself a group is connected
    // separately below.
    for (SettingsGroup* group : section->findChildren<SettingsGroup*>())
        connect(group, &SettingsGroup::rowsChanged, this, &SettingsWindow::scheduleTabOrder);
    if (auto* group = qobject_cast<SettingsGroup*>(section))
        connect(group, &SettingsGroup::rowsChanged, this, &SettingsWindow::scheduleTabOrder);
    scheduleTabOrder();
}

InstructionsSection* SettingsWindow::makeModeInstructionsSection() {
    // The picker is part of the section it switches, so it is replaced along with it.
    auto* picker = new ModePicker(*m_viewModel);
    return new InstructionsSection(m_viewModel->makeModeInstructionsSection(),
                                   SettingsGroup::labelledRow(tr("Mode"), picker));
}

// The section belongs to one mode: another edited mode gets a section of its own, with no
// instruction focused.
void SettingsWindow::replaceModeInstructionsSection() {
    InstructionsSection* old = m_modeInstructions;
    // Read before the old section is hidden, since hiding it takes the focus away from its picker.
    const bool pickerHadFocus =
        old && old->isAncestorOf(focusWidget()) && qobject_cast<ModePicker*>(focusWidget());
    InstructionsSection* replacement = makeModeInstructionsSection();
    const int index = old ? m_sections->indexOf(old) : m_sections->count();
    FormNavigation::insertInReadingOrder(m_sections, index, replacement);
    // The replacement does not pass through addSection, so its row changes are connected here.
    connect(replacement, &SettingsGroup::rowsChanged, this, &SettingsWindow::scheduleTabOrder);
    m_modeInstructions = replacement;
    if (old) {
        // Deletion waits for the event loop and leaving the layout does not hide a widget: without
        // this the old section could still be drawn over the form.
        old->hide();
        m_sections->removeWidget(old);
        // It may be the picker's own signal that brought us here.
        old->deleteLater();
    }
    if (pickerHadFocus)
        if (auto* picker = replacement->findChild<ModePicker*>())
            picker->setFocus(Qt::OtherFocusReason);
    scheduleTabOrder();
}

void SettingsWindow::scheduleTabOrder() {
    if (m_tabOrderPending)
        return;
    m_tabOrderPending = true;
    // Runs once the event loop is reached again, so a burst of row changes costs one pass. With
    // the window as context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the ordering, so that a later change can schedule another pass.
        m_tabOrderPending = false;
        FormNavigation::orderTabChain(m_form);
    });
}

void SettingsWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormNavigation::orderTabChain(m_form);
}
