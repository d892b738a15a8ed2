/*
 * Drives a running vernel process from outside: each translation test puts known data on the
 * clipboard, fills and selects a field in a separate fixture application, sends Alt+T and then
 * checks the field, the HTTP request and the clipboard. One vernel process, one fake server and
 * one keyboard helper are shared by the tests, while clipboard owners and target applications are
 * built anew for each row. The shared process must be started and hold its Alt+T grab before the
 * first press, and the test that stops it has to stay last. As everything happens in other
 * processes, the checks poll with a time limit before they compare.
 */
#include "ClipboardOwner.h"
#include "FakeDeepLServer.h"
#include "TargetApplication.h"
#include "VernelProcess.h"
#include "XTestKeyboard.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using Target = TargetApplication::Kind;

// QTest keeps the values of a data row as QVariants, so the enum is declared as a metatype for the
// `target` column.
Q_DECLARE_METATYPE(TargetApplication::Kind)

namespace {

// Goes both to the Secret Service and to the fake server as the accepted key, so the two sides
// must use this same constant.
const QString apiKey = QStringLiteral("e2e-0123456789:fx");
// Outside the Basic Multilingual Plane too: AT-SPI counts characters, inserts bytes, Qt counts
// UTF-16 units.
const QByteArray translation = "Grüße aus Köln 🌍";
// The curly apostrophe and the check mark lie outside Latin-1, so a restore that narrowed the text
// would show in the comparison.
const QString userText = QStringLiteral("Presse-papiers de l’utilisateur ✓");
const QString binaryType = QStringLiteral("application/x-vernel-sample");

// 260 bytes: each byte value once, then four more. The explicit length 4 is needed because the
// literal starts with a null byte, where a length taken from the C string would be 0.
QByteArray binarySample() {
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes + QByteArray("\0\r\n\0", 4);
}

// The server serves the whole run, so callers compare with a count taken before the key press
// instead of expecting an empty list.
QList<FakeDeepLServer::Request> translateRequests(const FakeDeepLServer& server) {
    QList<FakeDeepLServer::Request> found;
    for (const auto& request : server.requests()) {
        if (request.target.endsWith("/v2/translate"))
            found.append(request);
    }
    return found;
}

// The clipboard road gives the user's clipboard back half a second after its paste.
void waitForUsersClipboard() {
    // The result is dropped on purpose: callers read the clipboard again with QCOMPARE, which
    // reports the differing values. Where the clipboard has not been touched yet, the condition
    // already holds, so this wait alone does not prove that a restore has taken place.
    TargetApplication::waitFor(
        [] {
            return ClipboardOwner::read(QStringLiteral("UTF8_STRING")) == userText.toUtf8() &&
                   ClipboardOwner::read(binaryType) == binarySample();
        },
        5000);
}

// `start` and `end` count code points, with `end` excluded, hence the detour through UCS-4. The
// globe in `translation` is one code point but two UTF-16 units, so QString::mid would drift after
// such a character. The range must lie within the text; nothing here checks it.
QString characters(const QString& text, int start, int end) {
    const QList<uint> all = text.toUcs4();
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(all.constData()) + start,
                             end - start);
}

} // namespace

// The built vernel executable in the headless session, with its key in the Secret Service and
// the fake DeepL server in this process: Alt+T pressed through XTest translates the selection of
// the field in front, in place, and leaves the user's clipboard as it was.
class tst_EndToEnd : public QObject {
    Q_OBJECT

    FakeDeepLServer m_server;
    // Declared after the server, so it is destroyed before the server it talks to.
    VernelProcess m_vernel;
    XTestKeyboard m_keyboard;

    QByteArray vernelOutput() { return "vernel said:\n" + m_vernel.output(); }

private slots:
    void initTestCase() {
        QVERIFY(m_keyboard.isUsable());
        // Checked before the launch, since otherwise the wait for the grab below could be
        // satisfied by another program's grab.
        QVERIFY2(!m_keyboard.isAltTGrabbed(), "Alt+T is already taken in this session");
        QVERIFY(VernelProcess::enableAccessibility());
        QVERIFY(VernelProcess::storeAPIKey(apiKey));
        QVERIFY(VernelProcess::writeDefaults(
            {{QStringLiteral("translation.sourceLanguage"), QStringLiteral("fr")},
             {QStringLiteral("translation.targetLanguage"), QStringLiteral("de")}}));
        m_server.setAcceptedKey(apiKey);
        m_server.setTranslation(translation, "FR");

        // Key, languages and the server's answer are set up first, so they are there whenever the
        // program reads them.
        QVERIFY(m_vernel.start(m_server.baseURL()));
        QVERIFY2(TargetApplication::waitFor([] { return VernelProcess::isNameOwned(); }, 10000),
                 vernelOutput());
        // Owning the name does not yet mean that the shortcut works. Without the grab, a press
        // would simply go to the focused application.
        QVERIFY2(TargetApplication::waitFor([this] { return m_keyboard.isAltTGrabbed(); }, 5000),
                 vernelOutput());
    }

