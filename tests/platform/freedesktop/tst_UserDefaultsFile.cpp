/*
 * Checks the JSON settings file through real files in temporary folders: what it writes, how it
 * reads values back, and what happens to a file it cannot use. Persistence is proved by building a
 * second UserDefaultsFile on the same path, so that the value has to come from disk. The first
 * tests pass an explicit path; those with a SettingsStore use the default path, which
 * XDG_CONFIG_HOME steers into a fresh folder and which must be set before the object is built. A
 * guard lowers the thread's capabilities so that the permission test also holds for root.
 */
#include "KeyCombination.h"
#include "LogRecorder.h"
#include "SettingsStore.h"
#include "UserDefaultsFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// While it lives, this thread is bound by file modes even as root: the capabilities that let root
// read and search whatever it likes are out of its effective set, as they are for every user.
class FileModesBindingRoot {
public:
    FileModesBindingRoot() {
        // Version 3 passes each capability set as two 32-bit words, hence the arrays of two.
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        m_saved = ::syscall(SYS_capget, &m_header, m_before) == 0;
        if (!m_saved)
            return;
        // Works on a copy so that m_before stays intact for the destructor. Only the effective
        // bits are cleared: the permitted ones remain, and without them the capabilities could not
        // be raised again.
        __user_cap_data_struct without[2] = {m_before[0], m_before[1]};
        // Both capabilities have numbers below 32 (1 and 2), so they sit in the first word: the
        // mask is 0b110, and the second word is passed on unchanged.
        without[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ::syscall(SYS_capset, &m_header, without);
    }
    // If the capabilities could not be read, nothing was changed and m_before holds only zeros;
    // writing those back would drop everything the thread has.
    ~FileModesBindingRoot() {
        if (m_saved)
            ::syscall(SYS_capset, &m_header, m_before);
    }
    // A copy would restore the capabilities when it died, while the original guard was still meant
    // to hold.
    FileModesBindingRoot(const FileModesBindingRoot&) = delete;
    FileModesBindingRoot& operator=(const FileModesBindingRoot&) = delete;

private:
    // The zeroed pid stands for the calling thread, so the guard has to be created and destroyed
    // on the same thread.
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_before[2]{};
    bool m_saved = false;
};

} // namespace

class tst_UserDefaultsFile : public QObject {
    Q_OBJECT

private:
    // Shared by all the tests of this object, which is why cleanup() has to delete the settings
    // file between them.
    QTemporaryDir m_dir;
    // The two folders below m_dir do not exist at first; the first setValue creates them, and
    // cleanup() leaves them in place.
    QString path() const {
        return m_dir.filePath(QStringLiteral("config/merivault.Vernel/defaults.json"));
    }

    // A file that cannot be opened gives the same empty result as an empty one, so callers that
    // need to tell them apart check for existence separately.
    static QByteArray fileBytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The folder must already exist, since QFile does not create it. The bytes are flushed when
    // the file object goes out of scope, so they are on disk once this returns.
    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

private slots:
    void cleanup() { QFile::remove(path()); }

    // The rows pair values that JSON could easily blur: a one-element list and a plain string, an
    // empty list and empty data, false and zero, bytes that look like JSON and text.
    void value_survivesReopening_data() {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("string") << QVariant(QStringLiteral("en-US"));
        QTest::newRow("empty string") << QVariant(QString());
        QTest::newRow("accented string") << QVariant(QStringLiteral("Réglé « ici » 🙂"));
        QTest::newRow("true") << QVariant(true);
        QTest::newRow("false") << QVariant(false);
        QTest::newRow("zero") << QVariant(qint64(0));
        QTest::newRow("negative integer") << QVariant(qint64(-42));
        QTest::newRow("integer past 32 bits") << QVariant(qint64(1) << 40);
        QTest::newRow("one-element string list") << QVariant(QStringList{QStringLiteral("a")});
        QTest::newRow("empty string list") << QVariant(QStringList{});
        QTest::newRow("string list") << QVariant(QStringList{QStringLiteral(" x "), QString()});
        QTest::newRow("data") << QVariant(QByteArray("{\"keyCode\":17,\"modifiers\":2}"));
        // The length is given because the first byte is a NUL, at which the constructor would
        // otherwise stop and yield an empty array.
        QTest::newRow("binary data") << QVariant(QByteArray("\x00\xff\x01", 3));
        QTest::newRow("empty data") << QVariant(QByteArray());
    }
    void value_survivesReopening() {
        QFETCH(QVariant, value);
        {
            UserDefaultsFile defaults(path());
            defaults.setValue(QStringLiteral("k"), value);
            QCOMPARE(defaults.value(QStringLiteral("k")), value);
        }
        // A new object on the same path has to read the file; the comparison above could be met
        // from memory.
        const auto reread = UserDefaultsFile(path()).value(QStringLiteral("k"));
        // QVariant's equality converts between numeric types, so a qint64 that came back as a
        // double could still compare equal. The type is checked separately for that reason.
        QCOMPARE(reread.typeId(), value.typeId());
        QCOMPARE(reread, value);
    }

