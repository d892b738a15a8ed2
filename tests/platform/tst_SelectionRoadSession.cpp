/*
 * Reads a selection from a GTK or Qt fixture application and replaces it, then checks that neither
 * step needed the keyboard or the clipboard. initTestCase builds one chain that the rows share:
 * reader and replacer work on the same front application, focused text and pasteboard transfer,
 * and the transfer sends its keystrokes through a counter. Each row starts its own fixture, fills
 * and selects a field, and notes the chord and clipboard counts. What the reader returns goes
 * whole to the replacer, and both counts must then be unchanged.
 */
#include "AtspiAccessibilityStatus.h"
#include "AtspiFocusedText.h"
#include "CGEventKeystrokeSender.h"
#include "ClipboardPasteboard.h"
#include "PasteboardTextTransfer.h"
#include "SystemClock.h"
#include "SystemSelectionReader.h"
#include "SystemTextReplacer.h"
#include "TargetApplication.h"
#include "X11FrontApplication.h"

#include <QGuiApplication>
#include <QTest>

using Kind = SelectionError::Kind;
using Target = TargetApplication::Kind;

// QTest::addColumn and QFETCH need a metatype for the enum used as a column.
Q_DECLARE_METATYPE(TargetApplication::Kind)

namespace {

// Counts the chords on their way to the real sender.
class CountingKeystrokes final : public KeystrokeSending {
public:
    explicit CountingKeystrokes(KeystrokeSending& real) : m_real(real) {}
    QCoro::Task<void> waitForModifiersReleased(std::chrono::milliseconds timeout) override
    {
        // Waiting presses nothing, so it is passed on without being counted.
        return m_real.waitForModifiersReleased(timeout);
    }
    void sendCopy() override { ++chords; m_real.sendCopy(); }
    void sendPaste() override { ++chords; m_real.sendPaste(); }
    void sendTerminalPaste() override { ++chords; m_real.sendTerminalPaste(); }
    // Running total that is not reset between rows: compare it with a value noted earlier, not
    // with 0.
    int chords = 0;

private:
    KeystrokeSending& m_real;
};

template<typename T>
T await(QCoro::Task<T> task)
{
    std::optional<T> result;
    // The closure has a name because a coroutine reaches its captures through the closure object,
    // which must still exist when the body resumes after a suspension. Calling a temporary lambda
    // here would leave `result` and `task` dangling.
    auto body = [&]() -> QCoro::Task<> { result = co_await task; };
    auto running = body();
    TargetApplication::waitFor([&] { return result.has_value(); }, 10000);
    return *result;
}

// Output of another client reading the clipboard, with the event loop running so that we can
// answer it when we own the clipboard.
QByteArray readClipboardAsAnotherClient(const QString& type)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                          QStringLiteral("-o"), QStringLiteral("-t"), type});
    TargetApplication::waitFor([&] { return xclip.state() == QProcess::NotRunning; }, 5000);
    return xclip.readAllStandardOutput();
}

} // namespace

class tst_SelectionRoadSession : public QObject {
    Q_OBJECT

    AtspiAccessibilityStatus m_status;
    std::unique_ptr<AtspiFocusedText> m_focus;
    X11FrontApplication m_front;
    std::unique_ptr<CGEventKeystrokeSender> m_realKeys;
    // Holds a reference to *m_realKeys, so it is declared after it and destroyed before it.
    std::unique_ptr<CountingKeystrokes> m_keys;
    std::unique_ptr<ClipboardPasteboard> m_clipboard;
    std::unique_ptr<ClipboardPasteboard> m_primary;
    std::unique_ptr<PasteboardTextTransfer> m_transfer;
    std::unique_ptr<SystemSelectionReader> m_reader;
    std::unique_ptr<SystemTextReplacer> m_replacer;

private slots:
    void initTestCase()
    {
        // A failure here makes QTest skip the test functions, so they do not run with the pointers
        // below still null.
        QVERIFY(m_status.requestTrust());
        m_focus = std::make_unique<AtspiFocusedText>();
        m_realKeys = std::make_unique<CGEventKeystrokeSender>(SystemClock::shared());
        m_keys = std::make_unique<CountingKeystrokes>(*m_realKeys);
        m_clipboard = std::make_unique<ClipboardPasteboard>(QClipboard::Clipboard);
        m_primary = std::make_unique<ClipboardPasteboard>(QClipboard::Selection);
        // The transfer gets the counter, not m_realKeys; otherwise its chords would go unseen.
        m_transfer = std::make_unique<PasteboardTextTransfer>(*m_clipboard, *m_primary, *m_keys,
                                                              SystemClock::shared());
        m_reader = std::make_unique<SystemSelectionReader>(m_front, *m_focus, *m_transfer);
        m_replacer = std::make_unique<SystemTextReplacer>(m_front, *m_focus, *m_transfer);
    }

    void accessibleFields_readAndReplacedDirectly_data()
    {
        QTest::addColumn<Target>("target");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("after");

        for (const auto& [target, name] : {std::pair{Target::gtk, "GTK"}, std::pair{Target::qt, "Qt"}}) {
            QTest::addRow("%s entry", name) << target << "entry" << "Bonjour le monde" << 8 << 10
                                            << "the" << "Bonjour the monde";
            // The offset runs across the line break: the first line has 14 characters and the
            // break is at 14, so "seconde" is 15 to 22.
            QTest::addRow("%s text view, second line", name)
                << target << "view" << "première ligne\nseconde ligne" << 15 << 22 << "second"
                << "première ligne\nsecond ligne";
            // Offsets count code points, not UTF-16 units. Here 1 to 4 is "😀 é", three code points
            // but four units, so code that mixes the two would cut the text in the wrong place.
            QTest::addRow("%s entry, non-BMP text", name)
                << target << "entry" << QStringLiteral("a😀 é b") << 1 << 4
                << QStringLiteral("𝒳ö") << QStringLiteral("a𝒳ö b");
        }
    }

    void accessibleFields_readAndReplacedDirectly()
    {
        QFETCH(Target, target);
        QFETCH(QString, field);
        QFETCH(QString, before);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, replacement);
        QFETCH(QString, after);
        TargetApplication app;
        QVERIFY(app.startFixture(target));
        QVERIFY(app.setText(field, before));
        QVERIFY(app.select(field, start, end));
        // Noted after the fixture is ready, so that only the read and the replacement can change
        // them.
        const quint64 clipboardChanges = m_clipboard->changeCount();
        const int chords = m_keys->chords;

        const auto read = await(m_reader->read());
        QVERIFY(read.hasValue());
        QVERIFY(read->source.isAccessibility());
        QCOMPARE(read->processIdentifier, qint32(app.processId()));
        const QString selected = before.mid(before.toUcs4().mid(0, start).size() ? 0 : 0);
        // Cut in UCS-4 because start and end are code point offsets; QString::mid would count the
        // emoji as two.
        QCOMPARE(read->text, QString::fromUcs4(before.toUcs4().mid(start, end - start).constData(),
                                               end - start));

        QVERIFY(await(m_replacer->replace(*read, replacement)).hasValue());
        // Asked of the application itself, since a successful result alone does not show that the
        // field changed.
        QCOMPARE(app.text(field), after);
        QCOMPARE(m_keys->chords, chords);
        QCOMPARE(m_clipboard->changeCount(), clipboardChanges);
    }
};

QTEST_MAIN(tst_SelectionRoadSession)
#include "tst_SelectionRoadSession.moc"
