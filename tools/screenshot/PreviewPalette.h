#pragma once

#include <QPalette>

// A dark desktop palette for the pictures of Vernel's windows: what a dark GTK or KDE theme gives
// a Qt application, links included.
QPalette previewDarkPalette();
