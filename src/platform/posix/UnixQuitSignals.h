#pragma once

#include <QList>
#include <QObject>

#include <csignal>
#include <memory>

class QSocketNotifier;

// The signals that ask a desktop program to end: SIGTERM (logout, a service stop, kill), SIGINT
// (Ctrl+C in a terminal) and SIGHUP (its terminal closed). Each one that arrives, in whatever
// thread, becomes one quitRequested() on the main thread, instead of ending the process on the
// spot. One instance at a time; the signals' previous handling comes back when it goes.
class UnixQuitSignals final : public QObject {
    Q_OBJECT

public:
    static const QList<int> handled;

    explicit UnixQuitSignals(QObject* parent = nullptr);
    ~UnixQuitSignals() override;
    UnixQuitSignals(const UnixQuitSignals&) = delete;
    UnixQuitSignals& operator=(const UnixQuitSignals&) = delete;

    // False when the signals could not be taken (another instance has them, or no pipe).
    bool isActive() const { return m_notifier != nullptr; }

signals:
    void quitRequested(int signalNumber);

private:
    void readSignals();

    int m_pipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_notifier;
    QList<struct sigaction> m_previous;
};
