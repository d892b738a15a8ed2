#pragma once

#include "APIKeyVerifying.h"
#include "FakeGate.h"

#include <QStringList>

// Answers every call with `result`, after passing `gate` when one is set; a call whose token was
// cancelled meanwhile gives nothing. Records each key asked about.
class FakeAPIKeyVerifier final : public APIKeyVerifying {
public:
    QCoro::Task<CancellableResult<DeepLUsage>> fetchUsage(QString key,
                                                          CancellationToken token = {}) override;

    Result<DeepLUsage, TranslationError> result = DeepLUsage{12, 500000};
    FakeGate* gate = nullptr;
    QStringList keys;
};
