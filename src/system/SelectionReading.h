#pragma once

#include "Result.h"
#include "Selection.h"
#include "SelectionError.h"

#include <QCoroTask>

// Reads the text selected in the front application. Runs on the main thread.
class SelectionReading {
public:
    virtual ~SelectionReading() = default;
    // A selection with non-empty text; fails with secureField or noSelection.
    virtual QCoro::Task<Result<Selection, SelectionError>> read() = 0;
};
