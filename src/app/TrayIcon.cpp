/*
 * Joins the label, which knows what to show, the menu and Qt's tray icon. A change of the label's
 * state or of the colour scheme leads to redraw(), which reads the state, picks the colours,
 * fetches the picture and sets icon and tooltip together. The model's requests for a window go
 * straight to the functions given by the caller.
 */
#include "TrayIcon.h"

#include "AppModel.h"
#include "MenuBarLabel.h"
#include "MenuContent.h"
#include "SymbolImage.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

TrayIcon::TrayIcon(AppModel& model, Clock& clock, std::function<bool()> reduceMotion,
                   Windows windows, QObject* parent)
    : QObject(parent)
    , m_label(std::make_unique<MenuBarLabel>(model.coordinator(), clock, std::move(reduceMotion)))
    , m_menu(std::make_unique<MenuContent>(
          model, MenuContent::Actions{windows.openSettings, windows.openOnboarding,
                                      [] { QApplication::quit(); }}))
    , m_tray(std::make_unique<QSystemTrayIcon>()) {
    // The function is copied into the connection, because `windows` ends with the constructor.
    connect(&model, &AppModel::settingsRequestChanged, this,
            [open = windows.openSettings] { open(); });
    connect(&model, &AppModel::onboardingRequestChanged, this,
            [open = windows.openOnboarding] { open(); });
    connect(m_label.get(), &MenuBarLabel::iconStateChanged, this, &TrayIcon::redraw);
    // Qt does not take ownership of the context menu. The tray icon is declared after the menu in
    // the class, so it is destroyed first and never points to a dead menu.
    m_tray->setContextMenu(&m_menu->menu());
    // A left click opens the same menu, as the menu bar does.
    connect(m_tray.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    m_menu->menu().popup(QCursor::pos());
            });
    // Drawn before show(), so that the tray icon never appears without a picture.
    redraw();
    // Shown whether or not a tray exists yet: Qt embeds the icon when one appears (a panel that
    // starts after Vernel at login).
    m_tray->show();
}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::isVisible() const {
    return m_tray->isVisible();
}

TrayIcon::Tint TrayIcon::tint(ColorScheme scheme) {
    const QColor light(0xf2, 0xf2, 0xf2);
    const QColor dark(0x24, 0x24, 0x24);
    auto translucent = [](QColor color, double alpha) {
        color.setAlphaF(float(alpha));
        return color;
    };
    // With a known scheme the contour is only a help, at 0.55 opacity. With an unknown one the
    // dark glyph may land on a dark panel, where the contour alone makes it visible, hence 0.9.
    switch (scheme) {
    case ColorScheme::dark:
        return {light, translucent(Qt::black, 0.55)};
    case ColorScheme::light:
        return {dark, translucent(Qt::white, 0.55)};
    case ColorScheme::unknown:
        break;
    }
    // Nothing says what the panel is: a dark glyph with a light contour reads on both.
    return {dark, translucent(Qt::white, 0.9)};
}

void TrayIcon::setColorScheme(ColorScheme scheme) {
    if (scheme == m_scheme)
        return;
    m_scheme = scheme;
    redraw();
}

QIcon TrayIcon::icon() const {
    return m_tray->icon();
}

QString TrayIcon::toolTip() const {
    return m_tray->toolTip();
}

void TrayIcon::redraw() {
    const MenuBarIconState state = m_label->iconState();
    const Tint colors = tint(m_scheme);
    QIcon icon = SymbolImage::icon(state.symbol, state.variableValue, colors.glyph, colors.outline);
    // A symbol whose image is absent or unreadable gives a null icon. The normal symbol then takes
    // its place, while the tooltip still tells the real state.
    if (icon.isNull()) {
        icon =
            SymbolImage::icon(QStringLiteral("character.bubble"), 1, colors.glyph, colors.outline);
    }
    m_tray->setIcon(icon);
    m_tray->setToolTip(state.spokenDescription);
}
