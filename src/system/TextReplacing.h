#pragma once

#include "Result.h"
#include "Selection.h"
#include "SelectionError.h"

#include <QCoroTask>
#include <QString>

// Puts a text in place of a selection that SelectionReading produced. Runs on the main thread.
class TextReplacing {
public:
    virtual ~TextReplacing() = default;
    // `selection` exactly as read; fails with targetChanged when another window is in front, or
    // when the target answered a direct write too late to learn what it did.
    // Arguments by value: they must outlive the caller's suspension.
    virtual QCoro::Task<Result<void, SelectionError>> replace(Selection selection,
                                                              QString text) = 0;
};
