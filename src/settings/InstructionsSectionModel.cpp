/*
 * Edits a list of instructions through the binding and keeps no copy: each edit reads the whole
 * list, changes it and writes it back. Writing emits no `changed` by itself; that signal comes
 * from sourceChanged(), so an edit shows once the binding's owner has called it.
 */
#include "InstructionsSectionModel.h"

#include "LocalizedFormat.h"
#include "TextLimits.h"

InstructionsSectionModel::InstructionsSectionModel(Binding binding, std::function<bool()> canAdd,
                                                   Texts texts, QObject* parent)
    : QObject(parent)
    , m_binding(std::move(binding))
    , m_canAdd(std::move(canAdd))
    , m_texts(std::move(texts)) {}

QString InstructionsSectionModel::limitMessage() const {
    return canAdd() ? QString() : m_texts.limitMessage();
}

int InstructionsSectionModel::position(const QUuid& id) const {
    const QList<CustomInstruction> list = instructions();
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list.at(i).id == id)
            return int(i) + 1;
    return 1;
}

QString InstructionsSectionModel::text(const QUuid& id) const {
    for (const CustomInstruction& instruction : instructions())
        if (instruction.id == id)
            return instruction.text;
    return {};
}

// Both writes matter. With 300 units stored and one more typed at the end, the shortened text
// equals the stored one, and a source that reports only real changes would stay silent, leaving
// 301 in the field. Writing the long text first makes the second write a change.
void InstructionsSectionModel::editText(const QUuid& id, const QString& text) {
    setText(id, text);
    const QString fitting = clamped(text, TextLimits::maxInstructionLength);
    if (fitting != text)
        setText(id, fitting);
}

void InstructionsSectionModel::setText(const QUuid& id, const QString& text) {
    QList<CustomInstruction> list = instructions();
    const auto found = std::find_if(list.begin(), list.end(),
                                    [&id](const CustomInstruction& item) { return item.id == id; });
    // A late edit for an instruction already deleted writes nothing and does not bring it back.
    if (found == list.end())
        return;
    found->text = text;
    m_binding.write(list);
}

void InstructionsSectionModel::addInstruction() {
    if (!canAdd())
        return;
    QList<CustomInstruction> list = instructions();
    const CustomInstruction added;
    list.append(added);
    m_binding.write(list);
    // Asked for after the write, because the section can only focus a row that the new list has
    // made.
    emit focusRequested(added.id);
}

void InstructionsSectionModel::deleteInstruction(const QUuid& id) {
    QList<CustomInstruction> list = instructions();
    // The list is written back even when no instruction matched.
    list.removeIf([&id](const CustomInstruction& item) { return item.id == id; });
    m_binding.write(list);
}

// The inner call fills in the length and the outer one the limit. A text of 249 units gives
// nothing; one of 250 gives 250 out of 300.
QString InstructionsSectionModel::counterText(const QString& text) {
    if (text.size() < counterThreshold)
        return {};
    return LocalizedFormat::withInteger(LocalizedFormat::withInteger(tr("%lld/%lld"), text.size()),
                                        TextLimits::maxInstructionLength);
}

// Uses the same threshold as counterText(), so the visible and the spoken counter appear together.
QString InstructionsSectionModel::counterAccessibleName(const QString& text) {
    if (text.size() < counterThreshold)
        return {};
    return LocalizedFormat::withInteger(
        LocalizedFormat::withInteger(tr("%lld caractères sur %lld"), text.size()),
        TextLimits::maxInstructionLength);
}

void InstructionsSectionModel::sourceChanged() {
    emit changed();
}
