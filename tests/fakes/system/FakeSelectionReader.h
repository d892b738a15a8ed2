#pragma once

#include "FakeGate.h"
#include "SelectionReading.h"

// Answers every read with `result`, after passing `gate` when one is set.
class FakeSelectionReader final : public SelectionReading {
public:
    QCoro::Task<Result<Selection, SelectionError>> read() override;

    Result<Selection, SelectionError> result =
        Selection{QStringLiteral("selected"), SelectionSource::pasteboard(), 4242, 0x400001};
    FakeGate* gate = nullptr;
    int readCount = 0;
};
