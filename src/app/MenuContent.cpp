/*
 * Builds the tray menu from the model and builds it again when the modes, the active mode, the
 * activity, the shortcut or its error changes. The QMenu itself is kept and only emptied, so the
 * reference given by menu() holds for the life of this object. Picking a mode only writes it to
 * the settings; the check mark moves when their signal leads back to rebuild().
 */
#include "MenuContent.h"

#include "AppModel.h"
#include "CheckForUpdatesButton.h"
#include "LocalizedFormat.h"
#include "SettingsStore.h"
#include "TranslateSelectionCoordinator.h"

#include <QActionGroup>
#include <QMenu>

namespace {

// A mode's name is the user's own text: shown as it is, never as a mnemonic.
QString literalMenuText(QString text) {
    // Qt reads a single ampersand as a mnemonic mark: "R&D" becomes "R&&D", which the menu shows
    // as "R&D".
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

MenuContent::MenuContent(AppModel& model, Actions actions, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_actions(std::move(actions))
    , m_menu(std::make_unique<QMenu>()) {
    m_menu->setObjectName(QStringLiteral("trayMenu"));
    // Its parent is this object and not the menu: QMenu::clear() deletes the actions the menu
    // owns, and this one must survive to be added again on each rebuild.
    m_checkForUpdates = new CheckForUpdatesButton(model.updater(), this);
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
    // The group is a child of this object, so clearing the menu would leave it behind. The pointer
    // is set to null because a menu with fewer than two modes creates no new group, and the next
    // rebuild would otherwise delete the old one twice.
    delete std::exchange(m_modeGroup, nullptr);
    m_menu->clear();
    QAction* status = m_menu->addAction(literalMenuText(statusText()));
    status->setEnabled(false);

    // With a single mode there is nothing to choose. The picker ends with its own separator, so
    // one is added here only in its absence.
    if (m_model.settings().modes().size() >= 2)
        addModePicker();
    else
        m_menu->addSeparator();

    m_menu->addAction(tr("Assistant de configuration…"), this,
                      [this] { m_actions.openOnboarding(); });
    m_menu->addAction(m_checkForUpdates);
    QAction* settings =
        m_menu->addAction(tr("Réglages…"), this, [this] { m_actions.openSettings(); });
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QAction* quit = m_menu->addAction(tr("Quitter Vernel"), this, [this] { m_actions.quit(); });
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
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
        // setChecked() does not emit triggered, so filling the menu never writes a mode back to
        // the settings.
        item->setChecked(mode.id == settings.activeModeID());
        item->setData(mode.id);
        group->addAction(item);
        // The handler runs long after this loop, so it keeps a copy of the id and not a reference
        // into the list of modes.
        const QUuid id = mode.id;
        connect(item, &QAction::triggered, this, [&settings, id] { settings.setActiveModeID(id); });
    }
    m_menu->addSeparator();
}
