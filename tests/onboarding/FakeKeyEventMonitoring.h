#pragma once

#include "KeyEventMonitoring.h"

// Hands the test the handler of the one live monitor, so that it can feed it key events.
class FakeKeyEventMonitoring final : public KeyEventMonitoring {
public:
    std::unique_ptr<Monitor> addMonitor(Handler handler) override {
        ++added;
        m_handler = std::move(handler);
        return std::make_unique<Watch>(*this);
    }

    bool isWatching() const { return bool(m_handler); }
    // The live monitor's answer; false when none watches.
    bool send(const MonitoredKeyEvent& event) { return m_handler && m_handler(event); }

    int added = 0;

private:
    class Watch final : public Monitor {
    public:
        explicit Watch(FakeKeyEventMonitoring& owner)
            : m_owner(owner) {}
        ~Watch() override { m_owner.m_handler = nullptr; }

    private:
        FakeKeyEventMonitoring& m_owner;
    };

    Handler m_handler;
};
