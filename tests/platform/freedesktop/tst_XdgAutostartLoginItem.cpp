/*
 * Checks the login item kept as a desktop entry in the autostart folder, using real files. Before
 * each test init() points XDG_CONFIG_HOME at a fresh temporary directory, so an item is
 * constructed inside the test, after that. The status tests write the entry by hand and ask the
 * item how it reads it; the registration tests let the item write it. The last test has the
 * registered entry start a probe script, which records the path it was started by. A slot ending
 * in _data supplies the rows for the slot of the same name.
 */
#include "XdgAutostartLoginItem.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using Status = LoginItemService::Status;

// The autostart file in a temporary XDG_CONFIG_HOME, read back by GLib's own desktop-entry
// launcher, which parses Exec the way the session does.
class tst_XdgAutostartLoginItem : public QObject {
    Q_OBJECT

private slots:
    void init() {
        // Replacing the previous QTemporaryDir also deletes its directory, so no entry carries
        // over from one test to the next.
        m_config.emplace();
        QVERIFY(m_config->isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
    }

    void autostartFile_isUnderXdgConfigHome() {
        XdgAutostartLoginItem item;
        QCOMPARE(item.autostartFile(), m_config->path() + "/autostart/merivault.Vernel.desktop");
        QCOMPARE(item.status(), Status::notRegistered);
    }

    void registerAndUnregister_roundTrip() {
        XdgAutostartLoginItem item;
        QVERIFY(item.registerItem());
        QCOMPARE(item.status(), Status::enabled);
        QCOMPARE(QFile(item.autostartFile()).permissions() & QFile::WriteOther, 0);
        // Listing the whole folder, rather than looking for the one file, also catches a temporary
        // file left behind by the write.
        QVERIFY(QDir(m_config->path() + "/autostart").entryList(QDir::Files) ==
                QStringList{QStringLiteral("merivault.Vernel.desktop")});

        QVERIFY(item.unregisterItem());
        QCOMPARE(item.status(), Status::notRegistered);
        // With no file left, a second removal has to report its own error code instead of
        // succeeding quietly.
        const auto again = item.unregisterItem();
        QVERIFY(!again);
        QCOMPARE(again.error().code, LoginItemService::notRegisteredCode);
    }

    void status_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Status>("expected");
        // A complete entry. A row's extra lines land in the [Desktop Entry] group unless the row
        // opens another group first.
        const QByteArray head = "[Desktop Entry]\nType=Application\nExec=/usr/bin/vernel\n";
        QTest::newRow("plain entry") << head << Status::enabled;
        QTest::newRow("Hidden=true") << head + "Hidden=true\n" << Status::notRegistered;
        QTest::newRow("Hidden = true, spaced") << head + "Hidden = true\n" << Status::notRegistered;
        QTest::newRow("Hidden=false") << head + "Hidden=false\n" << Status::enabled;
        QTest::newRow("GNOME switch off") << head + "X-GNOME-Autostart-enabled=false\n"
                                          << Status::notRegistered;
        // The new group header ends [Desktop Entry], so this Hidden belongs to the action and must
        // not switch the entry off.
        QTest::newRow("Hidden in another group") << head + "[Desktop Action x]\nHidden=true\n"
                                                 << Status::enabled;
        QTest::newRow("Hidden commented out") << head + "#Hidden=true\n" << Status::enabled;
    }

