/*
 * Exercises the key store against a live Secret Service and cross-checks it with the secret-tool
 * command and a direct D-Bus search. The tests share m_store, so init() removes its item before
 * each one. Items stored or cleared through secret-tool play the part of changes by another
 * program. A read has three outcomes: a key, success with an empty optional when there is no item,
 * or an error.
 */
#include "SecretServiceKeyStore.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QProcess>
#include <QTest>

// Runs against the Secret Service of the headless session (an unlocked gnome-keyring).
class tst_SecretServiceKeyStore : public QObject {
    Q_OBJECT

private:
    SecretServiceKeyStore m_store;

    static const QStringList& identity() {
        // Names and values alternate, the form secret-tool takes on its command line. They have to
        // match the identity of the default-constructed m_store, or the tool would look at a
        // different item.
        static const QStringList attributes{QStringLiteral("service"),
                                            QStringLiteral("merivault.Vernel.deepl"),
                                            QStringLiteral("account"), QStringLiteral("api-key")};
        return attributes;
    }

    static QByteArray secretTool(const QStringList& arguments, const QByteArray& input = {}) {
        QProcess tool;
        tool.start(QStringLiteral("secret-tool"), arguments);
        tool.write(input);
        // The tool reads the secret from standard input up to its end, so the channel has to be
        // closed for it to finish.
        tool.closeWriteChannel();
        tool.waitForFinished(10000);
        return tool.readAllStandardOutput();
    }
    static void storeWithTool(const QByteArray& secret) {
        secretTool(QStringList{QStringLiteral("store"), QStringLiteral("--label=other tool")} +
                       identity(),
                   secret);
    }
    static QByteArray lookUpWithTool() {
        return secretTool(QStringList{QStringLiteral("lookup")} + identity());
    }
    // The paths of the items that carry the key's attributes, locked ones included.
    static QStringList itemPaths() {
        auto search = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
            QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
        // QtDBus can send this map type inside a QVariant only once it is registered; registering
        // it again on a later call does no harm.
        qDBusRegisterMetaType<QMap<QString, QString>>();
        QMap<QString, QString> attributes;
        // Steps through the pairs: i = 0 gives "service" with its value, i = 2 gives "account"
        // with "api-key".
        for (qsizetype i = 0; i + 1 < identity().size(); i += 2)
            attributes.insert(identity().at(i), identity().at(i + 1));
        search << QVariant::fromValue(attributes);
        QStringList paths;
        const auto message = QDBusConnection::sessionBus().call(search, QDBus::Block, 5000);
        // SearchItems answers with two lists, unlocked and locked items, and both are collected.
        for (const auto& argument : message.arguments())
            for (const auto& path : qdbus_cast<QList<QDBusObjectPath>>(argument))
                paths << path.path();
        return paths;
    }

private slots:
    // Relies on remove() succeeding when there is nothing to remove, as before the first test.
    void init() { QVERIFY(m_store.remove()); }

    void read_withNoItem_isNoKeyNotAFailure() {
        const auto key = m_store.read();
        QVERIFY(key);
        QVERIFY(!key->has_value());
    }

    void save_thenRead_givesTheKeyAsPassed_data() {
        QTest::addColumn<QString>("key");
        QTest::newRow("free key") << QStringLiteral("0f1e2d3c-aaaa-bbbb-cccc-123456789abc:fx");
        QTest::newRow("surrounding spaces kept") << QStringLiteral("  k  ");
        QTest::newRow("empty") << QString();
        QTest::newRow("non-ASCII") << QStringLiteral("clé-🙂");
    }
    void save_thenRead_givesTheKeyAsPassed() {
        QFETCH(QString, key);
        QVERIFY(m_store.save(key));
        const auto read = m_store.read();
        QVERIFY(read);
        QCOMPARE(read->value_or(QStringLiteral("<none>")), key);
        // The item is the one other tools find under the documented attributes.
        QCOMPARE(lookUpWithTool(), key.toUtf8());
    }

    void saveAgain_updatesTheOneItemInTheDefaultCollection() {
        QVERIFY(m_store.save(QStringLiteral("first")));
        QVERIFY(m_store.save(QStringLiteral("second")));
        QCOMPARE(m_store.read()->value_or(QString()), QStringLiteral("second"));
        const auto paths = itemPaths();
        // A second save under the same attributes has to replace the item; a duplicate would make
        // this 2.
        QCOMPARE(paths.size(), 1);
        QVERIFY2(
            paths.first().startsWith(QLatin1String("/org/freedesktop/secrets/collection/login/")),
            qPrintable(paths.first()));
    }

    void remove_twice_bothSucceed() {
        QVERIFY(m_store.save(QStringLiteral("k")));
        QVERIFY(m_store.remove());
        QVERIFY(m_store.remove());
        QVERIFY(!m_store.read()->has_value());
        QVERIFY(itemPaths().isEmpty());
    }

    void read_itemStoredByAnotherTool() {
        storeWithTool("from-the-tool");
        QCOMPARE(m_store.read()->value_or(QString()), QStringLiteral("from-the-tool"));
    }

    // The store keeps its connection between calls: a change made meanwhile by another program is
    // still what the next read gives.
    void read_afterAnotherToolChangedTheKey_givesTheNewKey() {
        QVERIFY(m_store.save(QStringLiteral("before")));
        // Reading before the outside change lets the store hold on to whatever it keeps, so the
        // next read shows whether that has gone stale.
        QCOMPARE(m_store.read().value(), std::optional<QString>(QStringLiteral("before")));
        storeWithTool("after");
        QCOMPARE(m_store.read().value(), std::optional<QString>(QStringLiteral("after")));
    }

    void read_afterAnotherToolDeletedTheKey_isNoKey() {
        QVERIFY(m_store.save(QStringLiteral("before")));
        QCOMPARE(m_store.read().value(), std::optional<QString>(QStringLiteral("before")));
        secretTool(QStringList{QStringLiteral("clear")} + identity());
        QCOMPARE(m_store.read().value(), std::optional<QString>());
    }

    void read_dataThatIsNotUtf8_isInvalidData() {
        // Neither byte can occur in UTF-8. The read has to fail instead of returning a key with
        // replacement characters.
        storeWithTool(QByteArray("\xff\xfe", 2));
        const auto read = m_store.read();
        QVERIFY(!read);
        QCOMPARE(read.error(), KeychainError::invalidData());
    }

    void otherIdentity_isAnotherItem() {
        // Only the service differs from m_store's identity while the account is the same, so a
        // lookup by account alone would mix the two up.
        SecretServiceKeyStore other(QStringLiteral("merivault.Vernel.test"),
                                    QStringLiteral("api-key"));
        QVERIFY(other.save(QStringLiteral("other")));
        QVERIFY(!m_store.read()->has_value());
        QCOMPARE(other.read()->value_or(QString()), QStringLiteral("other"));
        // init() clears only m_store's item, so this one has to be removed here to leave the
        // keyring as it was.
        QVERIFY(other.remove());
    }
};

QTEST_GUILESS_MAIN(tst_SecretServiceKeyStore)
#include "tst_SecretServiceKeyStore.moc"
