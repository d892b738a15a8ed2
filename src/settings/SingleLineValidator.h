#pragma once

#include <QValidator>

// Keeps a line edit's text on one line: each line break that comes into it (pasted or dropped;
// a carriage return and line feed together count as one) becomes a space, the cursor staying
// where the insertion left it.
class SingleLineValidator final : public QValidator {
    Q_OBJECT

public:
    using QValidator::QValidator;

    State validate(QString& input, int& position) const override;
};
