/*
 * Passes hand-made key events to handlers in the order they were added, stopping at the first that
 * returns true. Each handler is stored beside a raw pointer to the monitor handed to the caller,
 * and that monitor's destructor uses the pointer to take its entry out. Monitors refer back to
 * this object, so it must outlive them.
 */
#include "FakeKeyEventMonitor.h"

#include <algorithm>

class FakeKeyEventMonitor::FakeMonitor final : public KeyEventMonitoring::Monitor {
public:
    explicit FakeMonitor(FakeKeyEventMonitor& owner)
        : m_owner(owner) {}
    ~FakeMonitor() override { m_owner.remove(this); }

private:
    FakeKeyEventMonitor& m_owner;
};

std::unique_ptr<KeyEventMonitoring::Monitor> FakeKeyEventMonitor::addMonitor(Handler handler) {
    ++monitorsAdded;
    auto monitor = std::make_unique<FakeMonitor>(*this);
    // The entry does not own the monitor; the caller does.
    m_entries.push_back({monitor.get(), std::move(handler)});
    return monitor;
}

bool FakeKeyEventMonitor::send(const MonitoredKeyEvent& event) {
    // A handler may end its own monitor: work on a copy.
    const std::vector<Entry> entries = m_entries;
    // A handler whose monitor is destroyed by an earlier handler during this loop still gets the
    // event.
    for (const Entry& entry : entries) {
        if (entry.handler(event))
            return true;
    }
    return false;
}

bool FakeKeyEventMonitor::keyDown(quint32 keyCode, KeyCombination::Modifiers modifiers) {
    MonitoredKeyEvent event;
    event.type = MonitoredKeyEvent::Type::keyDown;
    event.keyCode = keyCode;
    event.modifiers = modifiers;
    return send(event);
}

bool FakeKeyEventMonitor::flagsChanged(KeyCombination::Modifiers modifiers) {
    MonitoredKeyEvent event;
    event.type = MonitoredKeyEvent::Type::flagsChanged;
    event.modifiers = modifiers;
    return send(event);
}

int FakeKeyEventMonitor::liveMonitors() const {
    return int(m_entries.size());
}

void FakeKeyEventMonitor::remove(FakeMonitor* monitor) {
    std::erase_if(m_entries, [monitor](const Entry& entry) { return entry.monitor == monitor; });
}
