// The selection road against the desktop's own applications: LibreOffice Calc editing a cell,
// gnome-text-editor (GTK 4) and Kate (Qt 5). Each is checked by what it saves, with the user's
// clipboard held by another process and expected back intact.
#include "AtspiAccessibilityStatus.h"
#include "AtspiFocusedText.h"
#include "AwaitTask.h"
#include "ClipboardOwner.h"
#include "CountingKeystrokes.h"
#include "DesktopApplication.h"
#include "PasteboardTextTransfer.h"
#include "SystemClock.h"
#include "SystemSelectionReader.h"
#include "SystemTextReplacer.h"
#include "X11FrontApplication.h"
#include "X11SelectionPasteboard.h"
#include "XTestKeystrokeSender.h"

#include <QGuiApplication>
#include <QTest>

using App = DesktopApplication::Kind;

Q_DECLARE_METATYPE(DesktopApplication::Kind)

namespace {

const QString binaryType = QStringLiteral("application/x-vernel-test");
const QByteArray userText = QByteArrayLiteral("texte de l\xc3\xa9l\xc3\xa8ve");
const QByteArray userBinary("\x00\xff\x10\x80\x00", 5);

// One road over the real desktop, on a focused-text finder of its own.
struct Road {
    explicit Road(FocusedTextAccessing& focus, KeystrokeSending& keys)
        : transfer(clipboard, primary, keys, SystemClock::shared())
        , reader(front, focus, transfer)
        , replacer(front, focus, transfer) {}

    X11FrontApplication front;
    X11SelectionPasteboard clipboard{QClipboard::Clipboard};
    X11SelectionPasteboard primary{QClipboard::Selection};
    PasteboardTextTransfer transfer;
    SystemSelectionReader reader;
    SystemTextReplacer replacer;
};

} // namespace

class tst_SelectionRoadApps : public QObject {
    Q_OBJECT

    AtspiAccessibilityStatus m_status;
    std::unique_ptr<AtspiFocusedText> m_focus;
    std::unique_ptr<XTestKeystrokeSender> m_realKeys;
    std::unique_ptr<CountingKeystrokes> m_keys;
    std::unique_ptr<Road> m_road;
    ClipboardOwner m_user;

    bool usersClipboardIsBack() {
        return ClipboardOwner::read(QStringLiteral("UTF8_STRING")) == userText &&
               ClipboardOwner::read(binaryType) == userBinary;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_status.requestTrust());
        m_focus = std::make_unique<AtspiFocusedText>();
        m_realKeys = std::make_unique<XTestKeystrokeSender>(SystemClock::shared());
        m_keys = std::make_unique<CountingKeystrokes>(*m_realKeys);
        m_road = std::make_unique<Road>(*m_focus, *m_keys);
        QVERIFY(m_user.start({{QStringLiteral("text/plain"), userText}, {binaryType, userBinary}}));
    }

    void init() { QVERIFY(m_user.take()); }

    // Kate's text view has no editable text on the bus, and what the bus writes into Calc's cell
    // editor never reaches the cell: both are pasted into. gnome-text-editor takes the direct
    // write.
    void selectionIsTranslatedInPlace_data() {
        QTest::addColumn<App>("app");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("start");
        QTest::newRow("LibreOffice Calc, cell being edited")
            << App::calc << true << "Bonjour le monde" << 8;
        QTest::newRow("gnome-text-editor") << App::textEditor << false << "Bonjour le monde\n" << 8;
        QTest::newRow("Kate") << App::kate << true << "Bonjour le monde\n" << 8;
        // LibreOffice counts offsets in UTF-16 units, not in characters.
        QTest::newRow("LibreOffice Calc, an emoji before the selection")
            << App::calc << true << QStringLiteral("😀 Bonjour le monde") << 10;
    }

    void selectionIsTranslatedInPlace() {
        QFETCH(App, app);
        QFETCH(bool, pasted);
        QFETCH(QString, line);
        QFETCH(int, start);
        QVERIFY2(DesktopApplication::isInstalled(app), "missing: run tools/install-deps.sh");
        DesktopApplication target(app, *m_focus);
        QVERIFY(target.start(line));
        QVERIFY(target.select(start, start + 2, QStringLiteral("le")));
        const int chords = m_keys->chords;

        const auto read = awaitTask(m_road->reader.read());
        QVERIFY(read.hasValue());
        QVERIFY(read->source.isAccessibility());
        QCOMPARE(read->text, QStringLiteral("le"));
        QVERIFY(awaitTask(m_road->replacer.replace(*read, QStringLiteral("the"))).hasValue());

        QCOMPARE(m_keys->chords - chords, pasted ? 1 : 0);
        QVERIFY(usersClipboardIsBack());
        QCOMPARE(target.storedText(),
                 QString(line).replace(QStringLiteral(" le "), QStringLiteral(" the ")));
    }

    // GTK 4 announces few focus changes: a look-up that has seen no event at all (the text was
    // focused and selected before it started) walks the window, and finds the text view although
    // GTK 4 marks nothing in it showing. How fast it does is the benchmark's concern.
    void gtk4TextView_foundWithoutEvents() {
        QVERIFY2(DesktopApplication::isInstalled(App::textEditor),
                 "missing: run tools/install-deps.sh");
        DesktopApplication target(App::textEditor, *m_focus);
        QVERIFY(target.start(QStringLiteral("Bonjour le monde\n")));
        QVERIFY(target.select(8, 10, QStringLiteral("le")));

        AtspiFocusedText fresh;
        const std::optional<FocusedTextElement> element =
            fresh.searchActiveWindow(qint32(target.processId()), 10000);
        QVERIFY(element);
        QCOMPARE(fresh.lastLookup(), AtspiFocusedText::Lookup::walk);
        QCOMPARE(fresh.selection(*element)->text, QStringLiteral("le"));
        // Found once, it is checked with one request on the next press.
        QVERIFY(fresh.focusedElement(qint32(target.processId())));
        QCOMPARE(fresh.lastLookup(), AtspiFocusedText::Lookup::recent);
    }
};

QTEST_MAIN(tst_SelectionRoadApps)
#include "tst_SelectionRoadApps.moc"
