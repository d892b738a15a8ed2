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
    if (end == 0 && maxUTF16 > 0) {
        // Not even the first character fits (a letter under hundreds of marks): cutting inside it
        // keeps a text where dropping it would leave nothing, but never inside a surrogate pair.
        end = maxUTF16;
        if (text.at(end).isLowSurrogate() && text.at(end - 1).isHighSurrogate())
            --end;
    }
    return text.left(end);
}
