/*
 * Tests the claim of a unique bus name, first through DBusSingleInstance directly and then through
 * the built executable. Each case starts its own dbus-daemon, so it can deny the name or suspend
 * the daemon without touching the session's bus. A Python process plays the instance that already
 * owns the name. A message handler wakes a suspended daemon when the claim logs a retry, and
 * recorded log lines show whether the launch was warned about.
 */
#include "DBusSingleInstance.h"
#include "LogRecorder.h"
#include "TargetApplication.h"
#include "VernelProcess.h"
#include "XTestKeyboard.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <signal.h>

using Claim = DBusSingleInstance::Claim;

namespace {

// This is compared with the category of each log message, so it must equal the one the claim logs
// under; otherwise the bus is not resumed on a retry.
const QByteArray logCategory = "merivault.Vernel.App";

// A bus daemon of the test's own, which it can stop and resume; ended by its process id.
class PrivateBus {
public:
    // Both policies allow owning names in general; the second adds one denial for Vernel's name.
    enum class Policy { allowEveryName, denyVernelsName };

    ~PrivateBus() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        // A stopped process acts on SIGTERM only once it continues, so without this the wait below
        // would run its full 5 seconds and end in a kill.
        resume();
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool start(Policy policy) {
        // The denial is placed after the rule that allows every name, because in a D-Bus policy
        // the last matching rule decides.
        const QString deny = policy == Policy::denyVernelsName
                                 ? QStringLiteral("<deny own=\"merivault.Vernel\"/>")
                                 : QString();
        QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        // The session bus of tools/test-session.sh, and the denial.
        config.write(QStringLiteral("<busconfig>\n"
                                    "  <type>session</type>\n"
                                    "  <listen>unix:dir=%1</listen>\n"
                                    "  <policy context=\"default\">\n"
                                    "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                                    "    <allow eavesdrop=\"true\"/>\n"
                                    "    <allow own=\"*\"/>\n"
                                    "    %2\n"
                                    "  </policy>\n"
                                    "</busconfig>\n")
                         .arg(m_dir.path(), deny)
                         .toUtf8());
        // Closing writes out the buffered text, which must be on disk before the daemon reads it.
        config.close();
        // With --nofork the daemon keeps the process id QProcess knows, which stop() and resume()
        // signal. --print-address=1 sends the address to standard output, where it is read below.
        m_process.start(QStringLiteral("dbus-daemon"),
                        {QStringLiteral("--config-file=") + config.fileName(),
                         QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                         QStringLiteral("--print-address=1")});
        if (!m_process.waitForReadyRead(10000))
            return false;
        m_address = QString::fromUtf8(m_process.readLine().trimmed());
        return !m_address.isEmpty();
    }

    QString address() const { return m_address; }
    // Valid only while the daemon runs: QProcess gives 0 otherwise, and kill() with 0 signals the
    // caller's whole process group. The destructor checks the state first for this reason.
    pid_t processId() const { return pid_t(m_process.processId()); }
    // Messages wait in the daemon's socket, unread, until it is resumed.
    void stop() { ::kill(processId(), SIGSTOP); }
    // Continuing a process that isn't stopped changes nothing, so callers needn't know whether
    // stop() was called.
    void resume() { ::kill(processId(), SIGCONT); }

private:
    // Holds the configuration and the daemon's socket. Declared before the process, it is deleted
    // after it.
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_address;
};

// Another process that owns Vernel's name on `bus` and says when it is asked to reopen.
class OtherInstance {
public:
    ~OtherInstance() {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    bool start(const QString& busAddress) {
        // Python's errors go to the test's own error output, while standard output stays readable
        // for the "ready" and "reopened" lines.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The script prints "ready" only after it has the name. With do_not_queue, BusName raises
        // an error if the name is taken, so the script ends without that line and start() returns
        // false.
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral("-c"), QStringLiteral(R"(
import sys
import dbus, dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib
DBusGMainLoop(set_as_default=True)
bus = dbus.bus.BusConnection(sys.argv[1])
class Application(dbus.service.Object):
    @dbus.service.method("merivault.Vernel.Application")
    def Reopen(self):
        print("reopened", flush=True)
application = Application(bus, "/merivault/Vernel")
name = dbus.service.BusName("merivault.Vernel", bus, do_not_queue=True)
print("ready", flush=True)
GLib.MainLoop().run()
)"),
                         busAddress});
        return nextLine() == "ready";
    }

    bool waitForReopen() { return nextLine() == "reopened"; }

private:
    // Unbuffered Python writes a line's end apart from its text.
    QByteArray nextLine() {
        // qWaitFor keeps this process's event loop running while it waits. A missing line gives an
        // empty array after 10 seconds, which equals neither expected word.
        if (!QTest::qWaitFor([this] { return m_process.canReadLine(); }, 10000))
            return {};
        return m_process.readLine().trimmed();
    }

    QProcess m_process;
};

// Comparing names instead of enum values makes a failed QCOMPARE print readable words.
QString nameOf(Claim claim) {
    switch (claim) {
    case Claim::first:
        return QStringLiteral("first");
    case Claim::alreadyRunning:
        return QStringLiteral("alreadyRunning");
    case Claim::noBus:
        return QStringLiteral("noBus");
    case Claim::failed:
        return QStringLiteral("failed");
    }
    return QStringLiteral("?");
}