    void data_isWrittenAsBase64Object() {
        UserDefaultsFile(path()).setValue(QStringLiteral("d"), QByteArray("hi"));
        // The bytes are compared exactly, which fixes the compact layout as well as the wrapper.
        // "hi" is 0x68 0x69, hence "aGk="; the "data" object is what sets bytes apart from a
        // string on reading.
        QCOMPARE(fileBytes(path()), QByteArray(R"({"d":{"data":"aGk="}})"));
    }

    void remove_persists() {
        {
            UserDefaultsFile defaults(path());
            // One key is removed and the other holds false, so the reread can tell a missing value
            // (invalid) from a stored false.
            defaults.setValue(QStringLiteral("a"), true);
            defaults.setValue(QStringLiteral("b"), false);
            defaults.remove(QStringLiteral("a"));
        }
        UserDefaultsFile reread(path());
        QVERIFY(!reread.value(QStringLiteral("a")).isValid());
        QCOMPARE(reread.value(QStringLiteral("b")), QVariant(false));
    }

    void missingFile_readsEmpty_andIsNotCreatedByReading() {
        UserDefaultsFile defaults(path());
        QVERIFY(!defaults.value(QStringLiteral("a")).isValid());
        // Removing a key that is not there changes nothing, so it must not write a file either.
        defaults.remove(QStringLiteral("a"));
        QVERIFY(!QFile::exists(path()));
    }

