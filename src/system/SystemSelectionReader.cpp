/*
 * Reads the selected text by one of three routes and records which one was used, together with the
 * process and window it came from. Secure fields are refused first, then terminals are recognised,
 * then accessible text is tried, and a clipboard copy is the last resort. The front application is
 * sampled once, before any suspension, so the result describes the window in front at that moment.
 */
#include "SystemSelectionReader.h"

#include "FocusedTextAccessing.h"
#include "FrontApplicationProviding.h"
#include "Logging.h"
#include "PasteboardTextTransferring.h"

SystemSelectionReader::SystemSelectionReader(FrontApplicationProviding& front,
                                             FocusedTextAccessing& focus,
                                             PasteboardTextTransferring& transfer)
    : m_front(front)
    , m_focus(focus)
    , m_transfer(transfer) {}

QCoro::Task<Result<Selection, SelectionError>> SystemSelectionReader::read() {
    if (m_front.isSecureInputEnabled()) {
        qCDebug(lcSelection, "Lecture refusée : saisie sécurisée");
        co_return fail(SelectionError(SelectionError::Kind::secureField));
    }

    const FrontApplication front = m_front.frontApplication();
    Selection selection;
    selection.processIdentifier = front.processIdentifier;
    selection.windowIdentifier = front.windowIdentifier;

    std::optional<FocusedTextElement> element;
    // With no process there is no element to ask for, and the later tests on element are skipped.
    if (front.processIdentifier != 0)
        element = m_focus.focusedElement(front.processIdentifier);
    // Tested before any route fetches text, so a password field never receives the copy.
    if (element && m_focus.isSecure(*element)) {
        qCDebug(lcSelection, "Lecture refusée : champ de mot de passe");
        co_return fail(SelectionError(SelectionError::Kind::secureField));
    }

    if (front.isTerminal || (element && m_focus.isTerminal(*element))) {
        qCDebug(lcSelection, "Lecture par la sélection primaire : terminal (%s)",
                front.isTerminal ? "classe de fenêtre" : "rôle AT-SPI");
        auto copied = co_await m_transfer.copyTerminalSelection(front.processIdentifier);
        if (!copied)
            co_return fail(copied.error());
        selection.text = *copied;
        selection.source = SelectionSource::terminal();
        co_return selection;
    }

    // This text only feeds the log: a branch that sets it falls through to the copy below.
    const char* why = nullptr;
    if (front.processIdentifier == 0) {
        why = "aucune fenêtre au premier plan";
    } else if (!element) {
        why = "aucun texte focalisé par AT-SPI";
    } else if (front.prefersPasteboard) {
        why = "application Electron";
    } else {
        const std::optional<FocusedTextSelection> read = m_focus.selection(*element);
        if (read && !read->text.isEmpty()) {
            qCDebug(lcSelection, "Lecture par AT-SPI");
            selection.text = read->text;
            // The element and range are kept because the replacer writes back to that same place.
            selection.source = SelectionSource::accessibility(*element, read->range);
            co_return selection;
        }
        // An empty accessible selection is not taken as proof that nothing is selected; the copy
        // decides.
        why = read ? "sélection AT-SPI vide" : "sélection AT-SPI illisible";
    }

    qCDebug(lcSelection, "Lecture par le presse-papiers : %s", why);
    auto copied = co_await m_transfer.copySelection();
    if (!copied)
        co_return fail(copied.error());
    selection.text = *copied;
    selection.source = SelectionSource::pasteboard();
    co_return selection;
}
