#pragma once

#include "PasteboardTextTransferring.h"

#include <QStringList>

// Answers copies with `copied` (or noSelection when empty); records every call as
// "copy", "paste:TEXT", "terminalCopy:PID" or "terminalPaste:TEXT".
class FakePasteboardTransfer final : public PasteboardTextTransferring {
public:
    QCoro::Task<Result<QString, SelectionError>> copySelection() override;
    QCoro::Task<void> paste(QString text) override;
    QCoro::Task<Result<QString, SelectionError>>
    copyTerminalSelection(qint32 processIdentifier) override;
    QCoro::Task<void> pasteIntoTerminal(QString text) override;

    QString copied = QStringLiteral("copied text");
    QStringList calls;
};
