#include "TextLimits.h"

#include <QTextBoundaryFinder>

QString clamped(const QString& text, int maxUTF16) {
    if (text.size() <= maxUTF16)
        return text;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (qsizetype next = graphemes.toNextBoundary(); next >= 0 && next <= maxUTF16;
         next = graphemes.toNextBoundary())
        end = next;
    return text.left(end);
}
