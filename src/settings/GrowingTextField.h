#pragma once

#include <QPlainTextEdit>

// A multi-line text field that grows with its text from one line to four, then scrolls. Tab moves
// the focus on rather than typing a tab.
class GrowingTextField : public QPlainTextEdit {
    Q_OBJECT

public:
    static constexpr int maxVisibleLines = 4;

    explicit GrowingTextField(QWidget* parent = nullptr);

    // The text as typed, line breaks as "\n". Unlike toPlainText(), which turns no-break spaces
    // into plain spaces, it keeps them.
    QString text() const;

    // The lines the text takes at the current width, wrapped lines included.
    int lineCount() const;
    int visibleLines() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitHeight();
};
