#pragma once

#include "PasteboardTextTransferring.h"

#include <QStringList>

// Answers copies with `copied` (or noSelection when empty); records every call as
// "copy", "paste:TEXT", "terminalCopy:PID" or "terminalPaste:TEXT".
class FakePasteboardTransfer final : public PasteboardTextTransferring {
public:
    QCoro::Task<Result<QString, SelectionError>> copySelection() override;
    QCoro::Task<Result<void, SelectionError>> paste(QString text,
                                                    TargetCheck stillInFront) override;
    QCoro::Task<Result<QString, SelectionError>>
    copyTerminalSelection(qint32 processIdentifier) override;
    QCoro::Task<Result<void, SelectionError>> pasteIntoTerminal(QString text,
                                                                TargetCheck stillInFront) override;

    QString copied = QStringLiteral("copied text");
    QStringList calls;
};
