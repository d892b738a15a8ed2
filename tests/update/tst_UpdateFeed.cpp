/*
 * Exercises the update code from end to end: comparing dotted versions, parsing the JSON feed,
 * picking the release to offer, verifying signatures, accepting addresses, and running the signing
 * tool. The feed tests start from one well-formed release and mostly spoil a single part of it, so
 * that a refusal has one cause. Signature tests make their key pairs as they run. The tests share
 * no state and can run alone or in any order, but the signing tool's test needs the built tool
 * under VERNEL_BINARY_DIR.
 */
#include "UpdateEngineOptions.h"
#include "UpdateFeed.h"
#include "UpdateSignatureVerifier.h"
#include "UpdateSigningKey.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

namespace {

// A complete entry that the parser accepts, for tests to change. The signature has the right form,
// 64 bytes in base64, but signs nothing: parsing looks at its form, and verification is a separate
// step.
QJsonObject release(const QString& version) {
    return QJsonObject{
        {QStringLiteral("version"), version},
        {QStringLiteral("published"), QStringLiteral("2026-12-01T09:00:00Z")},
        {QStringLiteral("url"), QStringLiteral("https://example.org/vernel.deb")},
        {QStringLiteral("size"), 1234},
        {QStringLiteral("signature"), QString::fromLatin1(QByteArray(64, 'x').toBase64())},
        {QStringLiteral("notes"), QStringLiteral("Corrections.")},
    };
}

// The indented form of toJson() ends with a newline after the closing brace, which the "truncated"
// row below has to allow for.
QByteArray feedOf(const QJsonArray& releases) {
    return QJsonDocument(QJsonObject{{QStringLiteral("releases"), releases}}).toJson();
}

// Puts one changed member into an otherwise valid release, so that a refusal can be laid to that
// member. It also adds members the format does not know.
QByteArray feedWith(const QString& member, const QJsonValue& value) {
    QJsonObject entry = release(QStringLiteral("1.2"));
    // Undefined stands for "leave the member out". A null QJsonValue would not do: it would be
    // written as a JSON null, which is a member that is present.
    if (value.isUndefined())
        entry.remove(member);
    else
        entry.insert(member, value);
    return feedOf(QJsonArray{entry});
}

} // namespace

// Qt Test runs the private slots as tests, and runs a slot with a sibling of the same name ending
// in _data once per row of that table. The column names there must match the QFETCH names and
// types.
class tst_UpdateFeed : public QObject {
    Q_OBJECT

private slots:
    void version_comparesPartsAsNumbers_data() {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("order");
        // Compared as text, 1.10 would come before 1.9, because '1' sorts before '9'.
        QTest::newRow("1.10 after 1.9") << "1.10"
                                        << "1.9" << 1;
        QTest::newRow("equal") << "1.2.3"
                               << "1.2.3" << 0;
        // Parts missing at the end count as zero, so 1.0 and 1.0.0 are the same version and
        // neither is an update of the other.
        QTest::newRow("trailing zero") << "1.0"
                                       << "1.0.0" << 0;
        QTest::newRow("older") << "0.9.9"
                               << "1.0" << -1;
        QTest::newRow("longer newer") << "1.0.1"
                                      << "1.0" << 1;
        QTest::newRow("leading zeros") << "1.02"
                                       << "1.2" << 0;
    }

    void version_comparesPartsAsNumbers() {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(int, order);
        const auto a = UpdateVersion::parse(left);
        const auto b = UpdateVersion::parse(right);
        // Must come before the dereferences below; a failed QVERIFY leaves the test function.
        QVERIFY(a && b);
        const auto result = *a <=> *b;
        // Turns the ordering into -1, 0 or 1, which the table can hold and a failure can print.
        QCOMPARE(result < 0 ? -1 : result > 0 ? 1 : 0, order);
    }

    void version_refusesWhatIsNotDottedNumbers_data() {
        QTest::addColumn<QString>("text");
        // Besides stray dots, signs, letters and spaces, the list has a part of ten digits, a
        // version of nine parts, and a full-width 2, which a Unicode-aware digit test would let
        // through.
        for (const char* text : {"", "1.", ".1", "1..2", "v1.2", "1.2-beta", "1.2 ", "-1",
                                 "1234567890", "1.2.3.4.5.6.7.8.9", "１.２"})
            QTest::newRow(text[0] ? text : "empty") << QString::fromUtf8(text);
    }

    void version_refusesWhatIsNotDottedNumbers() {
        QFETCH(QString, text);
        QVERIFY(!UpdateVersion::parse(text));
    }

