#include "AwaitTask.h"
#include "ClipboardKeeper.h"
#include "ClipboardOwner.h"
#include "TargetApplication.h"
#include "X11SelectionPasteboard.h"
#include "X11Windows.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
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
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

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

// The clipboard's owner once it is neither nobody nor `vernel`: the keeper that has taken it
// from `vernel`; 0 before.
qint32 keeperAfter(qint64 vernel = QCoreApplication::applicationPid()) {
    const qint32 owner = clipboardOwnerProcess();
    return owner != vernel ? owner : 0;
}

qint32 waitForTheKeeper(qint64 vernel = QCoreApplication::applicationPid()) {
    qint32 keeper = 0;
    TargetApplication::waitFor([&] { return (keeper = keeperAfter(vernel)) != 0; });
    return keeper;
}

// The user's clipboard saved by this process as a paste saves it, then displaced by the
// translation.
struct PasteUnderWay {
    ClipboardOwner user;
    std::optional<X11SelectionPasteboard> clipboard;
    PasteboardSnapshot saved;

    bool start() {
        if (!user.start(usersTargets, ClipboardOwner::Offer::exact))
            return false;
        clipboard.emplace(QClipboard::Clipboard);
        saved = *awaitTask(clipboard->snapshot());
        clipboard->writeText(QStringLiteral("traduction"), {});
        return TargetApplication::waitFor([this] { return user.hasLostOwnership(); });
    }
};

// What the descriptors of process `pid` are open on (pipe:[inode], socket:[inode], a path).
QStringList openFiles(qint64 pid) {
    const QByteArray folder = QByteArrayLiteral("/proc/") + QByteArray::number(pid) + "/fd/";
    QStringList files;
    for (const QString& fd :
         QDir(QString::fromLatin1(folder)).entryList(QDir::NoDotAndDotDot | QDir::System)) {
        char target[256];
        const ssize_t size = ::readlink(folder + fd.toLatin1(), target, sizeof target);
        if (size > 0)
            files << QString::fromLocal8Bit(target, size);
    }
    return files;
}

// Another application that copies while this process runs no event loop, as while it quits: Qt
// has not heard that it lost the clipboard. Ended, by its process id, when it goes.
class CopyWithoutEvents {
public:
    explicit CopyWithoutEvents(const QByteArray& text) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        m_process.setProcessEnvironment(environment);
        m_process.start(qEnvironmentVariable("VERNEL_BINARY_DIR") +
                            QStringLiteral("/tools/fixtures/clipboard_owner"),
                        {QStringLiteral("--exact"),
                         QStringLiteral("UTF8_STRING=") + QString::fromLatin1(text.toHex())});
    }
    ~CopyWithoutEvents() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(2000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }
    // Waits, without events, for its answer; false when it has none within `timeoutMs`.
    bool says(const QByteArray& answer, int timeoutMs = 5000) {
        QDeadlineTimer deadline(timeoutMs);
        while (!m_output.contains(answer) && !deadline.hasExpired()) {
            if (m_process.waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 0))))
                m_output += m_process.readAllStandardOutput();
        }
        return m_output.contains(answer);
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

// Waits without running the event loop, so that the events of our own connections stay unread.
bool waitWithoutEvents(const std::function<bool()>& done) {
    for (int i = 0; i < 1000 && !done(); ++i)
        QThread::msleep(5);
    return done();
}

// The process of a Vernel, then waiting to be killed: the test binary itself, started with one of
// these arguments. It restores the user's clipboard after a paste, or puts its translation out on
// the clipboard with the user's kept safe meanwhile.
const char* const restorerRole = "--restore-then-wait";
const char* const pasterRole = "--paste-then-wait";

int runAsVernel(int argc, char** argv) {
    const bool restores = qstrcmp(argv[1], restorerRole) == 0;
    QGuiApplication application(argc, argv);
    ClipboardKeeper::setProgram(keeperProgram());
    X11SelectionPasteboard clipboard(QClipboard::Clipboard);
    const PasteboardSnapshot saved = *awaitTask(clipboard.snapshot());
    if (restores) {
        clipboard.writeText(QStringLiteral("traduction"), {});
        clipboard.restore(saved);
    } else {
        clipboard.keepSafe(saved);
        clipboard.writeText(QStringLiteral("traduction"), {});
    }
    std::puts(restores ? "restored" : "written");
    std::fflush(stdout);
    return QGuiApplication::exec();
}

// Starts the Vernel of `role`; true once it has said something.
bool startVernel(QProcess& vernel, const char* role) {
    vernel.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    vernel.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(role)});
    return TargetApplication::waitFor([&] { return vernel.canReadLine(); });
}

