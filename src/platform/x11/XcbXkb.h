#pragma once

// <xcb/xkb.h> names a structure field "explicit", a C++ keyword: include it only through here.
#include <xcb/xcb.h>

#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
