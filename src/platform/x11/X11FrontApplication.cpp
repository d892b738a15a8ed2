/*
 * Starts from the active window and derives the rest from it: the window gives a process and a
 * class, the process decides the Electron flag and the class the terminal flag.
 */
#include "X11FrontApplication.h"

#include "ElectronProbe.h"
#include "X11Windows.h"

#include <QSet>

FrontApplication X11FrontApplication::frontApplication() {
    FrontApplication front;
    front.windowIdentifier = X11Windows::activeWindow();
    // With no active window there is nothing to look up: the other fields keep their defaults.
    if (front.windowIdentifier == 0)
        return front;
    front.processIdentifier = X11Windows::processOfWindow(front.windowIdentifier);
    front.isTerminal = isTerminalClass(X11Windows::windowClass(front.windowIdentifier));
    front.prefersPasteboard = ElectronProbe::isElectron(front.processIdentifier);
    return front;
}

bool X11FrontApplication::isTerminalClass(const QString& windowClass) {
    // Matching is exact and case-sensitive, so entries must be lower-case like the class passed
    // in.
    static const QSet<QString> terminals = {
        QStringLiteral("xterm"),
        QStringLiteral("uxterm"),
        QStringLiteral("gnome-terminal"),
        QStringLiteral("gnome-terminal-server"),
        QStringLiteral("konsole"),
        QStringLiteral("xfce4-terminal"),
        QStringLiteral("mate-terminal"),
        QStringLiteral("lxterminal"),
        QStringLiteral("qterminal"),
        QStringLiteral("terminator"),
        QStringLiteral("tilix"),
        QStringLiteral("alacritty"),
        QStringLiteral("kitty"),
        QStringLiteral("urxvt"),
        QStringLiteral("rxvt"),
        QStringLiteral("st-256color"),
        QStringLiteral("st"),
        QStringLiteral("sakura"),
        QStringLiteral("guake"),
        QStringLiteral("yakuake"),
        QStringLiteral("terminology"),
        QStringLiteral("wezterm"),
        QStringLiteral("org.wezfurlong.wezterm"),
        QStringLiteral("cool-retro-term"),
        QStringLiteral("eterm"),
        QStringLiteral("tilda"),
        QStringLiteral("kgx"),
        QStringLiteral("org.gnome.console"),
        QStringLiteral("foot"),
        QStringLiteral("ptyxis"),
    };
    // Either part may match: "gnome-terminal-server", NUL, "gnome-terminal" gives two names to
    // try. Whole names are compared, so "st" does not match "steam", and a trailing NUL adds no
    // empty name.
    for (const QString& name : windowClass.split(QChar(0), Qt::SkipEmptyParts)) {
        if (terminals.contains(name))
            return true;
    }
    return false;
}
