/*
 * Checks the assistant's small widgets one by one, without a window or a model: their geometry,
 * their drawing, what they tell screen readers and how they follow the font. The widgets are not
 * shown, so a test that needs a real geometry first resizes its widget to its size hint. Expected
 * sizes come from OnboardingStyle, whose scale depends on the application font; that font is
 * shared by all the tests, so one that changes it has to put it back.
 */
#include "OnboardingButton.h"
#include "OnboardingHeading.h"
#include "OnboardingIconTile.h"
#include "OnboardingKeycaps.h"
#include "OnboardingPageIndicator.h"
#include "OnboardingStyle.h"
#include "OnboardingSymbol.h"
#include "PageIndicatorTint.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QTest>

namespace {

// The application font at `factor` times its size while this lives.
struct LargerText {
    // Read before the constructor's body changes the font, so it holds the one to put back.
    QFont original = QApplication::font();
    explicit LargerText(qreal factor) {
        QFont font = original;
        font.setPointSizeF(original.pointSizeF() * factor);
        QApplication::setFont(font);
    }
    // Runs on an early return too, so a failed check does not leave the larger font to the tests
    // that follow.
    ~LargerText() { QApplication::setFont(original); }
};

} // namespace

class tst_OnboardingBuildingBlocks : public QObject {
    Q_OBJECT

private slots:
    void keycaps_data() {
        QTest::addColumn<QStringList>("keys");

        QTest::newRow("modifier and letter") << QStringList{"Alt", "T"};
        QTest::newRow("every modifier and a named key")
            << QStringList{"Ctrl", "Alt", "Maj", "Super", "Espace"};
        QTest::newRow("two identical labels are two caps") << QStringList{"Alt", "Alt"};
        QTest::newRow("a lone key") << QStringList{"F5"};
        QTest::newRow("no key at all") << QStringList{};
    }
    void keycaps() {
        QFETCH(QStringList, keys);
        OnboardingKeycaps caps(keys, OnboardingStyle::TextStyle::title);
        caps.resize(caps.sizeHint());
        const QList<QRectF> rects = caps.capRects();
        QCOMPARE(rects.size(), keys.size());
        // Computed with the same scaling as the caps, so the test does not depend on the font size
        // of the machine.
        const qreal side = OnboardingStyle::scaled(64);
        for (qsizetype i = 0; i < rects.size(); ++i) {
            // One character makes a square; a longer label widens its cap, never its height.
            QCOMPARE(rects.at(i).height(), side);
            // "T" must be exactly as wide as it is high, while "Maj" may be wider but not
            // narrower.
            if (keys.at(i).size() == 1)
                QCOMPARE(rects.at(i).width(), side);
            else
                QVERIFY(rects.at(i).width() >= side);
            QVERIFY(QRectF(caps.rect()).contains(rects.at(i)));
            // The first cap has no neighbour on its left; from the second on, the gap is 10.
            if (i > 0)
                QCOMPARE(rects.at(i).left() - rects.at(i - 1).right(), 10.0);
        }
        // The highlight's thicker border lies inside the caps.
        caps.setHighlighted(true);
        QCOMPARE(caps.capRects(), rects);
        // Without keys there are no caps, so the loop above checked nothing and the empty widget
        // must take no width.
        if (keys.isEmpty())
            QCOMPARE(caps.sizeHint().width(), 0);
    }

    void pageIndicator_data() {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("tinted");
        QTest::addColumn<QString>("name");

        QTest::newRow("first") << 1 << 1 << "Étape 1 sur 4";
        QTest::newRow("last") << 4 << 4 << "Étape 4 sur 4";
        // No dot is numbered 0, so `tinted` at 0 expects every dot to be plain. The name still
        // gives the position as it was set, 0 or 5, without bringing it into range.
        QTest::newRow("before the first") << 0 << 0 << "Étape 0 sur 4";
        QTest::newRow("after the last") << 5 << 0 << "Étape 5 sur 4";
    }
    void pageIndicator() {
        QFETCH(int, current);
        QFETCH(int, tinted);
        QFETCH(QString, name);
        // Starts on a step that no row uses, so setCurrent() has a change to make in each of them.
        OnboardingPageIndicator indicator(2, 4);
        indicator.setCurrent(current, false);
        // isTinted() takes the height of the picture as the diameter of a dot, so the widget must
        // have its natural height. It looks for dot 3, for example, at 4.5 times that height from
        // the left.
        indicator.resize(indicator.sizeHint());
        for (int dot = 1; dot <= 4; ++dot)
            QCOMPARE(isTinted(indicator, dot), dot == tinted);
        QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(&indicator);
        QCOMPARE(interface->role(), QAccessible::StaticText);
        QCOMPARE(interface->text(QAccessible::Name), name);
    }

