#pragma once

#include "FrontApplication.h"

// Which application is in front. Main thread only; every call answers within a few milliseconds
// (requests to the display server only).
class FrontApplicationProviding {
public:
    virtual ~FrontApplicationProviding() = default;

    // The window in front now; all fields zero or false when there is none.
    virtual FrontApplication frontApplication() = 0;
    // Whether some program reads the keyboard exclusively, so that nothing typed is safe to read.
    virtual bool isSecureInputEnabled() = 0;
};
