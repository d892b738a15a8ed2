#include "FakeSelectionReader.h"

#include <utility>

QCoro::Task<Result<Selection, SelectionError>> FakeSelectionReader::read() {
    ++readCount;
    if (gate)
        co_await gate->pass();
    co_return std::as_const(result); // QCoro moves from a non-const lvalue
}
