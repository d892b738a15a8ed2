#include "TrayIcon.h"

#include "AppModel.h"
#include "MenuBarLabel.h"
#include "MenuContent.h"
#include "SymbolImage.h"

#include <QApplication>
#include <QMenu>
#include <QPalette>
#include <QSystemTrayIcon>

TrayIcon::TrayIcon(AppModel& model, Clock& clock, std::function<bool()> reduceMotion,
                   Windows windows, QObject* parent)
    : QObject(parent)
    , m_label(std::make_unique<MenuBarLabel>(model.coordinator(), clock, std::move(reduceMotion)))
    , m_menu(std::make_unique<MenuContent>(
          model, MenuContent::Actions{windows.openSettings, windows.openOnboarding,
                                      [] { QApplication::quit(); }}))
    , m_tray(std::make_unique<QSystemTrayIcon>()) {
    connect(&model, &AppModel::settingsRequestChanged, this,
            [open = windows.openSettings] { open(); });
    connect(&model, &AppModel::onboardingRequestChanged, this,
            [open = windows.openOnboarding] { open(); });
    connect(m_label.get(), &MenuBarLabel::iconStateChanged, this, &TrayIcon::redraw);
    m_tray->setContextMenu(&m_menu->menu());
    // A left click opens the same menu, as the menu bar does.
    connect(m_tray.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    m_menu->menu().popup(QCursor::pos());
            });
    redraw();
    if (QSystemTrayIcon::isSystemTrayAvailable())
        m_tray->show();
}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::isVisible() const {
    return m_tray->isVisible();
}

void TrayIcon::redraw() {
    const MenuBarIconState state = m_label->iconState();
    const QColor tint = QApplication::palette().color(QPalette::WindowText);
    QIcon icon = SymbolImage::icon(state.symbol, state.variableValue, tint);
    if (icon.isNull())
        icon = SymbolImage::icon(QStringLiteral("character.bubble"), 1, tint);
    m_tray->setIcon(icon);
    m_tray->setToolTip(state.spokenDescription);
}
