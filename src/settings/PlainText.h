#pragma once

#include <QString>

// Texts shown as they are: a shortcut caption or a user's text never turns into a mnemonic.
namespace PlainText {

// `text` for a button's or a check box's label, its "&" kept as a character.
inline QString forButton(QString text) {
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace PlainText
