/*
 * Keeps one switch in step with the stored taskbar choice. A flip goes to the model, while changes
 * of the setting from elsewhere arrive through the store's signal.
 */
#include "DockIconSection.h"

#include "AppModel.h"
#include "FormSwitch.h"
#include "SettingsGroup.h"
#include "SettingsStore.h"

#include <QVBoxLayout>

DockIconSection::DockIconSection(AppModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_group(new SettingsGroup(tr("Barre des tâches"), this))
    , m_toggle(new FormSwitch(tr("Afficher Vernel dans la barre des tâches"))) {
    setObjectName(QStringLiteral("dockIconSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_group);
    m_toggle->setObjectName(QStringLiteral("showsDockIcon"));
    m_group->addRow(m_toggle);
    m_group->setFooter(
        tr("Masquée, Vernel reste accessible depuis son menu dans la zone de notification."));

    SettingsStore& settings = model.settings();
    m_toggle->showState(settings.showsDockIcon());
    connect(m_toggle, &FormSwitch::flipped, this, [this, &settings](bool shows) {
        m_model.setShowsDockIcon(shows);
        // The stored value is read back rather than assumed: if the store still holds the old
        // choice, the switch returns to it. showState() emits no flip, so this cannot loop.
        m_toggle->showState(settings.showsDockIcon());
    });
    connect(&settings, &SettingsStore::showsDockIconChanged, m_toggle,
            [this, &settings] { m_toggle->showState(settings.showsDockIcon()); });
}
