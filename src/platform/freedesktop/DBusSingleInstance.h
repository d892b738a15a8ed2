#pragma once

#include <QObject>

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
    };

    explicit DBusSingleInstance(QObject* parent = nullptr);
    ~DBusSingleInstance() override;

    // Claims the name, or hands the launch to the owner. Blocks for at most two bus round trips,
    // each with a time-out of 2 s: the name request, then the owner's reopen.
    Claim claim();

signals:
    // A second launch asked this instance to reopen; delivered on the main thread.
    void reopenRequested();

private:
    friend class DBusSingleInstanceAdaptor;
    bool m_registered = false;
};
