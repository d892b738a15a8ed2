#pragma once

#include "FakeGate.h"
#include "TextReplacing.h"

#include <QList>

// Answers every replacement with `result`, after passing `gate` when one is set; records each.
class FakeTextReplacer final : public TextReplacing {
public:
    struct Call {
        Selection selection;
        QString text;
    };

    QCoro::Task<Result<void, SelectionError>> replace(Selection selection, QString text) override;

    Result<void, SelectionError> result;
    FakeGate* gate = nullptr;
    QList<Call> calls;
};
