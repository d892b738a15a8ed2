#include "AwaitTask.h"
#include "ClipboardKeeper.h"
#include "ClipboardOwner.h"
#include "TargetApplication.h"
#include "X11SelectionPasteboard.h"
#include "X11Windows.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

const QString binaryType = QStringLiteral("application/x-vernel-test");

// The user's clipboard as a toolkit offers it: each text target in its own encoding, each with
// bytes of its own so that no target can pass for another.
const ClipboardOwner::Formats usersTargets = {
    {QStringLiteral("UTF8_STRING"), QByteArrayLiteral("texte de l\xe2\x80\x99\xc3\xa9l\xc3\xa8ve")},
    {QStringLiteral("text/plain;charset=utf-8"),
     QByteArrayLiteral("texte de l\xc3\xa9l\xc3\xa8ve")},
    {QStringLiteral("text/plain"), QByteArrayLiteral("texte de l'eleve")},
    {QStringLiteral("STRING"), QByteArrayLiteral("texte de l'\xe9l\xe8ve")},
    {QStringLiteral("TEXT"), QByteArrayLiteral("texte de l\xe9l\xe8ve")},
    {QStringLiteral("text/html"), QByteArrayLiteral("<b>\xc3\xa9l\xc3\xa8ve</b>")},
    {binaryType, QByteArray("\x00\xff\x10\x80\x00", 5)},
};

QString keeperProgram() {
    return qEnvironmentVariable("VERNEL_BINARY_DIR") +
           QStringLiteral("/src/vernel-clipboard-keeper");
}

// Alive, and not only waiting to be reaped.
bool isRunning(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype state = line.lastIndexOf(')') + 2;
    return state > 1 && state < line.size() && line[state] != 'Z';
}

qint32 clipboardOwnerProcess() {
    xcb_connection_t* c = X11Windows::connection();
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, X11Windows::atom("CLIPBOARD")),
                                      nullptr),
        &std::free);
    return owner ? X11Windows::processOfWindow(owner->owner) : 0;
}

// Every target reads back, as another client sees it, with exactly its bytes.
bool servesUsersTargets() {
    const QList<QByteArray> offered = ClipboardOwner::read(QStringLiteral("TARGETS")).split('\n');
    for (const auto& [type, bytes] : usersTargets) {
        if (!offered.contains(type.toLatin1()) || ClipboardOwner::read(type) != bytes) {
            qWarning("%s does not come back as it was", qPrintable(type));
            return false;
        }
    }
    return true;
}

// Waits without running the event loop, so that the events of our own connections stay unread.
bool waitWithoutEvents(const std::function<bool()>& done) {
    for (int i = 0; i < 1000 && !done(); ++i)
        QThread::msleep(5);
    return done();
}

// The process of a Vernel that restores the user's clipboard after a paste, then waits to be
// killed: the test binary itself, started with this argument.
const char* const restorerRole = "--restore-then-wait";

int restoreThenWait(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    ClipboardKeeper::setProgram(keeperProgram());
    X11SelectionPasteboard clipboard(QClipboard::Clipboard);
    const PasteboardSnapshot saved = *awaitTask(clipboard.snapshot());
    clipboard.writeText(QStringLiteral("traduction"), {});
    clipboard.restore(saved);
    std::puts("restored");
    std::fflush(stdout);
    return QGuiApplication::exec();
}

} // namespace

