#pragma once

#include "CurrentDesktopMoving.h"

#include <QList>
#include <QPointer>
#include <QWindow>

// Records the windows it was asked to move.
class FakeCurrentDesktopMover final : public CurrentDesktopMoving {
public:
    void moveToCurrentDesktop(QWindow& window) override { moved.append(&window); }

    QList<QPointer<QWindow>> moved;
};