    // Also runs after the last test has stopped the process, so stop() must accept one that has
    // already ended.
    void cleanupTestCase() { m_vernel.stop(); }

    void altT_translatesTheSelectionInPlace_data() {
        QTest::addColumn<Target>("target");
        QTest::addColumn<bool>("accessible");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("core");

        const QString line = QStringLiteral("Voilà :  Bonjour le monde  ! Fin");
        // In `line`, 7 and 8 are spaces, 9 to 24 the core, 25 and 26 spaces, and the "!" at 27
        // stays outside the selection.
        QTest::newRow("GTK entry (AT-SPI)")
            << Target::gtk << true << "entry" << line << 7 << 27 << "Bonjour le monde";
        // Here 14 is the first line break, 15 and 16 are spaces, 17 to 32 the core and 33 the
        // second break, so white space of both kinds must survive.
        QTest::newRow("GTK text view, line breaks around (AT-SPI)")
            << Target::gtk << true << "view"
            << QStringLiteral("Première ligne\n  Bonjour le monde\nDernière") << 14 << 34
            << "Bonjour le monde";
        QTest::newRow("Qt line edit (AT-SPI)")
            << Target::qt << true << "entry" << line << 7 << 27 << "Bonjour le monde";
        QTest::newRow("GTK entry without accessibility (clipboard)")
            << Target::gtk << false << "entry" << line << 7 << 27 << "Bonjour le monde";
        QTest::newRow("Qt line edit without accessibility (clipboard)")
            << Target::qt << false << "entry" << line << 7 << 27 << "Bonjour le monde";
    }

    void altT_translatesTheSelectionInPlace() {
        QFETCH(Target, target);
        QFETCH(bool, accessible);
        QFETCH(QString, field);
        QFETCH(QString, before);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, core);
        const QString selected = characters(before, start, end);
        const qsizetype coreAt = selected.indexOf(core);
        // Also catches a core that is not found (-1). For the single-line rows, coreAt is 2 and 2
        // + 16 = 18 is less than the 20 selected.
        QVERIFY(coreAt > 0 && coreAt + core.size() < selected.size()); // white space on both sides
        // Only the core is exchanged: the single-line rows should end as "Voilà :  Grüße aus Köln
        // 🌍  ! Fin".
        const QString expected = characters(before, 0, start) + selected.left(coreAt) +
                                 QString::fromUtf8(translation) +
                                 selected.mid(coreAt + core.size()) +
                                 characters(before, end, int(before.toUcs4().size()));

        // A new owner for each row, so that hasLostOwnership() below tells only of this row's key
        // press.
        ClipboardOwner clipboard;
        QVERIFY(clipboard.start(
            {{QStringLiteral("text/plain"), userText.toUtf8()}, {binaryType, binarySample()}}));
        TargetApplication app;
        QVERIFY(app.startFixture(target, accessible));
        QVERIFY(app.setText(field, before));
        QVERIFY(app.select(field, start, end));
        const qsizetype requestsBefore = translateRequests(m_server).size();

