#pragma once

#include "SelectionReading.h"

class FocusedTextAccessing;
class FrontApplicationProviding;
class PasteboardTextTransferring;

// Reads the selection of the front application through its accessible text, or by a synthetic
// copy when that gives nothing or cannot be trusted. Terminals are read from their primary
// selection and never receive a copy chord.
class SystemSelectionReader final : public SelectionReading {
public:
    SystemSelectionReader(FrontApplicationProviding& front, FocusedTextAccessing& focus,
                          PasteboardTextTransferring& transfer);

    QCoro::Task<Result<Selection, SelectionError>> read() override;

private:
    FrontApplicationProviding& m_front;
    FocusedTextAccessing& m_focus;
    PasteboardTextTransferring& m_transfer;
};
