/*
 * Builds the settings group with the automatic checks switch and the installed version. The
 * updater holds the setting: its value is shown at construction, a flip is written to it and read
 * back, and its change signal updates the switch.
 */
#include "UpdatesSection.h"

#include "AppUpdater.h"
#include "FormSwitch.h"
#include "Identity.h"
#include "SettingsGroup.h"

#include <QLabel>
#include <QVBoxLayout>

UpdatesSection::UpdatesSection(AppUpdater& updater, QWidget* parent)
    : QWidget(parent)
    , m_updater(updater)
    , m_group(new SettingsGroup(tr("Mises à jour"), this))
    , m_toggle(new FormSwitch(tr("Rechercher automatiquement les mises à jour")))
    , m_version(new QLabel(installedVersion())) {
    setObjectName(QStringLiteral("updatesSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_group);
    m_toggle->setObjectName(QStringLiteral("automaticUpdates"));
    m_group->addRow(m_toggle);
    m_version->setObjectName(QStringLiteral("installedVersion"));
    // With the default format, QLabel would render text that looks like rich text as markup.
    m_version->setTextFormat(Qt::PlainText);
    // Selectable, so that it can be copied into a bug report.
    m_version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_group->addRow(tr("Version installée"), m_version);
    m_group->setFooter(tr("Vernel vérifie une fois par jour si une nouvelle version existe et "
                          "propose de l'installer."));

    m_toggle->showState(updater.automaticallyChecksForUpdates());
    // Reading the value back makes the switch follow what the updater holds after the call, not
    // what was clicked.
    connect(m_toggle, &FormSwitch::flipped, this, [this](bool enabled) {
        m_updater.setAutomaticallyChecksForUpdates(enabled);
        m_toggle->showState(m_updater.automaticallyChecksForUpdates());
    });
    connect(&updater, &AppUpdater::automaticallyChecksForUpdatesChanged, m_toggle,
            &FormSwitch::showState);
}

QString UpdatesSection::versionText(const QString& shortVersion, const QString& build) {
    // Each part is replaced on its own, so "1.2" with an empty build gives "1.2 (?)".
    const auto known = [](const QString& part) {
        return part.isEmpty() ? QStringLiteral("?") : part;
    };
    return known(shortVersion) + QStringLiteral(" (") + known(build) + QLatin1Char(')');
}

QString UpdatesSection::installedVersion() {
    return versionText(Identity::shortVersion(), Identity::buildNumber());
}