    // Decoration is left out of what screen readers present; titles are headings; buttons are
    // named by their titles.
    void accessibility() {
        OnboardingSymbol symbol(QStringLiteral("gearshape"), 16, OnboardingSymbol::Tint::accent);
        OnboardingIconTile tile(QStringLiteral("key.fill"));
        OnboardingKeycaps caps({"Alt", "T"}, OnboardingStyle::TextStyle::title);
        // The list names its type because the three pointers differ in theirs and only share the
        // base class.
        for (QWidget* decoration : std::initializer_list<QWidget*>{&symbol, &tile, &caps}) {
            QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(decoration);
            QVERIFY(interface->state().invisible);
            // With no children either, the labels drawn on the caps cannot be reached one by one.
            QCOMPARE(interface->childCount(), 0);
        }
        OnboardingHeading heading(QStringLiteral("Vernel est prêt"));
        QAccessibleInterface* title = QAccessible::queryAccessibleInterface(&heading);
        QCOMPARE(title->role(), QAccessible::Heading);
        QCOMPARE(title->text(QAccessible::Name), QStringLiteral("Vernel est prêt"));
        OnboardingButton button(QStringLiteral("Continuer"), OnboardingButton::Kind::prominent);
        QAccessibleInterface* pressable = QAccessible::queryAccessibleInterface(&button);
        QCOMPARE(pressable->role(), QAccessible::Button);
        QCOMPARE(pressable->text(QAccessible::Name), QStringLiteral("Continuer"));
    }

    // Tiles, caps and dots grow with the application's text; a tile keeps its proportions.
    void metrics_followTheApplicationFont() {
        OnboardingIconTile tile(QStringLiteral("key.fill"));
        OnboardingKeycaps caps({"T"}, OnboardingStyle::TextStyle::title);
        OnboardingPageIndicator dots(1, 4);
        // Taken before the font changes. The same widgets are asked again below, so a size hint
        // fixed at construction would fail.
        const QSize tileSize = tile.sizeHint();
        const QSize capsSize = caps.sizeHint();
        const QSize dotsSize = dots.sizeHint();
        QCOMPARE(tileSize, QSize(OnboardingStyle::scaled(44), OnboardingStyle::scaled(44)));

        LargerText larger(2);
        // Accepts a scale between 1.8 and 2.2.
        QVERIFY(qAbs(OnboardingStyle::scale() / 2 - 1) < 0.1);
        // Sizes may be rounded before and after doubling, hence the margin: a tile of 44 may
        // become anything from 84 to 92. The row of dots gets a wider margin, as it adds up
        // several dots and gaps.
        QVERIFY(qAbs(tile.sizeHint().width() - 2 * tileSize.width()) <= 4);
        QCOMPARE(tile.sizeHint().width(), tile.sizeHint().height());
        QVERIFY(qAbs(caps.sizeHint().width() - 2 * capsSize.width()) <= 4);
        QVERIFY(qAbs(dots.sizeHint().width() - 2 * dotsSize.width()) <= 8);
        // The application font is already doubled here, so the large title must have grown with it
        // to stay larger.
        QVERIFY(OnboardingStyle::font(OnboardingStyle::TextStyle::largeTitle).pointSizeF() >
                QApplication::font().pointSizeF());
    }
};

QTEST_MAIN(tst_OnboardingBuildingBlocks)
#include "tst_OnboardingBuildingBlocks.moc"
