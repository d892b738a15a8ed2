/*
 * Checks the building blocks of the settings form inside the test's own process: how a group
 * names, colours, orders and releases its rows, and how the delete button presents itself. Names
 * and relations are asked of Qt's accessibility interfaces directly, so no bus or second process
 * is involved. Each test builds its own widgets and shares no state with the others.
 */
#include "DeleteRowButton.h"
#include "SettingsGroup.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>

class tst_SettingsGroup : public QObject {
    Q_OBJECT

private slots:
    void labelledRow_namesItsFieldForScreenReaders() {
        SettingsGroup group(QStringLiteral("Traduction"));
        auto* named = new QComboBox;
        // The name is set before the row is added, so addRow() meets a field that already has one
        // and must leave it alone.
        named->setAccessibleName(QStringLiteral("Nom donné"));
        auto* field = new QComboBox;
        auto* value = new QLabel(QStringLiteral("Clé enregistrée"));
        group.addRow(QStringLiteral("Langue cible"), field);
        group.addRow(QStringLiteral("Langue source"), named);
        group.addRow(QStringLiteral("État"), value);

        // This field had no name of its own, so the row's title becomes its name.
        QCOMPARE(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name),
                 QStringLiteral("Langue cible"));
        QCOMPARE(named->accessibleName(), QStringLiteral("Nom donné"));
        const auto labels = group.findChildren<QLabel*>();
        // Looks for the row's title from the field's side: a QLabel whose buddy is the field.
        const auto buddyOf = [&](QWidget* w) {
            return std::any_of(labels.begin(), labels.end(),
                               [w](QLabel* label) { return label->buddy() == w; });
        };
        QVERIFY(buddyOf(field));
        // A label field is a value: read as its own text, with the row's title as its label.
        QAccessibleInterface* valueRead = QAccessible::queryAccessibleInterface(value);
        QCOMPARE(valueRead->text(QAccessible::Name), QStringLiteral("Clé enregistrée"));
        // Each relation is a pair of the related interface and the kind of relation, hence the
        // first of the first below.
        const auto titles = valueRead->relations(QAccessible::Label);
        QCOMPARE(titles.size(), 1);
        QCOMPARE(titles.first().first->text(QAccessible::Name), QStringLiteral("État"));
        QCOMPARE(group.rowCount(), 3);
    }

    // The footer and the service message follow the same rules, so one body runs for both and the
    // flag picks the label and its setter.
    void notes_arePlainTextAndHiddenWhenEmpty_data() {
        QTest::addColumn<bool>("footer");
        QTest::newRow("footer") << true;
        QTest::newRow("service message") << false;
    }
    void notes_arePlainTextAndHiddenWhenEmpty() {
        QFETCH(bool, footer);
        SettingsGroup group(QStringLiteral("Clé"));
        // A child is visible only when its parents are shown, so without this the isVisible()
        // check below could not pass.
        group.show();
        QLabel* label = footer ? group.footerLabel() : group.messageLabel();
        const auto set = [&](const QString& text) {
            footer ? group.setFooter(text) : group.setMessage(text);
        };
        QVERIFY(label->isHidden());

        // The text looks like markup on purpose. A QLabel left to guess the format would take it
        // as rich text and drop the tags, where the user should see the service's words as they
        // came.
        const QString serviceText = QStringLiteral("<b>Refusé</b> & réessayez");
        set(serviceText);
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), serviceText);
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(label->font().pointSizeF() < group.font().pointSizeF());

        set(QString());
        QVERIFY(label->isHidden());
    }

    void colours_followLightAndDarkPalettes() {
        QPalette light;
        light.setColor(QPalette::Window, QColor(0xef, 0xef, 0xef));
        light.setColor(QPalette::WindowText, Qt::black);
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
        dark.setColor(QPalette::WindowText, Qt::white);

        SettingsGroup group(QStringLiteral("Clé"));
        // One group goes through both palettes, so the second turn also shows that colours already
        // set are worked out again when the palette changes.
        for (const QPalette& palette : {light, dark}) {
            group.setPalette(palette);
            const QColor background = palette.color(QPalette::Window);
            const QColor footer = group.footerLabel()->palette().color(QPalette::WindowText);
            const QColor message = group.messageLabel()->palette().color(QPalette::WindowText);
            QCOMPARE(message, SettingsGroup::errorColor(palette));
            // Dimmer than the text, still well apart from the background.
            QVERIFY(qAbs(footer.lightness() - background.lightness()) > 80);
            // Lightness runs from 0 to 255. On the light background (239, text 0) the footer has
            // to fall between 1 and 158; on the dark one (48, text 255) between 129 and 254.
            QVERIFY(qAbs(footer.lightness() - background.lightness()) <
                    qAbs(palette.color(QPalette::WindowText).lightness() - background.lightness()));
            // The error colour may come nearer to the background than the footer: below 179 on
            // light, above 108 on dark.
            QVERIFY(qAbs(message.lightness() - background.lightness()) > 60);
        }
    }

    void rows_moveAndLeave() {
        SettingsGroup group(QStringLiteral("Modes"));
        auto* first = new QWidget;
        auto* second = new QWidget;
        group.addRow(first);
        group.addRow(second);
        // Inserting a widget that is already a row moves it: first, second becomes second, first.
        // The count of 1 after the removal below shows that no copy stayed behind.
        group.insertRow(0, second);
        QCOMPARE(group.rowAt(0), second);
        QCOMPARE(group.rowAt(1), first);

        group.removeRow(second);
        QCOMPARE(group.rowCount(), 1);
        // A removed row has no parent any more, so it belongs to the caller, who deletes it.
        QCOMPARE(second->parentWidget(), nullptr);
        delete second;
    }

    void deleteButton_isNamedAndDrawn() {
        DeleteRowButton button(QStringLiteral("Supprimer le mode"),
                               QStringLiteral("Supprimer le mode Message"));
        QCOMPARE(button.toolTip(), QStringLiteral("Supprimer le mode"));
        // The tooltip can be the same on every row, but the accessible name has to say which mode
        // would go.
        QCOMPARE(QAccessible::queryAccessibleInterface(&button)->text(QAccessible::Name),
                 QStringLiteral("Supprimer le mode Message"));
        QVERIFY(!button.icon().isNull());
        // A button that could be reached only with the mouse would be lost to keyboard users; the
        // check is on the Tab bit, so a wider focus policy passes too.
        QVERIFY(button.focusPolicy() & Qt::TabFocus);
    }
};

QTEST_MAIN(tst_SettingsGroup)
#include "tst_SettingsGroup.moc"