        // Exit code 0 says only that xdotool ran well; the translation itself comes later and is
        // waited for below.
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                                   {QStringLiteral("key"), QStringLiteral("alt+t")}),
                 0);

        // The result is ignored so that a time-out falls through to the QCOMPARE, which prints
        // both texts.
        TargetApplication::waitFor([&] { return app.text(field) == expected; }, 5000);
        QCOMPARE(app.text(field), expected);
        const auto requests = translateRequests(m_server);
        // Exactly one more, so a repeated request fails the test too.
        QCOMPARE(requests.size(), requestsBefore + 1);
        const QJsonObject body = QJsonDocument::fromJson(requests.last().body).object();
        // The surrounding white space must not reach the server.
        QCOMPARE(body.value(QStringLiteral("text")).toArray(), QJsonArray{core});
        QCOMPARE(body.value(QStringLiteral("target_lang")).toString().toLower(),
                 QStringLiteral("de"));
        QCOMPARE(body.value(QStringLiteral("source_lang")).toString().toLower(),
                 QStringLiteral("fr"));

        waitForUsersClipboard();
        QCOMPARE(QString::fromUtf8(ClipboardOwner::read(QStringLiteral("UTF8_STRING"))), userText);
        QCOMPARE(ClipboardOwner::read(binaryType), binarySample());
        // Each row takes the road it names.
        QCOMPARE(clipboard.hasLostOwnership(), !accessible);
        QVERIFY2(m_vernel.isRunning(), vernelOutput());
    }

    // After a translation on the clipboard road Vernel itself holds the restored clipboard: the
    // next copy must still be seen, and the clipboard come back again.
    void clipboardRoad_twiceInARow() {
        const QString before = QStringLiteral("Texte :  Bonjour le monde  !");
        const QString expected =
            QStringLiteral("Texte :  ") + QString::fromUtf8(translation) + QStringLiteral("  !");
        ClipboardOwner clipboard;
        QVERIFY(clipboard.start(
            {{QStringLiteral("text/plain"), userText.toUtf8()}, {binaryType, binarySample()}}));
        TargetApplication app;
        QVERIFY(app.startFixture(Target::gtk, false));
        for (int press = 1; press <= 2; ++press) {
            // The first press replaced the text, so both the text and the selection are set again
            // for the offsets to fit.
            QVERIFY(app.setText(QStringLiteral("entry"), before));
            QVERIFY(app.select(QStringLiteral("entry"), 7, 27));
            QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                                       {QStringLiteral("key"), QStringLiteral("alt+t")}),
                     0);
            app.waitForText(QStringLiteral("entry"), expected);
            QVERIFY2(app.text(QStringLiteral("entry")) == expected,
                     qPrintable(QString::number(press)));
            // Without this wait the second press could come while the clipboard still holds the
            // translation.
            waitForUsersClipboard();
            QCOMPARE(QString::fromUtf8(ClipboardOwner::read(QStringLiteral("UTF8_STRING"))),
                     userText);
            QCOMPARE(ClipboardOwner::read(binaryType), binarySample());
        }
    }

    void refusedTranslation_leavesTextAndClipboard_data() {
        QTest::addColumn<bool>("accessible");
        QTest::newRow("AT-SPI") << true;
        QTest::newRow("clipboard") << false;
    }

    void refusedTranslation_leavesTextAndClipboard() {
        QFETCH(bool, accessible);
        const QString before = QStringLiteral("Texte : Bonjour le monde");
        ClipboardOwner clipboard;
        QVERIFY(clipboard.start(
            {{QStringLiteral("text/plain"), userText.toUtf8()}, {binaryType, binarySample()}}));
        TargetApplication app;
        QVERIFY(app.startFixture(Target::gtk, accessible));
        QVERIFY(app.setText(QStringLiteral("entry"), before));
        // 8 to 24 is exactly the core, with no white space around it.
        QVERIFY(app.select(QStringLiteral("entry"), 8, 24));
        const qsizetype requestsBefore = translateRequests(m_server).size();
        m_server.enqueue(456); // quota exceeded: never retried

        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                                   {QStringLiteral("key"), QStringLiteral("alt+t")}),
                 0);

        // A refused translation changes nothing in the field, so the request's arrival is the sign
        // to wait for.
        QVERIFY2(TargetApplication::waitFor(
                     [&] { return translateRequests(m_server).size() > requestsBefore; }, 5000),
                 vernelOutput());
        waitForUsersClipboard();
        QTest::qWait(700); // past the clipboard road's restore
        QCOMPARE(app.text(QStringLiteral("entry")), before);
        QCOMPARE(QString::fromUtf8(ClipboardOwner::read(QStringLiteral("UTF8_STRING"))), userText);
        QCOMPARE(ClipboardOwner::read(binaryType), binarySample());
        // Counted again after the pause, so that a late retry would be seen.
        QCOMPARE(translateRequests(m_server).size(), requestsBefore + 1);
        QVERIFY2(m_vernel.isRunning(), vernelOutput());
    }

    void secondLaunch_exitsAndLeavesTheFirstRunning() {
        VernelProcess second;
        QVERIFY(second.start(m_server.baseURL()));
        QVERIFY2(TargetApplication::waitFor([&] { return !second.isRunning(); }, 10000),
                 second.output());
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(m_vernel.isRunning(), vernelOutput());
        // The second launch must not have cost the first its shortcut.
        QVERIFY(m_keyboard.isAltTGrabbed());
    }

    // Last: it ends Vernel. A logout or a service stop (SIGTERM) quits as the menu does, and the
    // clipboard that a translation gave back stays the user's after Vernel is gone.
    void terminated_quitsAndLeavesTheUsersClipboard() {
        ClipboardOwner clipboard;
        QVERIFY(clipboard.start(
            {{QStringLiteral("text/plain"), userText.toUtf8()}, {binaryType, binarySample()}}));
        TargetApplication app;
        // Without accessibility the clipboard road is taken, which is what puts the clipboard in
        // Vernel's hands before it quits.
        QVERIFY(app.startFixture(Target::gtk, false));
        QVERIFY(app.setText(QStringLiteral("entry"), QStringLiteral("Bonjour le monde")));
        QVERIFY(app.select(QStringLiteral("entry"), 0, 16));
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                                   {QStringLiteral("key"), QStringLiteral("alt+t")}),
                 0);
        QVERIFY2(app.waitForText(QStringLiteral("entry"), QString::fromUtf8(translation)),
                 vernelOutput());
        // Stopping earlier could catch the clipboard before the user's data is back.
        waitForUsersClipboard();

        m_vernel.stop();
        QVERIFY2(m_vernel.exitCode() == 0, vernelOutput());
        QCOMPARE(QString::fromUtf8(ClipboardOwner::read(QStringLiteral("UTF8_STRING"))), userText);
        QCOMPARE(ClipboardOwner::read(binaryType), binarySample());
    }
};

// No QGuiApplication exists here, so clipboard and keyboard are reached through the helpers and
// xdotool rather than QClipboard or QTest key events.
QTEST_GUILESS_MAIN(tst_EndToEnd)
#include "tst_EndToEnd.moc"
