#pragma once

#include "Result.h"
#include "SelectionError.h"

#include <QCoroTask>
#include <QString>

// Moves text through the clipboard by synthetic copy and paste, putting the user's clipboard back
// afterwards. Main thread only; calls never overlap.
class PasteboardTextTransferring {
public:
    virtual ~PasteboardTextTransferring() = default;

    // The text that a copy chord puts on the clipboard, never empty; fails with noSelection.
    virtual QCoro::Task<Result<QString, SelectionError>> copySelection() = 0;
    // Pastes `text` in place of the selection. Never fails, and is not verified.
    virtual QCoro::Task<void> paste(QString text) = 0;

    // A terminal's selection: the primary selection, when the terminal of process
    // `processIdentifier` owns it; fails with noSelection. No key is sent.
    virtual QCoro::Task<Result<QString, SelectionError>>
    copyTerminalSelection(qint32 processIdentifier) = 0;
    // Pastes `text` into a terminal with Shift+Insert, through both the primary selection and the
    // clipboard, which are put back afterwards.
    virtual QCoro::Task<void> pasteIntoTerminal(QString text) = 0;
};
