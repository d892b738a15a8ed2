#pragma once

#include "CancellableResult.h"
#include "CancellationToken.h"
#include "DeepLLanguage.h"

#include <QCoroTask>
#include <QList>

// The source of fresh language lists: the service's languages, possibly none.
class LanguageListing {
public:
    virtual ~LanguageListing() = default;
    // Main thread. Reads the stored key itself (missingAPIKey without one). Gives nothing when
    // `token` is cancelled before the answer, which the caller ignores.
    virtual QCoro::Task<CancellableResult<QList<DeepLLanguage>>>
    fetchLanguages(CancellationToken token = {}) = 0;
};
