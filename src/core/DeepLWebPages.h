#pragma once

#include <QUrl>

// The service's own web pages, opened in the user's browser. Link labels that name the site show
// `host()`.
namespace DeepLWebPages {

// The service's public web host.
QString host();

QUrl signUp();         // "/pro-api"
QUrl apiKeys();        // "/your-account/keys"
QUrl accountSummary(); // "/your-account/summary"

} // namespace DeepLWebPages
