#pragma once

#include "Result.h"
#include "SelectionError.h"

#include <QCoroTask>
#include <QString>

#include <functional>

// Moves text through the clipboard by synthetic copy and paste, putting the user's clipboard back
// afterwards. Main thread only; calls never overlap.
class PasteboardTextTransferring {
public:
    // Whether the window that the paste is meant for is still in front.
    using TargetCheck = std::function<bool()>;

    virtual ~PasteboardTextTransferring() = default;

    // The text that a copy chord puts on the clipboard, never empty; fails with noSelection.
    virtual QCoro::Task<Result<QString, SelectionError>> copySelection() = 0;
    // Pastes `text` in place of the selection. Saving the user's clipboard first can take seconds
    // (an owner that renders a format on request): when `stillInFront` then says no, nothing is
    // written or sent and the paste fails with targetChanged. The paste itself is not verified.
    virtual QCoro::Task<Result<void, SelectionError>> paste(QString text,
                                                            TargetCheck stillInFront) = 0;

    // A terminal's selection: the primary selection, when the terminal of process
    // `processIdentifier` owns it; fails with noSelection. No key is sent.
    virtual QCoro::Task<Result<QString, SelectionError>>
    copyTerminalSelection(qint32 processIdentifier) = 0;
    // Pastes `text` into a terminal with Shift+Insert, through both the primary selection and the
    // clipboard, which are put back afterwards; `stillInFront` as for paste().
    virtual QCoro::Task<Result<void, SelectionError>>
    pasteIntoTerminal(QString text, TargetCheck stillInFront) = 0;
};
