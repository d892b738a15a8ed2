/*
 * Changes the keyboard layout of the running X server and checks that the layout object follows.
 * One test replaces the whole keymap with setxkbmap, the other switches group inside a two-layout
 * keymap; both wait for the change handler, then expect a higher revision and new characters.
 * Waiting goes through the event loop, since the server's notices arrive there.
 */
#include "XcbXkb.h"
#include "XkbcommonX11KeyboardLayout.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>

namespace {

// True only if setxkbmap started, ended within ten seconds and returned 0; a missing program gives
// false too.
bool setLayouts(const QString& layouts) {
    QProcess process;
    process.start(QStringLiteral("setxkbmap"), {QStringLiteral("-layout"), layouts});
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Locks the core keyboard in `group`, as a layout switcher does.
void lockGroup(quint8 group) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    // The zero masks leave modifier locks and latches alone; only the locked group changes. The
    // flush sends the request, which would otherwise stay in xcb's buffer.
    xcb_xkb_latch_lock_state(connection, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, group, 0, 0, 0);
    xcb_flush(connection);
}

} // namespace

// Runs against the X server of the test session; changes the server's layout and puts the US
// layout back afterwards.
class tst_XkbcommonX11KeyboardLayout : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function, including one that failed halfway.
    void cleanup() { setLayouts(QStringLiteral("us")); }

    void readsTheLiveLayoutAndReportsANewKeymap() {
        QVERIFY(setLayouts(QStringLiteral("us")));
        XkbcommonX11KeyboardLayout layout;
        QVERIFY(layout.isAvailable());
        QTRY_COMPARE(layout.character(0), std::optional(u"a"_qs));
        QCOMPARE(layout.character(12), std::optional(u"q"_qs));
        QCOMPARE(layout.character(36), std::nullopt);

        int changes = 0;
        layout.setChangeHandler([&] { ++changes; });
        const quint64 before = layout.revision();
        QVERIFY(setLayouts(QStringLiteral("fr")));
        // One layout change may bring several notices, so the count only has to be positive.
        QTRY_VERIFY(changes > 0);
        QVERIFY(layout.revision() > before);
        QCOMPARE(layout.character(0), std::optional(u"q"_qs));
        QCOMPARE(layout.character(12), std::optional(u"a"_qs));
    }

    void reportsAGroupSwitch() {
        QVERIFY(setLayouts(QStringLiteral("us,de")));
        XkbcommonX11KeyboardLayout layout;
        QTRY_COMPARE(layout.character(6), std::optional(u"z"_qs));

        int changes = 0;
        layout.setChangeHandler([&] { ++changes; });
        const quint64 before = layout.revision();
        lockGroup(1);
        QTRY_VERIFY(changes > 0);
        QVERIFY(layout.revision() > before);
        QCOMPARE(layout.character(6), std::optional(u"y"_qs));

        lockGroup(0);
        QTRY_COMPARE(layout.character(6), std::optional(u"z"_qs));
    }
};

QTEST_MAIN(tst_XkbcommonX11KeyboardLayout)
#include "tst_XkbcommonX11KeyboardLayout.moc"
