/*
 * Answers copies from one preset text and lets pastes through when the caller's target check
 * agrees, logging calls instead of moving any text.
 */
#include "FakePasteboardTransfer.h"

namespace {
Result<QString, SelectionError> answer(const QString& copied) {
    if (copied.isEmpty())
        return fail(SelectionError(SelectionError::Kind::noSelection));
    return copied;
}
} // namespace

QCoro::Task<Result<QString, SelectionError>> FakePasteboardTransfer::copySelection() {
    // Logged before answering, so a copy that ends in noSelection still appears in the log.
    calls.append(QStringLiteral("copy"));
    co_return answer(copied);
}

QCoro::Task<Result<void, SelectionError>> FakePasteboardTransfer::paste(QString text,
                                                                        TargetCheck stillInFront) {
    // The check runs before the log entry: a paste that fails with targetChanged leaves no trace
    // in calls.
    if (!stillInFront())
        co_return fail(SelectionError(SelectionError::Kind::targetChanged));
    calls.append(QStringLiteral("paste:") + text);
    co_return {};
}

QCoro::Task<Result<QString, SelectionError>>
FakePasteboardTransfer::copyTerminalSelection(qint32 processIdentifier) {
    // For process 42 the entry reads "terminalCopy:42".
    calls.append(QStringLiteral("terminalCopy:%1").arg(processIdentifier));
    co_return answer(copied);
}

QCoro::Task<Result<void, SelectionError>>
FakePasteboardTransfer::pasteIntoTerminal(QString text, TargetCheck stillInFront) {
    if (!stillInFront())
        co_return fail(SelectionError(SelectionError::Kind::targetChanged));
    calls.append(QStringLiteral("terminalPaste:") + text);
    co_return {};
}
