/*
 * Checks the tray icon's image, tooltip, colours and window requests against a started AppModel
 * built on fakes. A translation moves the model's state, the tray's label turns that into an icon
 * state, and the drawn pixels and tooltip are compared with it. Expected images are drawn with
 * SymbolImage from the tray's current tint, so they follow its colour scheme. FakeGate holds a
 * translation midway so that the in-progress state can be read.
 */
#include "AppModel.h"
#include "FakeAppServices.h"
#include "FakeGate.h"
#include "MenuBarLabel.h"
#include "SymbolImage.h"
#include "TranslateSelectionCoordinator.h"
#include "TrayIcon.h"

#include <QApplication>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTest>

// Makes the enum usable as a column type of the test data table.
Q_DECLARE_METATYPE(TrayIcon::ColorScheme)

namespace {

// QIcon has no equality operator, so icons are drawn at one fixed size and compared as images. The
// common format matters because images of different formats can compare unequal.
QImage pixels(const QIcon& icon) {
    return icon.pixmap(22, 22).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The tray over a started model of fakes, with the windows it opens counted.
struct Fixture {
    FakeAppServices fakes;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<TrayIcon> tray;
    FakeGate gate;
    int settingsOpened = 0;
    int onboardingOpened = 0;
    std::vector<QCoro::Task<>> presses;

    Fixture() {
        model = std::make_unique<AppModel>(fakes.take());
        model->start();
        fakes.translator->gate = &gate;
        tray = std::make_unique<TrayIcon>(
            *model, fakes.clock, [] { return false; },
            TrayIcon::Windows{[this] { ++settingsOpened; }, [this] { ++onboardingOpened; }});
    }

    QImage expected(const QString& symbol, double value) const {
        const TrayIcon::Tint tint = TrayIcon::tint(tray->colorScheme());
        return pixels(SymbolImage::icon(symbol, value, tint.glyph, tint.outline));
    }
};

} // namespace

class tst_TrayIcon : public QObject {
    Q_OBJECT

private slots:
    void iconAndToolTip_followTheTranslation() {
        Fixture f;
        QCOMPARE(pixels(f.tray->icon()), f.expected(QStringLiteral("character.bubble"), 1));
        QCOMPARE(f.tray->toolTip(), f.tray->label().iconState().spokenDescription);

        // The gate is closed before the press: the coroutine runs at once up to the translator and
        // waits there, while its task is kept in presses.
        f.gate.close();
        f.presses.push_back(f.model->coordinator().translateSelection());
        const MenuBarIconState translating = f.tray->label().iconState();
        QCOMPARE(translating.kind, MenuBarIconState::Kind::translating);
        QCOMPARE(pixels(f.tray->icon()), f.expected(translating.symbol, translating.variableValue));
        QCOMPARE(f.tray->toolTip(), translating.spokenDescription);

        // The result has to be set before the gate opens, because opening it lets the translation
        // finish and the failure is read straight afterwards.
        f.fakes.translator->result = fail(TranslationError(TranslationError::Kind::timedOut));
        f.gate.open();
        const MenuBarIconState failure = f.tray->label().iconState();
        QCOMPARE(failure.kind, MenuBarIconState::Kind::failure);
        QCOMPARE(pixels(f.tray->icon()), f.expected(failure.symbol, 1));
        QCOMPARE(f.tray->toolTip(), failure.spokenDescription);
    }

    void modelRequests_openTheirWindows() {
        Fixture f;
        f.model->handleReopen();
        QCOMPARE(f.settingsOpened, 1);
        // With a key, a reopen shows settings; without one it shows onboarding. The notification
        // action opens settings even then, bringing that count to 2.
        f.fakes.keyStore->key.reset();
        f.model->handleReopen();
        QCOMPARE(f.onboardingOpened, 1);
        f.model->handleNotificationAction(FailureNotification::Action::openSettings);
        QCOMPARE(f.settingsOpened, 2);
    }

    void tint_isLegibleOnItsPanel_data() {
        QTest::addColumn<TrayIcon::ColorScheme>("scheme");
        QTest::newRow("dark") << TrayIcon::ColorScheme::dark;
        QTest::newRow("light") << TrayIcon::ColorScheme::light;
        QTest::newRow("unknown") << TrayIcon::ColorScheme::unknown;
    }
    void tint_isLegibleOnItsPanel() {
        QFETCH(TrayIcon::ColorScheme, scheme);
        const TrayIcon::Tint tint = TrayIcon::tint(scheme);
        // The glyph stands out from a panel of the scheme's colour, and the contour from the
        // glyph, so that a panel of the other colour still shows the glyph's shape.
        const double glyph = tint.glyph.lightnessF();
        const double outline = tint.outline.lightnessF();
        // Lightness runs from 0 to 1, so with the limits below a dark panel's glyph above 0.8
        // forces an outline under 0.3, and a light panel's glyph below 0.2 forces one over 0.7.
        // The unknown scheme gets only the contrast and opacity checks.
        QVERIFY(std::abs(glyph - outline) > 0.7);
        QVERIFY(tint.outline.alphaF() >= 0.5);
        if (scheme == TrayIcon::ColorScheme::dark)
            QVERIFY(glyph > 0.8);
        if (scheme == TrayIcon::ColorScheme::light)
            QVERIFY(glyph < 0.2);
    }

    void colorScheme_changeRedrawsTheIcon() {
        Fixture f;
        const QImage before = pixels(f.tray->icon());
        f.tray->setColorScheme(TrayIcon::ColorScheme::dark);
        QCOMPARE(pixels(f.tray->icon()), f.expected(QStringLiteral("character.bubble"), 1));
        // expected() reads the tray's own scheme, so the match above would hold even if the scheme
        // had not changed; this shows that the drawing did.
        QVERIFY(pixels(f.tray->icon()) != before);
        // The application's own palette plays no part.
        QPalette light = QApplication::palette();
        light.setColor(QPalette::WindowText, Qt::black);
        QApplication::setPalette(light);
        QCOMPARE(pixels(f.tray->icon()), f.expected(QStringLiteral("character.bubble"), 1));
    }
};

QTEST_MAIN(tst_TrayIcon)
#include "tst_TrayIcon.moc"
