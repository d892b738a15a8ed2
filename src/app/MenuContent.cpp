/*
 * Keeps one QMenu for its whole life and refills it whenever the modes, the active mode, the
 * activity, the shortcut error or the shortcut caption changes. The update check, Settings and
 * quit actions are children of this object, so clearing the menu only detaches them, while the
 * entries the menu creates itself are deleted. Picking a mode writes to the settings store, whose
 * change signal leads back to a rebuild.
 */
#include "MenuContent.h"

#include "AppModel.h"
#include "CheckForUpdatesButton.h"
#include "LocalizedFormat.h"
#include "SettingsStore.h"
#include "TranslateSelectionCoordinator.h"

#include <QActionGroup>
#include <QMenu>
#include <QShortcut>

namespace {

// A mode's name is the user's own text: shown as it is, never as a mnemonic.
QString literalMenuText(QString text) {
    // Qt menus read a single ampersand as a mnemonic mark, so "A&B" becomes "A&&B" here and is
    // drawn as "A&B".
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

MenuContent::MenuContent(AppModel& model, Actions actions, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_actions(std::move(actions))
    , m_menu(std::make_unique<QMenu>()) {
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    m_checkForUpdates = new CheckForUpdatesButton(model.updater(), this);
    m_settings = new QAction(tr("Réglages…"), this);
    m_settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    connect(m_settings, &QAction::triggered, this, [this] { m_actions.openSettings(); });
    m_quit = new QAction(tr("Quitter Vernel"), this);
    m_quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(m_quit, &QAction::triggered, this, [this] { m_actions.quit(); });
    // The open menu is a window of its own, which the actions' shortcuts do not reach.
    for (QAction* action : windowActions()) {
        // The shortcut is a child of the menu and not one of its actions, so it survives the
        // clear() in each rebuild and is set up only once.
        auto* inMenu = new QShortcut(action->shortcut(), m_menu.get());
        connect(inMenu, &QShortcut::activated, action, [this, action] {
            m_menu->hide();
            action->trigger();
        });
    }
    const SettingsStore& settings = model.settings();
    connect(&settings, &SettingsStore::modesChanged, this, &MenuContent::rebuild);
    connect(&settings, &SettingsStore::activeModeIDChanged, this, &MenuContent::rebuild);
    connect(&model.coordinator(), &TranslateSelectionCoordinator::activityChanged, this,
            &MenuContent::rebuild);
    connect(&model, &AppModel::hotKeyErrorChanged, this, &MenuContent::rebuild);
    connect(&model, &AppModel::shortcutDisplayChanged, this, &MenuContent::rebuild);
    rebuild();
}

MenuContent::~MenuContent() = default;

// A shortcut error hides any activity. The failure is dereferenced only once isFailed() holds;
// every other state reads as ready.
QString MenuContent::statusText() const {
    if (m_model.hasHotKeyError())
        return LocalizedFormat::withString(tr("Le raccourci %@ n'a pas pu être activé"),
                                           m_model.shortcutDisplay());
    const TranslationActivity activity = m_model.coordinator().activity();
    if (activity.isTranslating())
        return tr("Traduction…");
    if (activity.isFailed())
        return activity.failure()->description();
    return tr("Prêt");
}

void MenuContent::rebuild() {
    // The group belongs to this object, so clear() would leave it behind and one more would pile
    // up with each rebuild. On the first call the pointer is null and the delete does nothing.
    delete std::exchange(m_modeGroup, nullptr);
    m_menu->clear();
    QAction* status = m_menu->addAction(literalMenuText(statusText()));
    status->setEnabled(false);

    // With fewer than two modes there is nothing to choose, so a plain separator takes the place
    // of the picker.
    if (m_model.settings().modes().size() >= 2)
        addModePicker();
    else
        m_menu->addSeparator();

    m_menu->addAction(tr("Assistant de configuration…"), this,
                      [this] { m_actions.openOnboarding(); });
    m_menu->addAction(m_checkForUpdates);
    m_menu->addAction(m_settings);
    m_menu->addAction(m_quit);
}

void MenuContent::addModePicker() {
    SettingsStore& settings = m_model.settings();
    m_menu->addSection(tr("Mode"));
    auto* group = new QActionGroup(this);
    group->setExclusive(true);
    m_modeGroup = group;
    for (const TranslationMode& mode : settings.modes()) {
        const QString name = mode.displayName(settings.modePosition(mode.id));
        QAction* item = m_menu->addAction(literalMenuText(name));
        item->setCheckable(true);
        // Setting the check mark in code does not emit triggered, so a rebuild never writes the
        // active mode back to the store.
        item->setChecked(mode.id == settings.activeModeID());
        item->setData(mode.id);
        group->addAction(item);
        // The handler keeps its own copy of the identifier, since the list element behind mode may
        // be gone by the time the entry is clicked.
        const QUuid id = mode.id;
        connect(item, &QAction::triggered, this, [&settings, id] { settings.setActiveModeID(id); });
    }
    m_menu->addSeparator();
}