// The user's clipboard must outlive a translation and Vernel itself: what Vernel restores is
// served with every target the owner offered, and a keeper process carries it on.
class tst_ClipboardKeeper : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ClipboardKeeper::setProgram(keeperProgram()); }

    void restoredClipboard_everyTargetComesBackByteForByte() {
        ClipboardOwner user;
        QVERIFY(user.start(usersTargets, ClipboardOwner::Offer::exact));
        X11SelectionPasteboard clipboard(QClipboard::Clipboard);
        const PasteboardSnapshot saved = *awaitTask(clipboard.snapshot());
        QCOMPARE(saved.items.size(), 1);
        QCOMPARE(saved.items.first().size(), usersTargets.size());

        clipboard.writeText(QStringLiteral("traduction"), {});
        QVERIFY(TargetApplication::waitFor([&] { return user.hasLostOwnership(); }));
        user.stop(); // from here on, nothing can come from the user's application
        clipboard.restore(saved);
        QVERIFY(servesUsersTargets());

        // The keeper takes over at once and serves the same.
        QVERIFY(TargetApplication::waitFor([] {
            const qint32 owner = clipboardOwnerProcess();
            return owner != 0 && owner != QCoreApplication::applicationPid();
        }));
        QCOMPARE(awaitTask(clipboard.snapshot()), std::optional(saved));
        QVERIFY(servesUsersTargets());
    }

    // The keeper's takeover may reach us only after our next write has displaced it and it has
    // gone: it is still no change of the user's, or the paste would not restore.
    void keeperSeenLate_afterItHasGone_isNoChange() {
        ClipboardOwner user;
        QVERIFY(user.start(usersTargets, ClipboardOwner::Offer::exact));
        X11SelectionPasteboard clipboard(QClipboard::Clipboard);
        const PasteboardSnapshot saved = *awaitTask(clipboard.snapshot());
        clipboard.writeText(QStringLiteral("traduction"), {});
        QVERIFY(TargetApplication::waitFor([&] { return user.hasLostOwnership(); }));
        const quint64 changes = clipboard.changeCount();

        clipboard.restore(saved);
        qint32 keeper = 0;
        QVERIFY(waitWithoutEvents([&] {
            keeper = clipboardOwnerProcess();
            return keeper != 0 && keeper != QCoreApplication::applicationPid();
        }));
        clipboard.writeText(QStringLiteral("traduction"), {});
        QVERIFY(waitWithoutEvents([&] { return !isRunning(keeper); }));
        QTest::qWait(100);
        QCOMPARE(clipboard.changeCount(), changes);
    }

    void vernelKilledAfterARestore_theKeeperServesTheUsersClipboard_data() {
        QTest::addColumn<bool>("waitForTheKeeper");
        QTest::newRow("killed at once") << false;
        QTest::newRow("killed once the keeper serves") << true;
    }

    void vernelKilledAfterARestore_theKeeperServesTheUsersClipboard() {
        QFETCH(bool, waitForTheKeeper);
        ClipboardOwner user;
        QVERIFY(user.start(usersTargets, ClipboardOwner::Offer::exact));
        QProcess vernel;
        vernel.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        vernel.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(restorerRole)});
        QVERIFY(TargetApplication::waitFor([&] { return vernel.canReadLine(); }));
        QCOMPARE(vernel.readLine(), QByteArrayLiteral("restored\n"));
        if (waitForTheKeeper) {
            QVERIFY(TargetApplication::waitFor([&] {
                const qint32 owner = clipboardOwnerProcess();
                return owner != 0 && owner != vernel.processId();
            }));
        }
        ::kill(pid_t(vernel.processId()), SIGKILL);
        QVERIFY(vernel.waitForFinished(5000));
        QVERIFY(user.hasLostOwnership());
        user.stop();

        QVERIFY(TargetApplication::waitFor(servesUsersTargets));
        const qint32 keeper = clipboardOwnerProcess();
        QVERIFY(isRunning(keeper));

        // Another copy: the keeper has nothing more to keep.
        ClipboardOwner other;
        QVERIFY(other.start({{QStringLiteral("text/plain"), QByteArrayLiteral("new")}}));
        QVERIFY(TargetApplication::waitFor([&] { return !isRunning(keeper); }));
    }

    void quitting_whatQtHoldsGoesToAKeeperUntilAnotherOwner() {
        auto* data = new QMimeData;
        data->setText(QStringLiteral("user text é"));
        data->setData(binaryType, usersTargets.last().second);
        QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
        QTRY_VERIFY(QGuiApplication::clipboard()->ownsClipboard());

        const qint64 keeper = ClipboardKeeper::handOver();
        QVERIFY(keeper > 0);
        QTRY_VERIFY(!QGuiApplication::clipboard()->ownsClipboard());
        QCOMPARE(QString::fromUtf8(ClipboardOwner::read(QStringLiteral("UTF8_STRING"))),
                 QStringLiteral("user text é"));
        QCOMPARE(ClipboardOwner::read(QStringLiteral("STRING")), QByteArray("user text \xe9"));
        QCOMPARE(ClipboardOwner::read(binaryType), usersTargets.last().second);

        ClipboardOwner other;
        QVERIFY(other.start({{QStringLiteral("text/plain"), QByteArrayLiteral("new")}}));
        QVERIFY(TargetApplication::waitFor([&] { return !isRunning(keeper); }));
    }

    void quitting_withNothingHeld_handsNothingOver() {
        ClipboardOwner other;
        QVERIFY(other.start({{QStringLiteral("text/plain"), QByteArrayLiteral("other")}}));
        QTRY_VERIFY(!QGuiApplication::clipboard()->ownsClipboard());
        if (QGuiApplication::clipboard()->ownsSelection())
            QGuiApplication::clipboard()->clear(QClipboard::Selection);
        QCOMPARE(ClipboardKeeper::handOver(), 0);
    }

    void keeperGivenAHugeCount_refusesItAndLeavesTheClipboard() {
        ClipboardOwner other;
        QVERIFY(other.start({{QStringLiteral("text/plain"), QByteArrayLiteral("other")}}));
        char count[4];
        qToLittleEndian(quint32(0xffffffff), count);
        QProcess keeper;
        keeper.start(keeperProgram());
        QVERIFY(keeper.waitForStarted(5000));
        keeper.write(QByteArray("VCK1\x01\x00", 6) + QByteArray(8, '\0') + QByteArray(count, 4));
        keeper.closeWriteChannel();
        QVERIFY(keeper.waitForFinished(5000));
        QCOMPARE(keeper.exitCode(), 2);
        QCOMPARE(keeper.readAllStandardOutput(), QByteArrayLiteral("none\n"));
        QVERIFY(!other.hasLostOwnership());
    }
};

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], restorerRole) == 0)
        return restoreThenWait(argc, argv);
    QGuiApplication application(argc, argv);
    tst_ClipboardKeeper test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ClipboardKeeper.moc"
