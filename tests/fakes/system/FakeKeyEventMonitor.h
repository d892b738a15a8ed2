#pragma once

#include "KeyEventMonitoring.h"

// Key events that the test sends by hand: a monitor is live from addMonitor until its handle is
// destroyed, and send() hands an event to the live monitors in the order they were added.
class FakeKeyEventMonitor final : public KeyEventMonitoring {
public:
    std::unique_ptr<Monitor> addMonitor(Handler handler) override;

    // Whether any monitor swallowed the event; false when none is live.
    bool send(const MonitoredKeyEvent& event);
    bool keyDown(quint32 keyCode, KeyCombination::Modifiers modifiers = {});
    bool flagsChanged(KeyCombination::Modifiers modifiers);

    int liveMonitors() const;
    int monitorsAdded = 0;

private:
    class FakeMonitor;
    struct Entry {
        FakeMonitor* monitor;
        Handler handler;
    };
    void remove(FakeMonitor* monitor);

    std::vector<Entry> m_entries;
};
