#include "XkbcommonX11KeyboardLayout.h"

#include <QTest>

// Under a platform plugin other than xcb there is no X keyboard to read.
class tst_XkbcommonX11KeyboardLayoutWithoutX : public QObject {
    Q_OBJECT

private slots:
    void namesNoKeyAndReportsNothing() {
        XkbcommonX11KeyboardLayout layout;
        QVERIFY(!layout.isAvailable());
        QCOMPARE(layout.character(0), std::nullopt);
        QCOMPARE(layout.character(17), std::nullopt);
        QCOMPARE(layout.revision(), quint64(0));
    }
};

QTEST_MAIN(tst_XkbcommonX11KeyboardLayoutWithoutX)
#include "tst_XkbcommonX11KeyboardLayoutWithoutX.moc"
