#pragma once

#include <QString>
#include <QtGlobal>

#include <xcb/xcb.h>

// Small synchronous requests about other clients' windows, on Qt's own X connection. Each is one
// or two round trips to the X server.
namespace X11Windows {

// Qt's connection to the X server; null outside an X11 session.
xcb_connection_t* connection();
xcb_window_t rootWindow();
xcb_atom_t atom(const char* name);

// The window in front (`_NET_ACTIVE_WINDOW`); 0 when none.
xcb_window_t activeWindow();
// The process of the client that created `window`: X-Resource first, `_NET_WM_PID` when the
// server gives none. 0 when unknown.
qint32 processOfWindow(xcb_window_t window);
// The client that created `window`, by the resource base X-Resource gives it; 0 when unknown.
quint32 clientOfWindow(xcb_window_t window);
// The process of the client that created `window`, by X-Resource alone, on any connection `c`.
// 0 when the server cannot tell.
qint32 processOfClient(xcb_connection_t* c, xcb_window_t window);
// Both strings of WM_CLASS (instance and class), lower-cased, separated by a NUL.
QString windowClass(xcb_window_t window);

} // namespace X11Windows
