#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// X11 selections live in their owner: when Vernel quits while it holds the clipboard (the user's
// own contents, put back after a paste), they would vanish with it. The keeper is a small process
// of ours that takes them over and serves them until another client takes the selection.
namespace ClipboardKeeper {

// Hands CLIPBOARD and PRIMARY, each only when this process owns it, to a keeper process, and
// waits (at most 2 s) until it serves them. Returns the keeper's process id, 0 when nothing was
// handed over. Call before the application object goes. The keeper program lies beside the
// running one unless `program` names it.
qint64 handOver(const QString& program = {});

// The keeper's own main: reads the contents from standard input, takes the selections, says
// "ready" on standard output, and exits once it owns none of them.
int run(int argc, char* argv[]);

} // namespace ClipboardKeeper
