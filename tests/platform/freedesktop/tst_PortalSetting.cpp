/*
 * Follows one portal setting from its first read through later changes. Start values go to the
 * portal process as arguments and changes as lines on its standard input; PortalSetting sees them
 * over D-Bus, so the tests poll or pause before comparing.
 */
#include "PortalSetting.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

// Against a stand-in of the desktop portal's settings in a process of its own
// (tools/fixtures/portal-settings.py), on the session's private bus.
class tst_PortalSetting : public QObject {
    Q_OBJECT

    QProcess m_portal;

    void startPortal(const QStringList& values) {
        m_portal.start(QStringLiteral("/usr/bin/python3"),
                       QStringList{qEnvironmentVariable("VERNEL_SOURCE_DIR") +
                                   QStringLiteral("/tools/fixtures/portal-settings.py")} +
                           values);
        QVERIFY(m_portal.waitForReadyRead(10000));
        QCOMPARE(m_portal.readLine().trimmed(), QByteArray("ready"));
    }
    // QProcess buffers the line and writes it as the event loop runs, which the polling that
    // follows takes care of.
    void announce(const QByteArray& line) { m_portal.write(line + '\n'); }

private slots:
    // Closing the input tells the process to end; it is killed after 3 seconds otherwise. When no
    // portal was started, these calls have no effect.
    void cleanup() {
        m_portal.closeWriteChannel();
        if (!m_portal.waitForFinished(3000))
            m_portal.kill();
        m_portal.waitForFinished();
    }

    void value_isReadThenFollowsChanges() {
        startPortal({"org.freedesktop.appearance", "color-scheme", "1",
                     "org.freedesktop.appearance", "accent-color", "0"});
        PortalSetting setting(QStringLiteral("org.freedesktop.appearance"),
                              QStringLiteral("color-scheme"));
        QSignalSpy changes(&setting, &PortalSetting::valueChanged);
        // The read is asynchronous, so no value can be there before the event loop has run.
        QVERIFY(!setting.value().isValid());
        QTRY_COMPARE(setting.value(), QVariant(1u));

        announce("org.freedesktop.appearance color-scheme 2");
        QTRY_COMPARE(setting.value(), QVariant(2u));
        // Another key, or the same value again, is no change.
        announce("org.freedesktop.appearance accent-color 7");
        announce("org.freedesktop.appearance color-scheme 2");
        announce("org.freedesktop.appearance color-scheme 0");
        QTRY_COMPARE(setting.value(), QVariant(0u));
        // The three changes are the first read (1), then 2 and 0. The 0 is announced last, so the
        // two ignored lines went out before it.
        QCOMPARE(changes.count(), 3);
    }

    void noPortal_leavesTheValueInvalid() {
        PortalSetting setting(QStringLiteral("org.freedesktop.appearance"),
                              QStringLiteral("color-scheme"));
        QTest::qWait(300);
        QVERIFY(!setting.value().isValid());
    }
};

QTEST_GUILESS_MAIN(tst_PortalSetting)
#include "tst_PortalSetting.moc"
