#include "ClipboardOwner.h"
#include "ClipboardOwnerChanges.h"
#include "FakeDeepLServer.h"
#include "KeyPresses.h"
#include "TargetApplication.h"
#include "VernelProcess.h"
#include "XTestKeyboard.h"

#include <QJsonObject>
#include <QProcessEnvironment>
#include <QSet>
#include <QTest>

#include <csignal>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace {

const QString apiKey = QStringLiteral("e2e-0123456789:fx");
const QByteArray translation = "Grüße aus Köln";
const QString userText = QStringLiteral("Presse-papiers de l’utilisateur ✓");
const QString binaryType = QStringLiteral("application/x-vernel-sample");
const QByteArray userBinary("\x00\xff\r\n\x00\x80 image", 13);

// Where in a clipboard-road translation Vernel is ended.
enum class Phase { copyChordSent, pasteWait, rest };

bool isUsersClipboard() {
    return ClipboardOwner::read(QStringLiteral("UTF8_STRING")) == userText.toUtf8() &&
           ClipboardOwner::read(binaryType) == userBinary;
}

// A target that cannot take or fetch anything until it goes on.
void pause(TargetApplication& app) {
    ::kill(pid_t(app.processId()), SIGSTOP);
}

void resume(TargetApplication& app) {
    ::kill(pid_t(app.processId()), SIGCONT);
}

} // namespace

Q_DECLARE_METATYPE(Phase)

// The built vernel executable ended, by a quit (SIGTERM, as a logout or a service stop sends it)
// or a kill, at a moment of a clipboard-road translation where the user's clipboard is out of its
// place: whatever the moment, another client then reads the clipboard the user had before the
// press.
class tst_EndToEndQuit : public QObject {
    Q_OBJECT

    FakeDeepLServer m_server;

private slots:
    void initTestCase() {
        XTestKeyboard keyboard;
        QVERIFY(keyboard.isUsable());
        QVERIFY2(!keyboard.isAltTGrabbed(), "Alt+T is already taken in this session");
        QVERIFY(VernelProcess::enableAccessibility());
        QVERIFY(VernelProcess::storeAPIKey(apiKey));
        QVERIFY(VernelProcess::writeDefaults(
            {{QStringLiteral("translation.sourceLanguage"), QStringLiteral("fr")},
             {QStringLiteral("translation.targetLanguage"), QStringLiteral("de")}}));
        m_server.setAcceptedKey(apiKey);
        m_server.setTranslation(translation, "FR");
    }

    void endedDuringATranslation_leavesTheUsersClipboard_data() {
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<int>("signalNumber");
        // The target copies only once it goes on, after Vernel has gone.
        QTest::newRow("terminated between the copy chord and the target's copy")
            << Phase::copyChordSent << SIGTERM;
        // The pasted text holds the clipboard; the user's is only Vernel's to give back.
        QTest::newRow("terminated during the paste's wait") << Phase::pasteWait << SIGTERM;
        QTest::newRow("killed during the paste's wait") << Phase::pasteWait << SIGKILL;
        // A keeper serves the user's clipboard; Vernel leaves nothing behind (LeakSanitizer, in
        // the sanitizer build, makes a leak its exit status).
        QTest::newRow("terminated at rest after a translation") << Phase::rest << SIGTERM;
    }

