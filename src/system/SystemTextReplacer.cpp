#include "SystemTextReplacer.h"

#include "FocusedTextAccessing.h"
#include "FrontApplicationProviding.h"
#include "Logging.h"
#include "PasteboardTextTransferring.h"

namespace {

// Canonically equivalent texts are the same text.
bool sameText(const QString& a, const QString& b) {
    return a == b ||
           a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

// The part of `value` at [location, location + length), when the value is that long.
std::optional<QString> part(const QString& value, qint64 location, qint64 length) {
    // A value of 5 characters with location 3 and length 4 gives nothing, since 5 < 7; mid alone
    // would clip and return a shorter text.
    if (location < 0 || length < 0 || value.size() < location + length)
        return std::nullopt;
    return value.mid(location, length);
}

// The window of the read is still the one in front.
bool isTarget(const FrontApplication& front, const Selection& selection) {
    return front.processIdentifier != 0 && front.processIdentifier == selection.processIdentifier &&
           front.windowIdentifier == selection.windowIdentifier;
}

} // namespace

SystemTextReplacer::SystemTextReplacer(FrontApplicationProviding& front,
                                       FocusedTextAccessing& focus,
                                       PasteboardTextTransferring& transfer)
    : m_front(front)
    , m_focus(focus)
    , m_transfer(transfer) {}

QCoro::Task<Result<void, SelectionError>> SystemTextReplacer::replace(Selection selection,
                                                                      QString text) {
    const FrontApplication front = m_front.frontApplication();
    if (!isTarget(front, selection)) {
        qCDebug(lcSelection, "Remplacement abandonné : une autre fenêtre est au premier plan");
        co_return fail(SelectionError(SelectionError::Kind::targetChanged));
    }
    const PasteboardTextTransferring::TargetCheck stillInFront = [this, selection] {
        return isTarget(m_front.frontApplication(), selection);
    };

    if (selection.source.isAccessibility()) {
        const FocusedTextElement& element = selection.source.element();
        const std::optional<TextRange> range = selection.source.range();
        const char* why = "texte non modifiable par AT-SPI";
        if (m_focus.isSelectedTextSettable(element)) {
            const Outcome outcome = replaceViaAccessibility(text, element, range, selection.text);
            if (outcome == Outcome::unknown) {
                // A paste could put the replacement in twice, or over what is left of the user's
                // text: the field stays as the application holds it, and the press fails. Of the
                // failures the user is told of, "the target changed" is the one nearest the truth:
                // the field is not known to be as the replacement expected it.
                qCWarning(lcSelection, "Remplacement abandonné : l'application n'a pas dit à "
                                       "temps ce qu'elle a fait de l'écriture AT-SPI");
                co_return fail(SelectionError(SelectionError::Kind::targetChanged));
            }
            if (outcome != Outcome::notApplied) {
                qCDebug(lcSelection, "Remplacement par AT-SPI (%s)",
                        outcome == Outcome::applied ? "vérifié" : "non vérifiable");
                co_return {};
            }
            if (range)
                m_focus.setSelectedRange(element, *range);
            why = "écriture AT-SPI sans effet";
        }
        qCDebug(lcSelection, "Remplacement par le presse-papiers : %s", why);
        co_return co_await m_transfer.paste(text, stillInFront);
    }

    if (selection.source.isTerminal() || front.isTerminal) {
        qCDebug(lcSelection, "Remplacement par Maj+Inser : terminal");
        co_return co_await m_transfer.pasteIntoTerminal(text, stillInFront);
    }
    qCDebug(lcSelection, "Remplacement par le presse-papiers : sélection lue par copie");
    co_return co_await m_transfer.paste(text, stillInFront);
}

SystemTextReplacer::Outcome SystemTextReplacer::replaceViaAccessibility(
    const QString& replacement, const FocusedTextElement& element, std::optional<TextRange> range,
    const QString& original) {
    const std::optional<QString> before = m_focus.value(element);
    switch (m_focus.setSelectedText(element, replacement)) {
    case FocusedTextAccessing::WriteResult::written:
        break;
    case FocusedTextAccessing::WriteResult::refused:
        return Outcome::notApplied;
    case FocusedTextAccessing::WriteResult::unknown:
        return Outcome::unknown;
    }

    if (before && range) {
        if (const std::optional<QString> after = m_focus.value(element)) {
            const std::optional<QString> inPlace =
                part(*after, range->location, replacement.size());
            const bool foundInPlace = inPlace && sameText(*inPlace, replacement);
            if (sameText(*after, *before)) {
                const std::optional<QString> selected =
                    part(*before, range->location, range->length);
                return selected && sameText(*selected, replacement) ? Outcome::applied
                                                                    : Outcome::notApplied;
            }
            // A field may store another canonical form of what it was given (composed accents):
            // the whole value then still reads as the plain insertion.
            const QString spliced =
                QString(*before).replace(range->location, range->length, replacement);
            return foundInPlace || sameText(*after, spliced) ? Outcome::applied
                                                             : Outcome::cannotTell;
        }
    }

    const std::optional<QString> selected = m_focus.selectedText(element);
    if (!selected || !sameText(*selected, original))
        return Outcome::cannotTell;
    return sameText(replacement, original) ? Outcome::cannotTell : Outcome::notApplied;
}
