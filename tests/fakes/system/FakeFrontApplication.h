#pragma once

#include "FrontApplicationProviding.h"

// The front application the test sets; `onAsked` runs before each answer (to switch windows).
class FakeFrontApplication final : public FrontApplicationProviding {
public:
    FrontApplication frontApplication() override {
        ++asked;
        return front;
    }
    bool isSecureInputEnabled() override { return secureInput; }

    FrontApplication front{1234, 77, false, false};
    bool secureInput = false;
    int asked = 0;
};
