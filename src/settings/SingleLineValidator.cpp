/*
 * Rewrites a line edit's text in place, turning line breaks into spaces, and accepts every input.
 */
#include "SingleLineValidator.h"

namespace {

bool isLineBreak(QChar character) {
    switch (character.unicode()) {
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case 0x0085: // next line
    case QChar::LineSeparator:
    case QChar::ParagraphSeparator:
        return true;
    default:
        return false;
    }
}

} // namespace

QValidator::State SingleLineValidator::validate(QString& input, int& position) const {
    QString line;
    line.reserve(input.size());
    int cursor = position;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const QChar character = input.at(i);
        if (!isLineBreak(character)) {
            line.append(character);
            continue;
        }
        line.append(QLatin1Char(' '));
        if (character == QLatin1Char('\r') && i + 1 < input.size() &&
            input.at(i + 1) == QLatin1Char('\n')) {
            // The pair shrinks to one space, so a cursor beyond it moves back by one: "a\r\nb"
            // with the cursor at 4 becomes "a b" with the cursor at 3. Other breaks keep the
            // length.
            ++i;
            if (i < position)
                --cursor;
        }
    }
    if (line != input) {
        input = line;
        position = cursor;
    }
    return Acceptable;
}
