/*
 * Tries the connection with xcb alone and drops it at once, so the answer needs no Qt application
 * object.
 */
#include "X11Display.h"

#include "LocalizedFormat.h"

#include <QCoreApplication>

#include <xcb/xcb.h>

QString X11Display::unavailabilityReason() {
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty())
        return QCoreApplication::translate(
            "X11Display",
            "Vernel a besoin d'une session X11 : la variable DISPLAY n'est pas définie.");
    // Even a failed xcb_connect returns a non-null object to disconnect; the error is read first,
    // since disconnecting ends the connection's life.
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const bool failed = xcb_connection_has_error(connection) != 0;
    xcb_disconnect(connection);
    if (failed)
        return LocalizedFormat::withString(
            QCoreApplication::translate("X11Display",
                                        "Vernel ne peut pas se connecter à l'affichage X11 %@."),
            QString::fromLocal8Bit(display));
    return {};
}
