#pragma once

#include <QObject>
#include <QString>

class QDBusConnection;

// One Vernel per desktop session, over the session bus: the first process owns the name
// "merivault.Vernel" and exports a reopen method; a later launch calls it and exits. This is what
// reopening a running application from the desktop comes down to here.
class DBusSingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        first,          // this process owns the name: it is the running instance
        alreadyRunning, // another process owns it and was asked to reopen
        noBus,          // no session bus: run alone, unreachable by a second launch
        failed, // the bus refused or did not answer the name request: run alone all the same
    };

    // On the session bus.
    explicit DBusSingleInstance(QObject* parent = nullptr);
    // On the bus at `busAddress`, over a connection of its own made now (tests).
    explicit DBusSingleInstance(const QString& busAddress, QObject* parent = nullptr);
    ~DBusSingleInstance() override;

    // Claims the name, or hands the launch to the owner. Only the bus's answer that another
    // process owns the name makes this launch a second one; a request the bus fails or leaves
    // unanswered is made again, up to three times, then logged as a warning. Blocks for at most
    // four bus round trips, each with a time-out of 2 s: the name requests, then the owner's
    // reopen.
    Claim claim();

signals:
    // A second launch asked this instance to reopen; delivered on the main thread.
    void reopenRequested();

private:
    friend class DBusSingleInstanceAdaptor;
    QDBusConnection connection() const;

    // The name of the connection of its own; empty on the session bus.
    QString m_ownConnection;
    bool m_registered = false;
};
