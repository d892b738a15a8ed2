#pragma once

#include "PasteboardSnapshot.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// X11 selections live in their owner: whatever Vernel holds would vanish with it, however it
// ends (quit, kill, crash, logout). The keeper is a small process of ours that takes them over
// and serves them, byte for byte, until another client takes the selection.
namespace ClipboardKeeper {

enum class Selection : quint8 { clipboard = 0, primary = 1 };

// One selection for a keeper to take over.
struct Kept {
    Selection selection = Selection::clipboard;
    // The time of the ownership it carries on, which keeps it from displacing anything newer;
    // 0 for the keeper's own time.
    quint32 time = 0;
    // The window it takes the selection from; it takes it from nobody too, never from another.
    quint32 previousOwner = 0;
    // The X targets with their bytes.
    QList<PasteboardSnapshot::Entry> targets;

    friend bool operator==(const Kept&, const Kept&) = default;
};

// The keeper's input.
QByteArray encode(const QList<Kept>& kept);
// Anything but what encode() writes is refused: a count or a size beyond the bytes that follow,
// an unknown selection or the same one twice, an empty target name, bytes left over.
std::optional<QList<Kept>> decode(QByteArrayView bytes);

// The keeper program: beside the running executable (in the build tree as in an installed
// prefix), unless setProgram() names another.
QString program();
void setProgram(const QString& program);

// Starts a keeper that takes `kept` over, and returns at once; the keeper outlives us.
void start(const QList<Kept>& kept);

// Starts a keeper that holds `kept` without taking anything, and returns its process id at once
// (0 when none started). It takes the selection over when told to, and leaves when dismissed;
// should this process end before either, however it ends, the keeper takes the selection from
// our windows or from nobody, never from another client.
qint64 standBy(const Kept& kept);
// Tells a keeper standing by to take its selection as of `time` from `previousOwner` (or nobody).
void takeOverNow(qint64 keeper, quint32 time, quint32 previousOwner);
// Tells a keeper standing by that it is not needed.
void dismiss(qint64 keeper);

// The bytes that this process still holds for keepers on their way: what they have is theirs.
qsizetype bytesOnTheirWay();

// For quitting: waits until the keepers on their way serve, then hands `held` (what Qt holds for
// us, as our own record of the selections' owners has it) to a new keeper and waits until it
// serves it; at most 2 s in all, reading nothing from any client. Returns the new keeper's
// process id, 0 when nothing was held.
qint64 handOver(const QList<Kept>& held);

// The keeper's own main: reads its input from standard input, takes the selections over, says
// "ready" on standard output ("none" when it got none), and exits once it owns none of them.
// With --stand-by, its input comes with its size before it, it says "standing by" once it holds
// it, and waits for the last line: "take TIME OWNER", "leave", or nothing when Vernel has ended.
int run(int argc, char* argv[]);

} // namespace ClipboardKeeper
