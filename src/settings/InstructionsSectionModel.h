#pragma once

#include "CustomInstruction.h"

#include <QList>
#include <QObject>
#include <QUuid>

#include <functional>

// The view state of one list of custom instructions (the common list, or one mode's): what the
// section reads and writes through its binding, whether it may add, its texts, and the rules of
// its rows (the 300-unit cap, the counter). Knows nothing of modes or of the store: whoever builds
// it gives the binding and calls sourceChanged() when what the binding reads has changed. Main
// thread only.
class InstructionsSectionModel : public QObject {
    Q_OBJECT

public:
    // Every write is a write of the whole list to whatever the binding stands for.
    struct Binding {
        std::function<QList<CustomInstruction>()> read;
        std::function<void(const QList<CustomInstruction>&)> write;
    };
    struct Texts {
        QString header;
        QString footer;
        // Shown under the footer while adding is refused.
        std::function<QString()> limitMessage;
        // Of a 1-based position: the field's accessible name, the delete button's.
        std::function<QString(int)> fieldLabel;
        std::function<QString(int)> deleteLabel;
    };

    // From this many UTF-16 code units on, a row shows its length.
    static constexpr int counterThreshold = 250;

    InstructionsSectionModel(Binding binding, std::function<bool()> canAdd, Texts texts,
                             QObject* parent = nullptr);

    QList<CustomInstruction> instructions() const { return m_binding.read(); }
    bool canAdd() const { return m_canAdd(); }
    const QString& header() const { return m_texts.header; }
    const QString& footer() const { return m_texts.footer; }
    // Empty while adding is allowed.
    QString limitMessage() const;
    QString fieldLabel(int position) const { return m_texts.fieldLabel(position); }
    QString deleteLabel(int position) const { return m_texts.deleteLabel(position); }

    // 1-based; 1 when no instruction has `id`.
    int position(const QUuid& id) const;
    // Empty when no instruction has `id`.
    QString text(const QUuid& id) const;
    // Writes `text` as typed, then, when it is longer than 300 UTF-16 code units, its longest
    // prefix of whole characters that fits. Does nothing when no instruction has `id`.
    void editText(const QUuid& id, const QString& text);
    // Appends an empty instruction and asks for its field to take the focus. Does nothing while
    // adding is refused.
    void addInstruction();
    // Removes every instruction with `id`, without confirmation.
    void deleteInstruction(const QUuid& id);

    // A row's length counter: empty below the threshold.
    static QString counterText(const QString& text);
    static QString counterAccessibleName(const QString& text);

public slots:
    // What the binding or the add rule reads has changed.
    void sourceChanged();

signals:
    void changed();
    void focusRequested(const QUuid& id);

private:
    void setText(const QUuid& id, const QString& text);

    Binding m_binding;
    std::function<bool()> m_canAdd;
    Texts m_texts;
};
