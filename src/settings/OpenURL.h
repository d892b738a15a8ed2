#pragma once

#include <QUrl>

#include <functional>

// Opens a web page or a desktop settings page in the user's own application for it.
using OpenURL = std::function<void(const QUrl& url)>;
