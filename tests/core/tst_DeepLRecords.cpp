/*
 * Checks how the DeepL records are written to JSON, read back from it and turned into names for
 * display, using only literal inputs and no network. Most cases are table-driven: a function
 * ending in _data fills rows, and the function of the same name without that suffix runs once for
 * each row and fetches the columns by name. Decoders report failure through an empty optional, so
 * those tests first compare has_value() with the expected outcome. Where the decoded content is
 * checked as well, that happens only for rows that should decode.
 */
#include "DeepLLanguage.h"
#include "DeepLLanguagesResponse.h"
#include "DeepLTranslateRequest.h"
#include "DeepLTranslateResponse.h"
#include "DeepLUsage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Qt Test finds the tests through the meta-object, so each must be a private slot. A slot ending
// in _data is not run as a test of its own, and its name must match its partner exactly or the
// rows are not found.
class TestDeepLRecords : public QObject {
    Q_OBJECT

private slots:
    void translateRequest_leavesOutAbsentOptionals();
    void translateRequest_writesEveryKeyWhenPresent();
    void translateResponse_decoding_data();
    void translateResponse_decoding();
    void languagesResponse_decoding_data();
    void languagesResponse_decoding();
    void languagesResponse_offersOnlyStableUsableLanguages();
    void usage_decoding_data();
    void usage_decoding();
    void language_jsonRoundTrip();
    void language_jsonRequiresEveryKey_data();
    void language_jsonRequiresEveryKey();
    void language_displayName_data();
    void language_displayName();
};

namespace {

// Malformed bytes, or a top level that is not an object, give an empty object instead of an error.
// The key comparisons then fail visibly, but a test that expects rejection would pass on a
// mistyped body, so its literals must be valid JSON.
QJsonObject objectOf(const QByteArray& bytes) {
    return QJsonDocument::fromJson(bytes).object();
}

} // namespace

void TestDeepLRecords::translateRequest_leavesOutAbsentOptionals() {
    // The second member is the source language and the last one the custom instructions; both are
    // left empty here.
    const DeepLTranslateRequest request{
        {QStringLiteral("Hallo")}, std::nullopt, QStringLiteral("EN-GB"), true, std::nullopt};
    const QJsonObject body = objectOf(request.encode());
    // QJsonObject::keys() returns sorted names, so the expected list is alphabetical. Comparing
    // the whole list proves that absent optionals are left out and not written as null. The extra
    // parentheses stop the preprocessor from splitting the braced list at its commas.
    QCOMPARE(body.keys(), (QStringList{"preserve_formatting", "target_lang", "text"}));
    QCOMPARE(body.value("text").toArray(), QJsonArray{"Hallo"});
    QCOMPARE(body.value("target_lang").toString(), "EN-GB");
    // Comparing QJsonValue objects checks the type too, so 1 or "true" would not pass.
    QCOMPARE(body.value("preserve_formatting"), QJsonValue(true));
}

void TestDeepLRecords::translateRequest_writesEveryKeyWhenPresent() {
    const DeepLTranslateRequest request{
        {QStringLiteral("Bonjour")},
        QStringLiteral("FR"),
        QStringLiteral("DE"),
        true,
        QStringList{QStringLiteral("Be formal."), QStringLiteral("Keep it short.")}};
    const QByteArray encoded = request.encode();
    // JSON escapes line breaks inside strings, so a raw newline could only come from indented
    // output. This pins the compact form.
    QVERIFY(!encoded.contains('\n'));
    const QJsonObject body = objectOf(encoded);
    QCOMPARE(body.keys(), (QStringList{"custom_instructions", "preserve_formatting", "source_lang",
                                       "target_lang", "text"}));
    QCOMPARE(body.value("source_lang").toString(), "FR");
    // Array comparison depends on order, so the instructions must be sent in the order given.
    QCOMPARE(body.value("custom_instructions").toArray(),
             (QJsonArray{"Be formal.", "Keep it short."}));
}

// The count column matters only where decodes is true; the 0 in failing rows is a filler.
void TestDeepLRecords::translateResponse_decoding_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<int>("count");

    QTest::newRow("one item, further key ignored")
        << QByteArray(R"({"translations":[{"text":"Hi","detected_source_language":"DE","x":1}]})")
        << true << 1;
    // An empty list is a valid reply with no items, unlike a missing translations key, which is
    // rejected further down.
    QTest::newRow("empty list decodes") << QByteArray(R"({"translations":[]})") << true << 0;
    QTest::newRow("two items") << QByteArray(R"({"translations":[
        {"text":"a","detected_source_language":"DE"},{"text":"b","detected_source_language":"FR"}]})")
                               << true << 2;
    QTest::newRow("item lacks detected language")
        << QByteArray(R"({"translations":[{"text":"Hi"}]})") << false << 0;
    // One bad item rejects the whole reply, so a caller never gets a shortened list that no longer
    // lines up with the texts it sent.
    QTest::newRow("second item lacks detected language")
        << QByteArray(
               R"({"translations":[{"text":"a","detected_source_language":"DE"},{"text":"b"}]})")
        << false << 0;
    QTest::newRow("null text")
        << QByteArray(R"({"translations":[{"text":null,"detected_source_language":"DE"}]})")
        << false << 0;
    // The number 5 must not be converted to the string "5".
    QTest::newRow("number as text")
        << QByteArray(R"({"translations":[{"text":5,"detected_source_language":"DE"}]})") << false
        << 0;
    QTest::newRow("no translations key") << QByteArray(R"({"message":"x"})") << false << 0;
    QTest::newRow("top-level array") << QByteArray(R"([{"text":"a"}])") << false << 0;
    QTest::newRow("not JSON") << QByteArray("<html>") << false << 0;
    QTest::newRow("empty body") << QByteArray() << false << 0;
}

