#pragma once

#include "SelectionSplice.h"

#include <QString>

struct _AtspiAccessible;

// Changes to the text of one object of another application, over the accessibility bus. Each call
// waits at most AtspiFocusedText::timeoutMs for the application's answer.
class AtspiTextEdit {
public:
    // `qt`: the object belongs to a Qt application, whose bridge counts an inserted text's length
    // in UTF-16 units instead of bytes.
    AtspiTextEdit(_AtspiAccessible* object, bool qt);

    bool insert(int position, const QString& text) const;
    bool remove(int start, int end) const;
    // The delete and the insert are sent before either answer is awaited: the application reads
    // both in one turn of its loop, so it draws no frame in which the field holds neither text.
    SelectionSplice::Outcome removeAndInsert(int start, int end, const QString& text) const;

private:
    _AtspiAccessible* m_object;
    bool m_qt;
};