    void status() {
        QFETCH(QByteArray, content);
        QFETCH(Status, expected);
        XdgAutostartLoginItem item;
        // QFile does not create missing parent folders, so open() would fail without this.
        QVERIFY(QDir().mkpath(m_config->path() + "/autostart"));
        QFile file(item.autostartFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes the buffered bytes; status() goes by the path and could otherwise find
        // an empty file.
        file.close();
        QCOMPARE(item.status(), expected);
    }

    void register_overHiddenEntry_switchesItOn() {
        XdgAutostartLoginItem item;
        QVERIFY(QDir().mkpath(m_config->path() + "/autostart"));
        QFile file(item.autostartFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Desktop Entry]\nType=Application\nExec=/old/vernel\nHidden=true\n");
        file.close();
        QVERIFY(item.registerItem());
        QCOMPARE(item.status(), Status::enabled);
    }

    void register_unwritableFolder_failsWithErrno() {
        // A plain file where the folder should be makes any path below it fail with ENOTDIR, even
        // for root, whom mere folder permissions would not stop.
        QFile blocker(m_config->path() + "/autostart");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        XdgAutostartLoginItem item;
        const auto result = item.registerItem();
        QVERIFY(!result);
        QCOMPARE(result.error().code, qint64(ENOTDIR));
        QCOMPARE(item.status(), Status::notRegistered);
    }

    void status_withoutProgramPath_isNotFound() {
        XdgAutostartLoginItem item(m_config->path() + "/autostart/x.desktop", QString());
        // The entry file is missing here too, so the absent program path has to take precedence
        // over notRegistered.
        QCOMPARE(item.status(), Status::notFound);
        QVERIFY(!item.registerItem());
    }

    void exec_startsAwkwardPaths_data() {
        QTest::addColumn<QString>("folder");
        // GLib's loader looks the program up before undoing "%%", so for a path with '%' the
        // test undoes the escapes itself in the same order, with GLib's own parsers.
        QTest::addColumn<bool>("byLauncher");
        QTest::newRow("space") << QStringLiteral("with space") << true;
        QTest::newRow("double quote") << QStringLiteral("say \"hi\"") << true;
        QTest::newRow("single quote and backtick") << QStringLiteral("it's `here`") << true;
        QTest::newRow("dollar") << QStringLiteral("cost$HOME${x}") << true;
        // In Exec a single '%' starts a field code and "%%" stands for a literal one, so this
        // folder has to be written as 100%%u%%f%%%% to come back as 100%u%f%%.
        QTest::newRow("percent") << QStringLiteral("100%u%f%%") << false;
        // The folder is really named back\slash\\n. Backslashes are unescaped twice, as a key file
        // string and then as part of a quoted Exec argument, so a missing layer of escaping yields
        // another path.
        QTest::newRow("backslash") << QStringLiteral("back\\slash\\\\n") << true;
        QTest::newRow("shell characters") << QStringLiteral("a;b&c|d<e>f*g?h#i(j)~k") << true;
        QTest::newRow("tab and accents") << QStringLiteral("tab\there é") << true;
    }

    void exec_startsAwkwardPaths() {
        QFETCH(QString, folder);
        QFETCH(bool, byLauncher);
        const QString directory = m_config->path() + "/" + folder;
        QVERIFY(QDir().mkpath(directory));
        const QString program = directory + "/vernel-probe";
        QFile probe(program);
        QVERIFY(probe.open(QIODevice::WriteOnly));
        // For a script started through its #! line, $0 is the path it was run by. printf '%s' adds
        // no newline, so the marker can be compared with the program path exactly.
        probe.write("#!/bin/sh\nprintf '%s' \"$0\" > \"$VERNEL_PROBE_OUT\"\n");
        // Linux refuses to execute a file that is still open for writing.
        probe.close();
        probe.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        XdgAutostartLoginItem item(m_config->path() + "/autostart/merivault.Vernel.desktop",
                                   program);
        QVERIFY(item.registerItem());
        QCOMPARE(item.status(), Status::enabled);
        verifyEntryIsValid(item.autostartFile());
        // A failed QVERIFY inside the helper returns only from the helper, so the test has to stop
        // itself here.
        if (QTest::currentTestFailed())
            return;

        const QString marker = m_config->path() + "/started";
        QProcess launcher;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VERNEL_PROBE_OUT"), marker);
        launcher.setProcessEnvironment(environment);
        launcher.start(QStringLiteral("/usr/bin/python3"),
                       {QStringLiteral("-c"), QString::fromLatin1(launchScript),
                        item.autostartFile(),
                        byLauncher ? QStringLiteral("launcher") : QStringLiteral("parse")});
        QVERIFY(launcher.waitForFinished(10000));
        QVERIFY2(launcher.exitCode() == 0, launcher.readAllStandardError().constData());
        // In launcher mode the script exits without waiting for the probe, so the marker may
        // appear later. The shell creates it empty before printf writes, hence the check of its
        // size.
        QTRY_VERIFY(QFile::exists(marker) && QFileInfo(marker).size() > 0);
        QFile started(marker);
        QVERIFY(started.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(started.readAll()), program);
    }

private:
    // Freedesktop's checker of desktop entries, and the icon the installed application entry names.
    static void verifyEntryIsValid(const QString& path) {
        QProcess validator;
        validator.start(QStringLiteral("desktop-file-validate"), {path});
        QVERIFY2(validator.waitForFinished(10000), "desktop-file-validate did not run");
        QVERIFY2(validator.exitCode() == 0, validator.readAllStandardOutput().constData());
        QFile entry(path);
        QVERIFY(entry.open(QIODevice::ReadOnly));
        // Compares whole lines, so a longer icon name with the same beginning does not pass.
        QVERIFY(entry.readAll().split('\n').contains("Icon=merivault.Vernel"));
    }

    // Takes the entry's path and the mode as arguments. sys.exit() with a string prints it to
    // stderr and exits with 1, which is the text the test shows on failure. In parse mode "%%" is
    // undone only after the line is split into arguments, and the probe's own exit code is passed
    // on.
    static constexpr char launchScript[] =
        "import subprocess, sys, gi\n"
        "gi.require_version('Gio', '2.0')\n"
        "from gi.repository import Gio, GLib\n"
        "path, mode = sys.argv[1], sys.argv[2]\n"
        "if mode == 'launcher':\n"
        "    info = Gio.DesktopAppInfo.new_from_filename(path)\n"
        "    if info is None: sys.exit('entry rejected')\n"
        "    sys.exit(0 if info.launch([], None) else 'launch failed')\n"
        "keys = GLib.KeyFile()\n"
        "keys.load_from_file(path, GLib.KeyFileFlags.NONE)\n"
        "ok, argv = GLib.shell_parse_argv(keys.get_string('Desktop Entry', 'Exec'))\n"
        "argv = [a.replace('%%', '%') for a in argv]\n"
        "sys.exit(subprocess.call(argv))\n";

    std::optional<QTemporaryDir> m_config;
};

QTEST_GUILESS_MAIN(tst_XdgAutostartLoginItem)
#include "tst_XdgAutostartLoginItem.moc"
