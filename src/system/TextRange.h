#pragma once

#include <QtGlobal>

// A range in an element's text: a location and a length.
struct TextRange {
    qint64 location = 0;
    qint64 length = 0;

    friend bool operator==(const TextRange&, const TextRange&) = default;
};