// The processes whose parent is `pid`.
QList<qint64> childrenOf(qint64 pid) {
    QList<qint64> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (entry.toLongLong() <= 0 || !stat.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> fields = stat.readAll().split(')').value(1).split(' ');
        if (fields.size() > 2 && fields[2].toLongLong() == pid)
            children << entry.toLongLong();
    }
    return children;
}

} // namespace

// The user's clipboard must outlive a translation and Vernel itself: what Vernel restores is
// served with every target the owner offered, and a keeper process carries it on.
class tst_ClipboardKeeper : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { ClipboardKeeper::setProgram(keeperProgram()); }

    void restoredClipboard_everyTargetComesBackByteForByte() {
        PasteUnderWay paste;
        QVERIFY(paste.start());
        QCOMPARE(paste.saved.items.size(), 1);
        QCOMPARE(paste.saved.items.first().size(), usersTargets.size());
        paste.user.stop(); // from here on, nothing can come from the user's application
        paste.clipboard->restore(paste.saved);
        QVERIFY(servesUsersTargets());

        // The keeper takes over at once and serves the same.
        QVERIFY(waitForTheKeeper() != 0);
        QCOMPARE(awaitTask(paste.clipboard->snapshot()), std::optional(paste.saved));
        QVERIFY(servesUsersTargets());
    }

    // Once the keeper serves the user's clipboard, a large image or text is no longer Vernel's
    // to hold as well.
    void handedToTheKeeper_noCopyIsLeftHere() {
        PasteUnderWay paste;
        QVERIFY(paste.start());
        paste.user.stop();
        paste.clipboard->restore(paste.saved);
        QVERIFY(paste.clipboard->bytesHeld() > 0);

        QVERIFY(waitForTheKeeper() != 0);
        QTRY_COMPARE(paste.clipboard->bytesHeld(), 0);
        QVERIFY(servesUsersTargets());
        QCOMPARE(awaitTask(paste.clipboard->snapshot()), std::optional(paste.saved));
    }

    // A launcher's pipe that Vernel inherited stays open as long as any process holds it: its
    // reader would wait on the keeper until the user next copies something.
    void keeper_holdsNoDescriptorThatVernelInherited() {
        int inherited[2];
        QCOMPARE(::pipe(inherited), 0);
        struct stat pipeStatus = {};
        QCOMPARE(::fstat(inherited[1], &pipeStatus), 0);
        const QString pipeName = QStringLiteral("pipe:[%1]").arg(pipeStatus.st_ino);
        PasteUnderWay paste;
        QVERIFY(paste.start());
        paste.clipboard->restore(paste.saved);
        const qint32 keeper = waitForTheKeeper();
        QVERIFY(keeper != 0);
        ::close(inherited[0]);
        ::close(inherited[1]);

        const QStringList files = openFiles(keeper);
        QVERIFY2(!files.isEmpty(), "the keeper's descriptors cannot be read");
        QVERIFY2(!files.contains(pipeName), qPrintable(files.join(QLatin1Char(' '))));
    }

    // The keeper's takeover may reach us only after our next write has displaced it and it has
    // gone: it is still no change of the user's, or the paste would not restore.
    void keeperSeenLate_afterItHasGone_isNoChange() {
        PasteUnderWay paste;
        QVERIFY(paste.start());
        X11SelectionPasteboard& clipboard = *paste.clipboard;
        const quint64 changes = clipboard.changeCount();

        clipboard.restore(paste.saved);
        qint32 keeper = 0;
        QVERIFY(waitWithoutEvents([&] { return (keeper = keeperAfter()) != 0; }));
        clipboard.writeText(QStringLiteral("traduction"), {});
        QVERIFY(waitWithoutEvents([&] { return !isRunning(keeper); }));
        QTest::qWait(100);
        QCOMPARE(clipboard.changeCount(), changes);
    }

    void vernelKilledAfterARestore_theKeeperServesTheUsersClipboard_data() {
        QTest::addColumn<bool>("keeperServesFirst");
        QTest::newRow("killed at once") << false;
        QTest::newRow("killed once the keeper serves") << true;
    }

    void vernelKilledAfterARestore_theKeeperServesTheUsersClipboard() {
        QFETCH(bool, keeperServesFirst);
        ClipboardOwner user;
        QVERIFY(user.start(usersTargets, ClipboardOwner::Offer::exact));
        QProcess vernel;
        QVERIFY(startVernel(vernel, restorerRole));
        QCOMPARE(vernel.readLine(), QByteArrayLiteral("restored\n"));
        if (keeperServesFirst)
            QVERIFY(waitForTheKeeper(vernel.processId()) != 0);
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

    // While the translation is out, the user's clipboard waits in a keeper, which takes it back
    // should Vernel end, from Vernel's windows only: never over a copy made meanwhile.
    void vernelKilledWhileItsTextIsOut_data() {
        QTest::addColumn<bool>("anotherCopiesFirst");
        QTest::newRow("the keeper gives the user's clipboard back") << false;
        QTest::newRow("what another application copied stays") << true;
    }

    void vernelKilledWhileItsTextIsOut() {
        QFETCH(bool, anotherCopiesFirst);
        ClipboardOwner user;
        QVERIFY(user.start(usersTargets, ClipboardOwner::Offer::exact));
        QProcess vernel;
        QVERIFY(startVernel(vernel, pasterRole));
        QCOMPARE(vernel.readLine(), QByteArrayLiteral("written\n"));
        QVERIFY(TargetApplication::waitFor([&] { return user.hasLostOwnership(); }));
        user.stop();
        const QList<qint64> keepers = childrenOf(vernel.processId());
        QCOMPARE(keepers.size(), 1);

        // Stopped, Vernel cannot dismiss its keeper when it sees the copy.
        ::kill(pid_t(vernel.processId()), SIGSTOP);
        ClipboardOwner other;
        if (anotherCopiesFirst)
            QVERIFY(other.start({{QStringLiteral("text/plain"), QByteArrayLiteral("new")}}));
        ::kill(pid_t(vernel.processId()), SIGKILL);
        QVERIFY(vernel.waitForFinished(5000));

        if (anotherCopiesFirst) {
            QVERIFY(TargetApplication::waitFor([&] { return !isRunning(keepers.first()); }));
            QVERIFY(!other.hasLostOwnership());
            QCOMPARE(ClipboardOwner::read(QStringLiteral("UTF8_STRING")), QByteArrayLiteral("new"));
        } else {
            QVERIFY(TargetApplication::waitFor(servesUsersTargets));
            QCOMPARE(clipboardOwnerProcess(), keepers.first());
        }
    }

    void quitting_whatQtHoldsGoesToAKeeperUntilAnotherOwner() {
        X11SelectionPasteboard clipboard(QClipboard::Clipboard);
        auto* data = new QMimeData;
        data->setText(QStringLiteral("user text é"));
        data->setData(binaryType, usersTargets.last().second);
        // As a copy in one of our fields, at the time of the key or click that made it.
        X11SelectionPasteboard::refreshServerTime();
        QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
        QTRY_VERIFY(QGuiApplication::clipboard()->ownsClipboard());

        const qint64 keeper = X11SelectionPasteboard::handOver({&clipboard});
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

    // Qt's own idea that it still holds the clipboard clears only in the event loop, which no
    // longer runs at quit: an application that copied meanwhile keeps its clipboard.
    void quitting_afterAnotherApplicationCopied_takesNothingFromIt() {
        X11SelectionPasteboard clipboard(QClipboard::Clipboard);
        auto* data = new QMimeData;
        data->setText(QStringLiteral("texte d'un champ de Vernel"));
        X11SelectionPasteboard::refreshServerTime();
        QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
        QCOMPARE(ClipboardOwner::read(QStringLiteral("UTF8_STRING")),
                 QByteArrayLiteral("texte d'un champ de Vernel"));

        CopyWithoutEvents other("copie");
        QVERIFY(other.says("{\"ready\": true}"));
        QVERIFY(QGuiApplication::clipboard()->ownsClipboard());
        QCOMPARE(X11SelectionPasteboard::handOver({&clipboard}), 0);
        QVERIFY(!other.says("{\"lost\": true}", 500));
        QCOMPARE(ClipboardOwner::read(QStringLiteral("UTF8_STRING")), QByteArrayLiteral("copie"));
    }

    void quitting_withNothingHeld_handsNothingOver() {
        X11SelectionPasteboard clipboard(QClipboard::Clipboard);
        X11SelectionPasteboard primary(QClipboard::Selection);
        ClipboardOwner other;
        QVERIFY(other.start({{QStringLiteral("text/plain"), QByteArrayLiteral("other")}}));
        QTRY_VERIFY(!QGuiApplication::clipboard()->ownsClipboard());
        if (QGuiApplication::clipboard()->ownsSelection())
            QGuiApplication::clipboard()->clear(QClipboard::Selection);
        QCOMPARE(X11SelectionPasteboard::handOver({&clipboard, &primary}), 0);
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
    if (argc > 1 && (qstrcmp(argv[1], restorerRole) == 0 || qstrcmp(argv[1], pasterRole) == 0))
        return runAsVernel(argc, argv);
    QGuiApplication application(argc, argv);
    tst_ClipboardKeeper test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ClipboardKeeper.moc"