void TestDeepLRecords::translateResponse_decoding() {
    QFETCH(QByteArray, body);
    QFETCH(bool, decodes);
    QFETCH(int, count);
    const auto response = DeepLTranslateResponse::decode(body);
    QCOMPARE(response.has_value(), decodes);
    // QCOMPARE returns from the function when it fails, so the optional is known to hold a value
    // when it is dereferenced here.
    if (decodes)
        QCOMPARE(response->translations.size(), count);
}

void TestDeepLRecords::languagesResponse_decoding_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("decodes");

    QTest::newRow("array with unknown keys") << QByteArray(R"([{"lang":"de","name":"German",
        "usable_as_source":true,"usable_as_target":false,"status":"stable","features":{}}])")
                                             << true;
    QTest::newRow("empty array") << QByteArray("[]") << true;
    // The list must be the top level itself; an object wrapped around it is not searched.
    QTest::newRow("object around the items") << QByteArray(R"({"items":[]})") << false;
    // This row and the next rule out lenient conversion: neither "true" nor 1 counts as a Boolean.
    QTest::newRow("Boolean as string") << QByteArray(R"([{"lang":"de","name":"German",
        "usable_as_source":"true","usable_as_target":false,"status":"stable"}])")
                                       << false;
    QTest::newRow("Boolean as number") << QByteArray(R"([{"lang":"de","name":"German",
        "usable_as_source":1,"usable_as_target":false,"status":"stable"}])")
                                       << false;
    QTest::newRow("missing status")
        << QByteArray(
               R"([{"lang":"de","name":"German","usable_as_source":true,"usable_as_target":true}])")
        << false;
    // The first element is complete, so only the stray 3 can cause the rejection.
    QTest::newRow("one element not an object") << QByteArray(R"([{"lang":"de","name":"German",
        "usable_as_source":true,"usable_as_target":true,"status":"stable"}, 3])")
                                               << false;
}

void TestDeepLRecords::languagesResponse_decoding() {
    QFETCH(QByteArray, body);
    QFETCH(bool, decodes);
    QCOMPARE(DeepLLanguagesResponse::decode(body).has_value(), decodes);
}

void TestDeepLRecords::languagesResponse_offersOnlyStableUsableLanguages() {
    // Each dropped entry breaks a single rule: status "beta", status "Stable" (the match is
    // case-sensitive), an empty code, or usable in neither direction. British English stays
    // because one direction is enough.
    const DeepLLanguagesResponse response{{
        {"de", "German", true, true, "stable"},
        {"xx", "Beta", true, true, "beta"},
        {"yy", "Capitalised", true, true, "Stable"},
        {"", "Nameless", true, true, "stable"},
        {"zz", "Unusable", false, false, "stable"},
        {"en-GB", "English (British)", false, true, "stable"},
        {"de", "German", true, true, "stable"},
    }};
    // Three of the seven entries remain, in their original order. German appears twice because
    // duplicates are not merged.
    const QList<DeepLLanguage> expected{
        {"de", "German", true, true},
        {"en-GB", "English (British)", false, true},
        {"de", "German", true, true},
    };
    QCOMPARE(response.offeredLanguages(), expected);
}

void TestDeepLRecords::usage_decoding_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("decodes");
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("limit");

    QTest::newRow("plain") << QByteArray(R"({"character_count":12,"character_limit":900})") << true
                           << qint64(12) << qint64(900);
    // Decoding does not judge the range: a limit of -1 is passed on unchanged.
    QTest::newRow("negative limit carried")
        << QByteArray(R"({"character_count":0,"character_limit":-1})") << true << qint64(0)
        << qint64(-1);
    // A double has 53 bits of precision and would round 9223372036854775807 up to
    // 9223372036854775808, so this row fails if the values pass through floating point.
    QTest::newRow("64-bit extremes")
        << QByteArray(
               R"({"character_count":9223372036854775807,"character_limit":-9223372036854775808})")
        << true << std::numeric_limits<qint64>::max() << std::numeric_limits<qint64>::min();
    // A fraction is rejected, not truncated to 12.
    QTest::newRow("fractional count")
        << QByteArray(R"({"character_count":12.5,"character_limit":900})") << false << qint64(0)
        << qint64(0);
    // 1e30 is a whole number but far above the 64-bit maximum of about 9.2e18, so it must be
    // refused, not clamped.
    QTest::newRow("out of range") << QByteArray(R"({"character_count":1e30,"character_limit":900})")
                                  << false << qint64(0) << qint64(0);
    QTest::newRow("count as string")
        << QByteArray(R"({"character_count":"12","character_limit":900})") << false << qint64(0)
        << qint64(0);
    QTest::newRow("missing limit")
        << QByteArray(R"({"character_count":12})") << false << qint64(0) << qint64(0);
    QTest::newRow("null limit") << QByteArray(R"({"character_count":12,"character_limit":null})")
                                << false << qint64(0) << qint64(0);
}

