/*
 * Checks two kinds of values by table: SelectionError kinds with their case name and French
 * description, and equality of TranslationActivity. QTest runs a test slot once per row of the
 * slot with the same name plus _data, and QFETCH picks the row's columns by name. The text columns
 * pin the wording exactly, so changing a description means changing its row too.
 */
#include "TranslationActivity.h"

#include <QTest>

using SK = SelectionError::Kind;

class tst_PipelineValues : public QObject {
    Q_OBJECT

private slots:
    void selectionError_data() {
        QTest::addColumn<SelectionError>("error");
        QTest::addColumn<QString>("caseName");
        QTest::addColumn<QString>("description");
        QTest::newRow("noSelection") << SelectionError(SK::noSelection) << "noSelection"
                                     << QStringLiteral("Aucun texte sélectionné");
        QTest::newRow("secureField") << SelectionError(SK::secureField) << "secureField"
                                     << QStringLiteral("Impossible de traduire un champ sécurisé");
        QTest::newRow("accessibilityRequired")
            << SelectionError(SK::accessibilityRequired) << "accessibilityRequired"
            << QStringLiteral("Autorisez Vernel dans les paramètres d'accessibilité du système "
                              "(technologies d'assistance)");
        QTest::newRow("targetChanged") << SelectionError(SK::targetChanged) << "targetChanged"
                                       << QStringLiteral("La fenêtre active a changé");
    }
    void selectionError() {
        QFETCH(SelectionError, error);
        QFETCH(QString, caseName);
        QFETCH(QString, description);
        QCOMPARE(error.caseName(), caseName);
        QCOMPARE(error.description(), description);
        // Wrapping the error in a TranslationFailure must leave the description unchanged, so the
        // text is the same whichever of the two a caller holds.
        QCOMPARE(TranslationFailure::selection(error).description(), description);
    }

    void activityEquality_data() {
        QTest::addColumn<TranslationActivity>("a");
        QTest::addColumn<TranslationActivity>("b");
        QTest::addColumn<bool>("equal");
        // Taking a TranslationFailure lets the rows pass a SelectionError or a TranslationError,
        // which convert at the call.
        const auto failed = [](TranslationFailure f) { return TranslationActivity::failed(f); };
        QTest::newRow("idle") << TranslationActivity::idle() << TranslationActivity() << true;
        QTest::newRow("idle, translating")
            << TranslationActivity::idle() << TranslationActivity::translating() << false;
        QTest::newRow("same failure") << failed(SelectionError(SK::noSelection))
                                      << failed(SelectionError(SK::noSelection)) << true;
        QTest::newRow("other selection failure")
            << failed(SelectionError(SK::noSelection)) << failed(SelectionError(SK::secureField))
            << false;
        // Equality reaches into the payload: both sides are the serverUnavailable case, and 502
        // against 503 is enough to make them unequal.
        QTest::newRow("status codes differ")
            << failed(TranslationError::serverUnavailable(502))
            << failed(TranslationError::serverUnavailable(503)) << false;
        QTest::newRow("selection against translation")
            << failed(SelectionError(SK::noSelection))
            << failed(TranslationError(TranslationError::Kind::missingAPIKey)) << false;
    }
    void activityEquality() {
        QFETCH(TranslationActivity, a);
        QFETCH(TranslationActivity, b);
        QFETCH(bool, equal);
        // Comparing the result of == with the expected bool also covers the rows that must differ,
        // which QCOMPARE(a, b) could not do.
        QCOMPARE(a == b, equal);
    }
};

QTEST_GUILESS_MAIN(tst_PipelineValues)
#include "tst_PipelineValues.moc"
