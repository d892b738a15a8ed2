#pragma once

#include "CancellableResult.h"
#include "CancellationToken.h"
#include "DeepLUsage.h"

#include <QCoroTask>
#include <QString>

// Proves a key by fetching its usage from the service.
class APIKeyVerifying {
public:
    virtual ~APIKeyVerifying() = default;
    // Main thread. `key` need not be the stored one; invalidAPIKey when the service refuses it,
    // quotaExceeded when its quota is used up. Gives nothing when `token` is cancelled before the
    // answer, which the caller ignores.
    virtual QCoro::Task<CancellableResult<DeepLUsage>> fetchUsage(QString key,
                                                                  CancellationToken token = {}) = 0;
};
