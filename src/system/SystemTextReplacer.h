#pragma once

#include "TextReplacing.h"

class FocusedTextAccessing;
class FrontApplicationProviding;
class PasteboardTextTransferring;

// Puts the replacement in place of the selection: directly through the accessible text when the
// selection was read there and the write visibly takes, by a synthetic paste otherwise.
class SystemTextReplacer final : public TextReplacing {
public:
    // `unknown`: what the element made of the write could not be learnt, or it could not be put
    // back: nothing more is written to it.
    enum class Outcome { applied, notApplied, cannotTell, unknown };

    SystemTextReplacer(FrontApplicationProviding& front, FocusedTextAccessing& focus,
                       PasteboardTextTransferring& transfer);

    QCoro::Task<Result<void, SelectionError>> replace(Selection selection, QString text) override;

    // Writes `replacement` over the element's selection and judges from a read-back whether it
    // took. `original` is the selection's text as read.
    Outcome replaceViaAccessibility(const QString& replacement, const FocusedTextElement& element,
                                    std::optional<TextRange> range, const QString& original);

private:
    FrontApplicationProviding& m_front;
    FocusedTextAccessing& m_focus;
    PasteboardTextTransferring& m_transfer;
};