// Resumes a stopped bus as soon as the claim says it tries again, while it lives.
class ResumeOnRetry {
public:
    // A process id of 0 turns the resuming off; messages are then just passed on.
    explicit ResumeOnRetry(pid_t bus) {
        s_bus = bus;
        s_before = qInstallMessageHandler(handle);
    }
    // Handlers installed after this one must be removed first, since this puts back the handler
    // from before it.
    ~ResumeOnRetry() {
        qInstallMessageHandler(s_before);
        s_bus = 0;
    }
    // A copy's destructor would put the old handler back while the first object is still in use.
    ResumeOnRetry(const ResumeOnRetry&) = delete;
    ResumeOnRetry& operator=(const ResumeOnRetry&) = delete;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (s_bus && context.category == logCategory && message.contains(QLatin1String("again"))) {
            ::kill(s_bus, SIGCONT);
            // Cleared after the first signal, so later retry messages send no more.
            s_bus = 0;
        }
        if (s_before)
            s_before(type, context, message);
    }

    // Qt takes a plain function pointer as message handler, so the state it needs is static. Only
    // one object of this class may therefore live at a time.
    static inline pid_t s_bus = 0;
    static inline QtMessageHandler s_before = nullptr;
};

bool anyWarning(const LogRecorder& log) {
    return std::any_of(log.lines().cbegin(), log.lines().cend(),
                       [](const auto& line) { return line.type == QtWarningMsg; });
}

} // namespace

// Needed for the policy column of the data table.
Q_DECLARE_METATYPE(PrivateBus::Policy)

// The claim of Vernel's name against bus daemons of the test's own: only an answer that another
// process owns the name makes a second launch; a bus that refuses or does not answer leaves the
// launch running, with a warning.
class tst_DBusSingleInstance : public QObject {
    Q_OBJECT

private slots:
    void claim_freeOrOwnedName() {
        PrivateBus bus;
        QVERIFY(bus.start(PrivateBus::Policy::allowEveryName));
        {
            // The inner scope ends this claim before the other process asks for the name, which
            // that process gets only if it is free.
            DBusSingleInstance instance(bus.address());
            QCOMPARE(nameOf(instance.claim()), QStringLiteral("first"));
        }
        OtherInstance other;
        QVERIFY(other.start(bus.address()));
        DBusSingleInstance second(bus.address());
        QCOMPARE(nameOf(second.claim()), QStringLiteral("alreadyRunning"));
        QVERIFY2(other.waitForReopen(), "the running instance is asked to reopen");
    }

    void claim_busThatFailsTheRequest_data() {
        QTest::addColumn<PrivateBus::Policy>("policy");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<bool>("resumedOnRetry");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("warned");
        QTest::newRow("owning the name denied") << PrivateBus::Policy::denyVernelsName << false
                                                << false << QStringLiteral("failed") << true;
        // Nothing wakes the bus during the claim, so claim() must give up by itself and return.
        QTest::newRow("bus stopped") << PrivateBus::Policy::allowEveryName << true << false
                                     << QStringLiteral("failed") << true;
        // A bus slow at login answers a later try: the name is ours after all.
        QTest::newRow("bus stopped for a moment") << PrivateBus::Policy::allowEveryName << true
                                                  << true << QStringLiteral("first") << false;
    }
    void claim_busThatFailsTheRequest() {
        QFETCH(PrivateBus::Policy, policy);
        QFETCH(bool, stopped);
        QFETCH(bool, resumedOnRetry);
        QFETCH(QString, expected);
        QFETCH(bool, warned);
        PrivateBus bus;
        QVERIFY(bus.start(policy));
        DBusSingleInstance instance(bus.address()); // connected before the bus stops
        // Set up before the bus stops and the claim begins, so that the first retry message is
        // already caught.
        const ResumeOnRetry resume(resumedOnRetry ? bus.processId() : 0);
        const LogRecorder log(logCategory);
        if (stopped)
            bus.stop();
        const Claim claim = instance.claim();
        // Comes before the checks because a failed QCOMPARE returns at once, and the instance is
        // destroyed before the bus object whose destructor would resume the daemon.
        bus.resume();

        QCOMPARE(nameOf(claim), expected);
        QCOMPARE(anyWarning(log), warned);
    }

    // The executable over a bus that will not give it the name: it runs and says why.
    void vernel_onABusThatRefusesTheName_startsAndSaysWhy() {
        XTestKeyboard keyboard;
        QVERIFY(keyboard.isUsable());
        // The grab of Alt+T serves below as the sign that the executable has started, so it must
        // be free beforehand.
        QVERIFY2(!keyboard.isAltTGrabbed(), "Alt+T is already taken in this session");
        PrivateBus bus;
        QVERIFY(bus.start(PrivateBus::Policy::denyVernelsName));
        const QByteArray sessionBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
        VernelProcess vernel;
        const bool started = vernel.start(QUrl(QStringLiteral("http://127.0.0.1:9")));
        // The session's address is put back before the check, since a failed QVERIFY leaves the
        // function and would keep the private address in the environment.
        qputenv("DBUS_SESSION_BUS_ADDRESS", sessionBus);
        QVERIFY(started);

        // Waiting for either an exit or the grab ends the wait early if the executable quits. The
        // checks that follow tell the two apart and show its output.
        TargetApplication::waitFor([&] { return !vernel.isRunning() || keyboard.isAltTGrabbed(); },
                                   15000);
        QVERIFY2(vernel.isRunning(), "vernel said:\n" + vernel.output());
        QVERIFY2(keyboard.isAltTGrabbed(), "vernel said:\n" + vernel.output());
        QVERIFY2(vernel.output().contains("without single-instance protection"),
                 "vernel said:\n" + vernel.output());
        vernel.stop();
    }
};

QTEST_MAIN(tst_DBusSingleInstance)
#include "tst_DBusSingleInstance.moc"