    void corruptFile_readsEmpty_andIsKeptUntilTheFirstChange_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("not JSON") << QByteArray("{\"a\": tru");
        QTest::newRow("an array") << QByteArray("[1, 2]");
        QTest::newRow("empty file") << QByteArray();
    }
    void corruptFile_readsEmpty_andIsKeptUntilTheFirstChange() {
        QFETCH(QByteArray, contents);
        UserDefaultsFile(path()).setValue(QStringLiteral("seed"), true); // creates the folder
        writeFile(path(), contents);

        UserDefaultsFile defaults(path());
        QVERIFY(!defaults.value(QStringLiteral("a")).isValid());
        // Neither a read nor a removal without effect may touch the damaged bytes; the first
        // setValue below is what replaces them with valid JSON.
        defaults.remove(QStringLiteral("a"));
        QCOMPARE(fileBytes(path()), contents);

        defaults.setValue(QStringLiteral("a"), QStringLiteral("x"));
        QCOMPARE(UserDefaultsFile(path()).value(QStringLiteral("a")),
                 QVariant(QStringLiteral("x")));
    }

    // The store writes its modes as it starts, which must not cost the user a damaged file.
    void settingsStoreOverADamagedFile_setsItAsideFirst_data() {
        QTest::addColumn<QByteArray>("contents"); // null: no file
        QTest::addColumn<int>("earlierCopies");
        QTest::addColumn<QString>("setAside"); // empty: nothing set aside
        QTest::newRow("no file") << QByteArray() << 0 << QString();
        QTest::newRow("readable file")
            << QByteArray(R"({"translation.targetLanguage":"de"})") << 0 << QString();
        QTest::newRow("not JSON") << QByteArray("{\"a\": tru") << 0 << "defaults.damaged.json";
        QTest::newRow("an array") << QByteArray("[1, 2]") << 0 << "defaults.damaged.json";
        // QByteArray("") is empty but not null, so a file of zero bytes is written, unlike the "no
        // file" row, where nothing is.
        QTest::newRow("empty file") << QByteArray("") << 0 << "defaults.damaged.json";
        // The first copy has no number and later ones count from 2: with one earlier copy the new
        // name ends in -2, with two in -3.
        QTest::newRow("after an earlier damaged copy")
            << QByteArray("\x00\xff", 2) << 1 << "defaults.damaged-2.json";
        QTest::newRow("after two earlier damaged copies")
            << QByteArray("nul") << 2 << "defaults.damaged-3.json";
    }
    void settingsStoreOverADamagedFile_setsItAsideFirst() {
        QFETCH(QByteArray, contents);
        QFETCH(int, earlierCopies);
        QFETCH(QString, setAside);
        QTemporaryDir xdg;
        // Has to come before the UserDefaultsFile objects below, which are built without a path
        // and find the file through this variable.
        qputenv("XDG_CONFIG_HOME", xdg.path().toUtf8());
        const QDir folder(xdg.filePath(QStringLiteral("merivault.Vernel")));
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        if (!contents.isNull())
            writeFile(folder.filePath(QStringLiteral("defaults.json")), contents);
        QStringList earlier;
        for (int copy = 1; copy <= earlierCopies; ++copy) {
            earlier << (copy == 1 ? QStringLiteral("defaults.damaged.json")
                                  : QStringLiteral("defaults.damaged-%1.json").arg(copy));
            // Each earlier copy gets contents of its own, "earlier 1" or "earlier 2", so that an
            // overwritten or swapped one shows up below.
            writeFile(folder.filePath(earlier.last()), "earlier " + QByteArray::number(copy));
        }

        // Created before the store, since the warning is logged while the store starts.
        LogRecorder log("merivault.Vernel.Settings");
        {
            UserDefaultsFile defaults;
            SettingsStore store(defaults, {}, [](const KeyCombination&) { return true; });
            QCOMPARE(store.modes().size(), 2);
        }

        // The whole listing is compared, so a leftover temporary file or an extra copy would fail
        // the test too.
        QStringList expectedFiles = earlier;
        expectedFiles << QStringLiteral("defaults.json");
        if (!setAside.isEmpty())
            expectedFiles << setAside;
        expectedFiles.sort();
        QCOMPARE(folder.entryList(QDir::Files), expectedFiles);
        for (int copy = 1; copy <= earlierCopies; ++copy)
            QCOMPARE(fileBytes(folder.filePath(earlier[copy - 1])),
                     "earlier " + QByteArray::number(copy));
        const UserDefaultsFile reread;
        // The modes written at startup are in the new file, so after setting a damaged one aside
        // the store did save.
        QVERIFY(reread.value(QStringLiteral("translation.modes")).isValid());
        if (setAside.isEmpty()) {
            // A readable file must keep its language through that startup write; with no file
            // there was nothing to keep.
            if (!contents.isNull())
                QCOMPARE(reread.value(QStringLiteral("translation.targetLanguage")),
                         QVariant(QStringLiteral("de")));
            return;
        }
        // The copy has to hold the original bytes exactly, including those that are not valid
        // JSON.
        QCOMPARE(fileBytes(folder.filePath(setAside)), contents);
        const bool named =
            std::any_of(log.lines().cbegin(), log.lines().cend(), [&](const auto& l) {
                return l.type == QtWarningMsg && l.message.contains(folder.filePath(setAside));
            });
        QVERIFY2(named, "a warning names the damaged copy");
    }

    // A file left where it cannot be opened (left owned by root, say) is no damaged one: it stays
    // as it is, the session runs on defaults in memory, and nothing is written over it.
    void settingsStoreOverAFileThatCannotBeOpened_leavesItAlone_data() {
        QTest::addColumn<bool>("folder"); // false: a file without read permission
        QTest::newRow("file without read permission") << false;
        QTest::newRow("folder in its place") << true;
    }
    void settingsStoreOverAFileThatCannotBeOpened_leavesItAlone() {
        QFETCH(bool, folder);
        QTemporaryDir xdg;
        qputenv("XDG_CONFIG_HOME", xdg.path().toUtf8());
        const QDir settings(xdg.filePath(QStringLiteral("merivault.Vernel")));
        QVERIFY(settings.mkpath(QStringLiteral(".")));
        // Hides the path() member inside this test: from here on, path is the file under the XDG
        // folder.
        const QString path = settings.filePath(QStringLiteral("defaults.json"));
        const QByteArray contents = R"({"translation.targetLanguage":"de"})";
        if (folder) {
            // A folder takes the file's name, and the file inside it shows later whether the
            // folder was left untouched.
            QVERIFY(settings.mkpath(QStringLiteral("defaults.json")));
            writeFile(path + QStringLiteral("/inside"), contents);
        } else {
            writeFile(path, contents);
            // An empty permission set gives mode 000, which still lets the owner change the mode
            // back further down.
            QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        }

        LogRecorder log("merivault.Vernel.Settings");
        {
            // Must come before the probe and the store, and lasts to the end of this block;
            // otherwise root would open the file despite its mode.
            const FileModesBindingRoot bound;
            // Proves the premise first: if the file could be opened, the checks below would say
            // nothing about the case meant here.
            QFile probe(path);
            QVERIFY2(!probe.open(QIODevice::ReadOnly), "the file cannot be opened");

            UserDefaultsFile defaults;
            SettingsStore store(defaults, {}, [](const KeyCombination&) { return true; });
            // The file says "de", so getting the default "en-US" shows that its contents were not
            // read.
            QCOMPARE(store.targetLanguageCode(), QStringLiteral("en-US"));
            QCOMPARE(store.modes().size(), 2);
            // A change later in the session holds in memory and is written nowhere.
            store.setTargetLanguageCode(QStringLiteral("fr"));
            QCOMPARE(defaults.value(QStringLiteral("translation.targetLanguage")),
                     QVariant(QStringLiteral("fr")));
        }

        // One entry means that no damaged copy was set aside and no temporary file left behind.
        QCOMPARE(settings.entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("defaults.json")});
        if (folder) {
            QVERIFY(QFileInfo(path).isDir());
            QCOMPARE(fileBytes(path + QStringLiteral("/inside")), contents);
        } else {
            // The mode bits alone: the "user" ones say what this process may do.
            const auto user = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
            QCOMPARE(QFile::permissions(path) & ~user, QFileDevice::Permissions());
            // Reading has to be allowed again before the contents are compared, since fileBytes
            // would return an empty array for an unreadable file.
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            QCOMPARE(fileBytes(path), contents);
        }
        const bool warned =
            std::any_of(log.lines().cbegin(), log.lines().cend(), [&](const auto& line) {
                return line.type == QtWarningMsg && line.message.contains(path);
            });
        QVERIFY2(warned, "a warning names the file");
    }

    // Valid JSON that does not match a form the class writes keeps its general type: a list with a
    // number in it is no string list, and an object counts as data only if its "data" decodes,
    // which "@@" does not, as "@" is outside the base64 alphabet.
    void foreignValues_readAsOtherTypes_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("typeId");
        QTest::newRow("array holding a number")
            << QByteArray(R"(["a", 1])") << int(QMetaType::QVariantList);
        QTest::newRow("fraction") << QByteArray("1.5") << int(QMetaType::Double);
        QTest::newRow("object without data")
            << QByteArray(R"({"x": "aGk="})") << int(QMetaType::QVariantMap);
        QTest::newRow("data that is not base64")
            << QByteArray(R"({"data": "@@"})") << int(QMetaType::QVariantMap);
        // A JSON null gives a variant of type Nullptr, which differs from the invalid variant of a
        // missing key.
        QTest::newRow("null") << QByteArray("null") << int(QMetaType::Nullptr);
    }
    void foreignValues_readAsOtherTypes() {
        QFETCH(QByteArray, json);
        QFETCH(int, typeId);
        // Writes a first value to have the folder created, which writeFile needs; the file itself
        // is then replaced.
        UserDefaultsFile(path()).setValue(QStringLiteral("seed"), true);
        // The row's text is spliced in as raw JSON, so "1.5" makes {"k": 1.5}, a number and not a
        // string.
        writeFile(path(), "{\"k\": " + json + "}");
        QCOMPARE(UserDefaultsFile(path()).value(QStringLiteral("k")).typeId(), typeId);
    }

    // Only the path is computed here, so the xdg folder does not have to exist.
    void defaultPath_followsXdgConfigHome() {
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("xdg")).toUtf8());
        QCOMPARE(UserDefaultsFile::defaultPath(),
                 m_dir.filePath(QStringLiteral("xdg/merivault.Vernel/defaults.json")));
    }
};

QTEST_GUILESS_MAIN(tst_UserDefaultsFile)
#include "tst_UserDefaultsFile.moc"
