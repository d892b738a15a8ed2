#pragma once

#include <QWidget>

class AppUpdater;
class FormSwitch;
class QLabel;
class SettingsGroup;

// The "Mises à jour" section: the automatic checks switch and the installed version.
class UpdatesSection final : public QWidget {
    Q_OBJECT

public:
    // `updater` must outlive the section.
    explicit UpdatesSection(AppUpdater& updater, QWidget* parent = nullptr);

    // "1.2 (45)": the short version and the build, each "?" when missing.
    static QString versionText(const QString& shortVersion, const QString& build);
    // This program's version and build number.
    static QString installedVersion();

    SettingsGroup* group() const { return m_group; }
    FormSwitch* toggle() const { return m_toggle; }
    QLabel* versionLabel() const { return m_version; }

private:
    AppUpdater& m_updater;
    SettingsGroup* m_group;
    FormSwitch* m_toggle;
    QLabel* m_version;
};