    void endedDuringATranslation_leavesTheUsersClipboard() {
        QFETCH(Phase, phase);
        QFETCH(int, signalNumber);
        ClipboardOwner user;
        QVERIFY(user.start(
            {{QStringLiteral("text/plain"), userText.toUtf8()}, {binaryType, userBinary}}));
        TargetApplication app;
        QVERIFY(app.startFixture(TargetApplication::Kind::gtk, false));
        QVERIFY(app.setText(QStringLiteral("entry"), QStringLiteral("Bonjour le monde")));
        QVERIFY(app.select(QStringLiteral("entry"), 0, 16));
        QVERIFY(app.command(QStringLiteral("copies")).value(QStringLiteral("ok")).toBool());

        VernelProcess vernel;
        XTestKeyboard keyboard;
        QVERIFY(TargetApplication::waitFor([] { return !VernelProcess::isNameOwned(); }, 5000));
        // A Vernel stopped in the middle of a cycle leaves its coroutines' frames unfreed.
        QProcessEnvironment environment;
        if (phase == Phase::rest)
            environment.insert(QStringLiteral("ASAN_OPTIONS"),
                               QStringLiteral("detect_leaks=1:halt_on_error=1:abort_on_error=1"));
        QVERIFY(vernel.start(m_server.baseURL(), {}, environment));
        QVERIFY2(TargetApplication::waitFor([&] { return keyboard.isAltTGrabbed(); }, 10000),
                 vernel.output());
        ClipboardOwnerChanges owners;
        KeyPresses keys;
        QVERIFY(owners.isUsable());
        QVERIFY(keys.isUsable());
        const qint64 vernelProcess = vernel.processId();

        // Vernel takes the clipboard twice before the paste's wait: with the user's contents
        // after the copy, then with the translation.
        qsizetype pasteAt = -1;
        const auto pasted = [&] {
            const QList<qint64> seen = owners.owners();
            for (qsizetype i = 0, times = 0; i < seen.size(); ++i) {
                if (seen[i] == vernelProcess && ++times == 2) {
                    pasteAt = i;
                    return true;
                }
            }
            return false;
        };
        if (phase == Phase::copyChordSent)
            pause(app);
        keyboard.pressAltT();
        switch (phase) {
        case Phase::copyChordSent: {
            std::optional<quint32> chordTime;
            QVERIFY2(
                TargetApplication::waitFor(
                    [&] { return (chordTime = keys.pressTime(XKB_KEY_c)).has_value(); }, 10000),
                vernel.output());
            // Within one millisecond of the server's clock nothing can tell the chord and what
            // Vernel puts back at its quit apart; no quit comes sooner after a chord anyway.
            QVERIFY(TargetApplication::waitFor([&] { return keys.serverTime() > *chordTime; }));
            break;
        }
        case Phase::pasteWait:
            QVERIFY2(TargetApplication::waitFor(pasted, 10000), vernel.output());
            pause(app);
            break;
        case Phase::rest:
            QVERIFY2(TargetApplication::waitFor(
                         [&] {
                             const QList<qint64> seen = owners.owners();
                             return pasted() && seen.size() > pasteAt + 2 &&
                                    seen.last() != vernelProcess &&
                                    app.text(QStringLiteral("entry")) ==
                                        QString::fromUtf8(translation);
                         },
                         10000),
                     vernel.output());
            break;
        }
        vernel.end(signalNumber);
        resume(app);

        if (signalNumber == SIGTERM)
            QVERIFY2(vernel.exitCode() == 0, vernel.output());
        if (phase == Phase::copyChordSent)
            QVERIFY(app.readAnswer(5000).value(QStringLiteral("copied")).toBool());
        TargetApplication::waitFor(isUsersClipboard, 3000);
        QCOMPARE(QString::fromUtf8(ClipboardOwner::read(QStringLiteral("UTF8_STRING"))), userText);
        QCOMPARE(ClipboardOwner::read(binaryType), userBinary);
        if (phase == Phase::pasteWait) {
            const QList<qint64> after = owners.owners().mid(pasteAt + 1);
            if (signalNumber == SIGKILL)
                QVERIFY2(!after.contains(vernelProcess), "Vernel restored before it was killed");
            // One keeper carries the user's clipboard on; none takes it from another. (Vernel's
            // last changes come out as process 0 when it has gone before they are read.)
            QSet<qint64> keepers(after.cbegin(), after.cend());
            keepers.remove(vernelProcess);
            keepers.remove(0);
            QCOMPARE(keepers.size(), 1);
        }
    }
};

QTEST_GUILESS_MAIN(tst_EndToEndQuit)
#include "tst_EndToEndQuit.moc"
