#include "SystemSelectionReader.h"

#include "FocusedTextAccessing.h"
#include "FrontApplicationProviding.h"
#include "PasteboardTextTransferring.h"

SystemSelectionReader::SystemSelectionReader(FrontApplicationProviding& front,
                                             FocusedTextAccessing& focus,
                                             PasteboardTextTransferring& transfer)
    : m_front(front)
    , m_focus(focus)
    , m_transfer(transfer) {}

QCoro::Task<Result<Selection, SelectionError>> SystemSelectionReader::read() {
    if (m_front.isSecureInputEnabled())
        co_return fail(SelectionError(SelectionError::Kind::secureField));

    const FrontApplication front = m_front.frontApplication();
    Selection selection;
    selection.processIdentifier = front.processIdentifier;
    selection.windowIdentifier = front.windowIdentifier;

    std::optional<FocusedTextElement> element;
    if (front.processIdentifier != 0)
        element = m_focus.focusedElement(front.processIdentifier);
    if (element && m_focus.isSecure(*element))
        co_return fail(SelectionError(SelectionError::Kind::secureField));

    if (front.isTerminal || (element && m_focus.isTerminal(*element))) {
        auto copied = co_await m_transfer.copyTerminalSelection(front.processIdentifier);
        if (!copied)
            co_return fail(copied.error());
        selection.text = *copied;
        selection.source = SelectionSource::pasteboard();
        co_return selection;
    }

    if (element && !front.prefersPasteboard) {
        const std::optional<QString> text = m_focus.selectedText(*element);
        if (text && !text->isEmpty()) {
            selection.text = *text;
            selection.source =
                SelectionSource::accessibility(*element, m_focus.selectedRange(*element));
            co_return selection;
        }
    }

    auto copied = co_await m_transfer.copySelection();
    if (!copied)
        co_return fail(copied.error());
    selection.text = *copied;
    selection.source = SelectionSource::pasteboard();
    co_return selection;
}
