#include "AtspiFocusedText.h"
#include "OtherXClient.h"
#include "TargetApplication.h"
#include "VernelProcess.h"
#include "X11HotKeyCenter.h"

#include <QTemporaryDir>
#include <QTest>

using Modifiers = KeyCombination::Modifiers;

namespace {

constexpr quint32 tKey = 17;

} // namespace

// The hot key with real applications in front, whose menu bars take a lone Alt tap for their
// keyboard mode: the letter typed after the hot key must reach the document, not open a menu.
class tst_X11HotKeyCenterApps : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(VernelProcess::enableAccessibility()); }

    void cleanup() { QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("alt+t")})); }

    void altT_leavesKWriteOutOfItsMenuBar() {
        X11HotKeyCenter center;
        int presses = 0;
        QVERIFY(center.registerHotKey(tKey, Modifiers::option, [&] { ++presses; }).hasValue());
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        TargetApplication kwrite;
        QVERIFY(kwrite.startProgram(QStringLiteral("kwrite"),
                                    {folder.filePath(QStringLiteral("notes.txt"))}));
        AtspiFocusedText focus;
        // None while the menu bar or a menu has the focus.
        const auto document = [&] { return focus.focusedElement(qint32(kwrite.processId())); };
        const auto documentText = [&] {
            const auto element = document();
            return element ? focus.value(*element).value_or(QString()) : QString();
        };
        QVERIFY(TargetApplication::waitFor([&] { return document().has_value(); }, 10000));

        QString typed;
        QStringList failures;
        for (int press = 1; press <= 3; ++press) {
            // Alt comes up before T: the application sees nothing of T between Alt's press and
            // release, since T went to the grab.
            QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("alt")}));
            QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("t")}));
            QTRY_COMPARE(presses, press);
            QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("alt")}));
            QTest::qWait(50);
            QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("t")}));
            // The mnemonic of the File menu: in the menu bar's keyboard mode it opens that menu.
            QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("f")}));
            typed += u'f';
            if (TargetApplication::waitFor([&] { return documentText() == typed; }, 3000))
                continue;
            failures << QStringLiteral("press %1 %2")
                            .arg(press)
                            .arg(document() ? QStringLiteral("lost the letter")
                                            : QStringLiteral("opened the menu"));
            for (int escape = 0; escape < 3 && !document(); ++escape) {
                QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
                TargetApplication::waitFor([&] { return document().has_value(); }, 1000);
            }
            typed = documentText();
        }
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u", ")));
    }
};

QTEST_MAIN(tst_X11HotKeyCenterApps)
#include "tst_X11HotKeyCenterApps.moc"