    void feed_readsEveryMember() {
        const auto feed = UpdateFeed::parse(feedOf(QJsonArray{release(QStringLiteral("1.2"))}));
        QVERIFY(feed);
        QCOMPARE(feed->releases().size(), size_t(1));
        const UpdateRelease& entry = feed->releases().front();
        QCOMPARE(entry.version.toString(), QStringLiteral("1.2"));
        QCOMPARE(entry.published, QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC));
        QCOMPARE(entry.downloadUrl, QUrl(QStringLiteral("https://example.org/vernel.deb")));
        QCOMPARE(entry.size, 1234);
        // The release holds the decoded 64 bytes, not the base64 text of the feed.
        QCOMPARE(entry.signature, QByteArray(64, 'x'));
        QCOMPARE(entry.notes, QStringLiteral("Corrections."));
    }

    void feed_optionalMembersMayBeLeftOut() {
        QJsonObject entry = release(QStringLiteral("1.2"));
        // A release without a signature still parses; it is the verifier that turns an empty
        // signature down, in the "no signature" row further on.
        entry.remove(QStringLiteral("signature"));
        entry.remove(QStringLiteral("notes"));
        const auto feed = UpdateFeed::parse(feedOf(QJsonArray{entry}));
        QVERIFY(feed);
        QVERIFY(feed->releases().front().signature.isEmpty());
        QVERIFY(feed->releases().front().notes.isEmpty());
        // An empty list is a valid feed with nothing to offer, unlike a document without
        // "releases", which is refused.
        QVERIFY(UpdateFeed::parse(feedOf(QJsonArray{})));
    }

    void feed_malformed_isRefusedWhole_data() {
        QTest::addColumn<QByteArray>("document");
        QTest::newRow("not JSON") << QByteArray("<releases/>");
        // Three bytes are the newline, the closing brace and the newline before it, so the top
        // object stays open. Chopping one byte would remove just the final newline and leave valid
        // JSON.
        QTest::newRow("truncated") << feedOf(QJsonArray{release("1.2")}).chopped(3);
        QTest::newRow("array at the top") << QByteArray("[]");
        QTest::newRow("releases missing") << QByteArray("{}");
        QTest::newRow("unknown top member") << QByteArray(R"({"releases": [], "extra": 1})");
        QTest::newRow("releases not a list") << QByteArray(R"({"releases": {}})");
        QTest::newRow("release not an object") << QByteArray(R"({"releases": ["1.2"]})");
        // The bad entry is not skipped: one unreadable version refuses the good release beside it
        // too.
        QTest::newRow("one bad among good") << feedOf(QJsonArray{release("1.2"), release("1.x")});
        QTest::newRow("unknown member") << feedWith("installer", "run.sh");
        QTest::newRow("version missing") << feedWith("version", QJsonValue::Undefined);
        // A version has to be a string, since a JSON number cannot tell 1.10 from 1.1.
        QTest::newRow("version a number") << feedWith("version", 1.2);
        QTest::newRow("date missing") << feedWith("published", QJsonValue::Undefined);
        QTest::newRow("date unreadable") << feedWith("published", "hier");
        QTest::newRow("url missing") << feedWith("url", QJsonValue::Undefined);
        QTest::newRow("url relative") << feedWith("url", "vernel.deb");
        QTest::newRow("url of a file") << feedWith("url", "file:///etc/passwd");
        QTest::newRow("size missing") << feedWith("size", QJsonValue::Undefined);
        QTest::newRow("size zero") << feedWith("size", 0);
        QTest::newRow("size fractional") << feedWith("size", 12.5);
        QTest::newRow("size a string") << feedWith("size", "1234");
        // 1e15 is a whole number that a double holds exactly, so it is its magnitude that is
        // refused, not a fraction or lost precision.
        QTest::newRow("size huge") << feedWith("size", 1e15);
        // By default QByteArray::fromBase64 skips characters outside the alphabet, which would
        // turn this into an empty signature, the same as one left out.
        QTest::newRow("signature not base64") << feedWith("signature", "@@@@");
        // Valid base64 that decodes to 63 bytes, so the length alone is wrong.
        QTest::newRow("signature short")
            << feedWith("signature", QString::fromLatin1(QByteArray(63, 'x').toBase64()));
        QTest::newRow("notes not text") << feedWith("notes", QJsonArray{});
        QTest::newRow("notes too long")
            << feedWith("notes", QString(UpdateFeed::maximumNotesLength + 1, QLatin1Char('a')));
    }

    void feed_malformed_isRefusedWhole() {
        QFETCH(QByteArray, document);
        const auto feed = UpdateFeed::parse(document);
        QVERIFY(!feed);
        QCOMPARE(feed.error().kind(), UpdateError::Kind::malformedFeed);
        QVERIFY(!feed.error().description().isEmpty());
    }

    void feed_oversized_isRefusedBeforeParsing() {
        QByteArray document = feedOf(QJsonArray{});
        // Trailing spaces are legal in JSON, so the document stays well formed and its length is
        // the one reason to refuse it. The error kind tells this case from a malformed feed.
        document.append(QByteArray(UpdateFeed::maximumSize, ' '));
        const auto feed = UpdateFeed::parse(document);
        QVERIFY(!feed);
        QCOMPARE(feed.error().kind(), UpdateError::Kind::feedTooLarge);
    }

    void feed_offersOnlyTheNewestStrictlyNewerRelease_data() {
        QTest::addColumn<QStringList>("versions");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("offered");
        // An empty "offered" means that no release is offered.
        QTest::newRow("newer") << QStringList{"1.0", "1.1"} << "1.0"
                               << "1.1";
        QTest::newRow("equal") << QStringList{"1.0"} << "1.0"
                               << "";
        QTest::newRow("equal with a zero") << QStringList{"1.0.0"} << "1.0"
                                           << "";
        QTest::newRow("older") << QStringList{"0.9"} << "1.0"
                               << "";
        // Of 1.9, 1.10 and 1.2, the first equals the installed version and the last is older,
        // which leaves 1.10.
        QTest::newRow("1.10 against 1.9") << QStringList{"1.9", "1.10", "1.2"} << "1.9"
                                          << "1.10";
        // The newest stands neither first nor last, so taking either end of the list would fail.
        QTest::newRow("unordered feed") << QStringList{"2.0", "1.5", "3.1", "3.0"} << "1.0"
                                        << "3.1";
        QTest::newRow("none") << QStringList{} << "1.0"
                              << "";
    }

    void feed_offersOnlyTheNewestStrictlyNewerRelease() {
        QFETCH(QStringList, versions);
        QFETCH(QString, installed);
        QFETCH(QString, offered);
        QJsonArray releases;
        for (const QString& version : versions)
            releases.append(release(version));
        const auto feed = UpdateFeed::parse(feedOf(releases));
        QVERIFY(feed);
        // The installed version is dereferenced unchecked, so each row must give one that parses.
        const auto newest = feed->newestReleaseAfter(*UpdateVersion::parse(installed));
        // QString() compares equal to the empty text of the rows that expect no offer.
        QCOMPARE(newest ? newest->version.toString() : QString(), offered);
    }

    void signature_onlyTheOwnersSignatureOfTheseBytesVerifies_data() {
        QTest::addColumn<QString>("tampering");
        QTest::addColumn<bool>("valid");
        QTest::newRow("valid") << "none" << true;
        QTest::newRow("one flipped byte in the file") << "file" << false;
        QTest::newRow("one flipped bit in the signature") << "signature" << false;
        QTest::newRow("another key") << "key" << false;
        QTest::newRow("no signature") << "missing" << false;
        QTest::newRow("a key of the wrong size") << "short key" << false;
    }

    void signature_onlyTheOwnersSignatureOfTheseBytesVerifies() {
        QFETCH(QString, tampering);
        QFETCH(bool, valid);
        const UpdateSigningKey owner;
        // The "another key" row relies on this being a different key pair from the owner's.
        const UpdateSigningKey other;
        // 11 bytes repeated 1000 times make 11000, so the byte changed at offset 5000 lies well
        // inside the data.
        QByteArray data = QByteArray("Vernel 1.1\n").repeated(1000);
        // Signed before any tampering: the branches below then change the data, the signature or
        // the key, one at a time, and the "none" row changes nothing.
        QByteArray signature = owner.sign(data);
        QByteArray key = owner.publicKey();
        if (tampering == QLatin1String("file"))
            data[5000] = char(data[5000] ^ 0x01);
        else if (tampering == QLatin1String("signature"))
            signature[10] = char(signature[10] ^ 0x01);
        else if (tampering == QLatin1String("key"))
            key = other.publicKey();
        else if (tampering == QLatin1String("missing"))
            signature.clear();
        else if (tampering == QLatin1String("short key"))
            key.chop(1);

        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(data);
        // The verifier is given the file's name, so bytes still in this object's buffer could be
        // missing from what it reads.
        file.flush();
        const UpdateSignatureVerifier verifier(key);
        QCOMPARE(verifier.verify(data, signature), valid);
        // Verifying from memory and from disk must agree in each row.
        QCOMPARE(verifier.verifyFile(file.fileName(), signature), valid);
    }

    void address_httpsOrLoopbackHttpWhenAllowed_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("loopbackAllowed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https") << "https://updates.example.org/feed.json" << false << true;
        QTest::newRow("http") << "http://updates.example.org/feed.json" << false << false;
        // The option opens plain HTTP for loopback addresses alone, not for other hosts.
        QTest::newRow("http with the test seam") << "http://updates.example.org/f" << true << false;
        QTest::newRow("loopback http, seam off") << "http://127.0.0.1:8080/f" << false << false;
        QTest::newRow("loopback http, seam on") << "http://127.0.0.1:8080/f" << true << true;
        QTest::newRow("ipv6 loopback, seam on") << "http://[::1]:8080/f" << true << true;
        // An ordinary domain name that merely begins with "localhost"; matching on the prefix
        // would take it for loopback.
        QTest::newRow("a name, seam on") << "http://localhost.example.org/f" << true << false;
        QTest::newRow("file") << "file:///tmp/feed.json" << true << false;
        // A user name and password in the address are refused even over HTTPS.
        QTest::newRow("credentials") << "https://user:pw@example.org/f" << false << false;
        QTest::newRow("empty") << "" << true << false;
    }

    void address_httpsOrLoopbackHttpWhenAllowed() {
        QFETCH(QString, url);
        QFETCH(bool, loopbackAllowed);
        QFETCH(bool, accepted);
        UpdateEngineOptions options;
        options.allowsPlainHttpOnLoopback = loopbackAllowed;
        QCOMPARE(options.acceptsAddress(QUrl(url)), accepted);
    }

    // The release tool's key pair and signatures are what the engine verifies.
    void signingTool_signaturesVerifyWithItsPublicKey() {
        // Without the variable the path starts at /tools, the process fails to start, and
        // waitForFinished() below returns false.
        const QString tool = qEnvironmentVariable("VERNEL_BINARY_DIR") +
                             QStringLiteral("/tools/update-sign/vernel-update-sign");
        QTemporaryDir folder;
        const QString secret = folder.filePath(QStringLiteral("secret.key"));
        QProcess keygen;
        keygen.start(tool, {QStringLiteral("keygen"), secret});
        QVERIFY(keygen.waitForFinished());
        QCOMPARE(keygen.exitCode(), 0);
        // The tool prints the public key in hex, while the sign command further down prints
        // base64, the encoding the feed uses for signatures.
        const QByteArray publicKey = QByteArray::fromHex(keygen.readAllStandardOutput().trimmed());
        const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        // No permission bit for group or others may be set on the secret key: mode 0600 passes,
        // 0640 fails on ReadGroup. The owner's own bits are not checked.
        QCOMPARE(QFile::permissions(secret) & others, QFile::Permissions());

        QFile package(folder.filePath(QStringLiteral("vernel_1.1.deb")));
        // The package is closed before signing, because the tool is another process and sees just
        // what has been written out.
        QVERIFY(package.open(QIODevice::WriteOnly));
        package.write(QByteArray("package").repeated(500));
        package.close();
        QProcess sign;
        sign.start(tool, {QStringLiteral("sign"), secret, package.fileName()});
        QVERIFY(sign.waitForFinished());
        QCOMPARE(sign.exitCode(), 0);
        const QByteArray signature = QByteArray::fromBase64(sign.readAllStandardOutput().trimmed());

        QVERIFY(UpdateSignatureVerifier(publicKey).verifyFile(package.fileName(), signature));
        // The same file and signature must fail under a freshly made key, which shows that the
        // success above depends on the key.
        QVERIFY(!UpdateSignatureVerifier(UpdateSigningKey().publicKey())
                     .verifyFile(package.fileName(), signature));
    }

    void build_providesTheBuiltInKey() {
        const UpdateEngineOptions options = UpdateEngineOptions::fromBuild();
        // Checks the length of the key built in, not which key it is.
        QCOMPARE(options.publicKey.size(), UpdateSignatureVerifier::publicKeySize);
        // A build must leave plain HTTP off; the address test above switches it on for itself.
        QVERIFY(!options.allowsPlainHttpOnLoopback);
        QVERIFY(!options.installedVersion.isEmpty());
    }
};

// Runs with a QCoreApplication, so no display is needed. The .moc include below is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(tst_UpdateFeed)
#include "tst_UpdateFeed.moc"