void TestDeepLRecords::usage_decoding() {
    QFETCH(QByteArray, body);
    QFETCH(bool, decodes);
    QFETCH(qint64, count);
    QFETCH(qint64, limit);
    const auto usage = DeepLUsage::decode(body);
    QCOMPARE(usage.has_value(), decodes);
    if (decodes)
        QCOMPARE(*usage, (DeepLUsage{count, limit}));
}

void TestDeepLRecords::language_jsonRoundTrip() {
    const DeepLLanguage language{"en-GB", "English (British)", false, true};
    const QByteArray bytes = QJsonDocument(language.toJson()).toJson(QJsonDocument::Compact);
    // The stored form uses camel-case keys, unlike the snake-case names in the service's replies.
    // Renaming one would make data already written in this form unreadable, as fromJson requires
    // every key.
    QCOMPARE(objectOf(bytes).keys(),
             (QStringList{"code", "englishName", "usableAsSource", "usableAsTarget"}));
    QCOMPARE(DeepLLanguage::fromJson(objectOf(bytes)), language);
}

void TestDeepLRecords::language_jsonRequiresEveryKey_data() {
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("missing usableAsTarget")
        << QByteArray(R"({"code":"fr","englishName":"French","usableAsSource":true})");
    // Only code matches here, which shows that the service's spelling is not accepted as an
    // alternative.
    QTest::newRow("snake-case keys") << QByteArray(
        R"({"code":"fr","english_name":"French","usable_as_source":true,"usable_as_target":true})");
    QTest::newRow("null name") << QByteArray(
        R"({"code":"fr","englishName":null,"usableAsSource":true,"usableAsTarget":true})");
}

void TestDeepLRecords::language_jsonRequiresEveryKey() {
    QFETCH(QByteArray, body);
    QCOMPARE(DeepLLanguage::fromJson(objectOf(body)), std::nullopt);
}

void TestDeepLRecords::language_displayName_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("englishName");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");

    QTest::newRow("French raises the first letter") << "de"
                                                    << "German"
                                                    << "fr_FR"
                                                    << "Allemand";
    // Only the first letter of the name is raised; the capitals in the region stay as the locale
    // writes them.
    QTest::newRow("region kept in the locale's case") << "en-GB"
                                                      << "English (British)"
                                                      << "fr_FR"
                                                      << "Anglais (Royaume-Uni)";
    // The script subtag is recognised in upper case as well, since zh-HANS still gives the
    // simplified variant.
    QTest::newRow("script subtag") << "zh-HANS"
                                   << "Chinese"
                                   << "fr_FR"
                                   << "Chinois (simplifié)";
    // Azerbaijani raises i to the dotted İ, so the capital must come from the given locale. A
    // locale-independent conversion would give a plain I, which the French row below expects.
    QTest::newRow("Azerbaijani dotted capital I") << "en"
                                                  << "English"
                                                  << "az_AZ" << QString::fromUtf8("İngilis");
    QTest::newRow("French plain capital I") << "it"
                                            << "Italian"
                                            << "fr_FR"
                                            << "Italien";
    QTest::newRow("unknown code falls back") << "xx"
                                             << "Xish"
                                             << "fr_FR"
                                             << "Xish";
    // Code and English name are equal here, so the fallback shows the code.
    QTest::newRow("code as English name shows the code") << "qqq"
                                                         << "qqq"
                                                         << "fr_FR"
                                                         << "qqq";
    QTest::newRow("malformed code falls back") << "not a code"
                                               << "Other"
                                               << "fr_FR"
                                               << "Other";
    QTest::newRow("empty code falls back") << ""
                                           << "Nothing"
                                           << "fr_FR"
                                           << "Nothing";
}

void TestDeepLRecords::language_displayName() {
    QFETCH(QString, code);
    QFETCH(QString, englishName);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    // Both usability flags are fixed at true, as the rows vary only the code, the English name and
    // the locale.
    const DeepLLanguage language{code, englishName, true, true};
    QCOMPARE(language.displayName(QLocale(locale)), expected);
}

// The guiless main creates a QCoreApplication, so no display is needed. The moc file is included
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDeepLRecords)
#include "tst_DeepLRecords.moc"
