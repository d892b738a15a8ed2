#pragma once

#include "SelectionSplice.h"

#include <QString>

#include <optional>

struct _AtspiAccessible;

// Changes to the text of one object of another application, over the accessibility bus. Each
// request waits at most AtspiFocusedText::timeoutMs from its send for the application's answer.
class AtspiTextEdit {
public:
    // An application that has not answered a write in time is busy: the read that tells what it
    // did is given longer.
    static constexpr int readBackTimeoutMs = 1000;

    // `qt`: the object belongs to a Qt application, whose bridge counts an inserted text's length
    // in UTF-16 units instead of bytes.
    AtspiTextEdit(_AtspiAccessible* object, bool qt);

    SelectionSplice::Answer insert(int position, const QString& text) const;
    SelectionSplice::Answer remove(int start, int end) const;
    // The delete and the insert are sent before either answer is awaited: the application reads
    // both in one turn of its loop, so it draws no frame in which the field holds neither text.
    // Both answers are awaited from their send: the pair takes no longer than one request.
    SelectionSplice::Outcome removeAndInsert(int start, int end, const QString& text) const;
    // The text from offset `start` to the end, waited for at most readBackTimeoutMs. The
    // application answers its requests in order: this one once it has handled those sent before.
    std::optional<QString> readBack(int start) const;

private:
    _AtspiAccessible* m_object;
    bool m_qt;
};
