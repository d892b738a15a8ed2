/*
 * Drives a real SettingsWindow over a model backed by fakes, with keys, clicks, wheel events and
 * accessibility actions, then checks both the widgets and the stored settings. Each test builds a
 * Window, which stores its modes, builds the model and creates the window, and most then call
 * show(). Window::settle() runs the pending deletions and layouts that follow a change. Changing
 * the edited mode replaces the mode's instruction section, so tests fetch that section and its
 * picker again afterwards. Where writes matter, the log of the fake defaults is cleared just
 * before the action under test.
 */
#include "DeleteRowButton.h"
#include "GrowingTextField.h"
#include "InstructionRow.h"
#include "InstructionsSection.h"
#include "LanguageCatalog.h"
#include "ModePicker.h"
#include "ModeRow.h"
#include "ModesSection.h"
#include "SettingsFixture.h"
#include "SettingsViewModel.h"
#include "SettingsWindow.h"
#include "TranslationSection.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <qpa/qwindowsysteminterface.h>

using ListResult = Result<QList<DeepLLanguage>, TranslationError>;

namespace {

// The window over a model whose modes are A (active, with `instructions`) and B.
struct Window : SettingsFixture {
    // Being a member of the derived struct, the window is destroyed before the fixture and the
    // model it refers to.
    std::unique_ptr<SettingsWindow> window;

    // Order matters: the modes and common instructions are stored before build(), and the window
    // comes last because it takes the model by reference.
    explicit Window(const QStringList& instructions = {}, const QStringList& common = {}) {
        storeModes({makeMode(QStringLiteral("A"), instructions), makeMode(QStringLiteral("B"))});
        storeCommonInstructions(common);
        build();
        window = std::make_unique<SettingsWindow>(*model, fakes.keyEvents);
    }
    void show() {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        settle();
    }
    // Lets deferred deletions, layouts and the tab order run.
    static void settle() {
        // processEvents() alone does not deliver deferred deletions posted outside an event loop,
        // so they are sent explicitly. One round can post further events, such as a layout after a
        // deletion, hence the repeats.
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    // Gives the section that is current at the time of the call. A reference kept across a change
    // of edited mode may point to a section already deleted.
    InstructionsSection& modeSection() const { return *window->modeInstructionsSection(); }
    InstructionsSection& commonSection() const { return *window->commonInstructionsSection(); }
    ModesSection& modes() const { return *window->modesSection(); }
};

QString accessibleName(QWidget* widget) {
    // A widget without an accessible interface gives an empty string, just like one without a
    // name, so both fail a check for a name.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// The text of the label a screen reader announces with `widget` (Qt on Linux names a combo box by
// its current item and gives its label as a relation).
QString labelOf(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    // Each relation is a pair of an interface and its relation flags; the first pair's interface
    // is the label. No relation gives an empty string.
    const auto labels = accessible->relations(QAccessible::Label);
    return labels.isEmpty() ? QString() : labels.first().first->text(QAccessible::Name);
}

QStringList headersOf(const QList<QWidget*>& sections) {
    QStringList headers;
    // Sections that are not a SettingsGroup have no header label and are left out of the list.
    for (QWidget* section : sections)
        if (auto* group = qobject_cast<SettingsGroup*>(section))
            headers << group->headerLabel()->text();
    return headers;
}

// What Tab visits from the first control until it comes back.
QList<QWidget*> tabChain(QWidget* window) {
    QList<QWidget*> chain;
    QWidget* first = nullptr;
    // Qt's focus chain is a ring through the window's widgets, focusable or not, so the walk
    // filters them and ends on returning to the first one kept.
    for (QWidget* w = window->nextInFocusChain(); w && w != first; w = w->nextInFocusChain()) {
        if (w == window)
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
            // Meeting a later widget twice also ends the walk, which keeps the result free of
            // duplicates.
            if (!first)
                first = w;
            else if (chain.contains(w))
                break;
            chain.append(w);
        }
    }
    return chain;
}

// Collects the same kind of widget as tabChain(), but from the object tree, so that the two can be
// checked against each other. Widgets with a focus proxy are left out because the proxy takes the
// focus for them.
QList<QWidget*> focusableWidgets(QWidget* window) {
    QList<QWidget*> widgets;
    for (QWidget* w : window->findChildren<QWidget*>())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() &&
            !w->focusProxy())
            widgets.append(w);
    return widgets;
}

// Mapping to the window gives one common scale for widgets that have different parents.
int topIn(QWidget* window, QWidget* widget) {
    return widget->mapTo(window, QPoint(0, 0)).y();
}

// The text goes in at the cursor and replaces a selection if there is one, so callers select first
// when they mean to overwrite.
void type(QWidget* field, const QString& text) {
    field->setFocus();
    QTest::keyClicks(field, text);
}

// One notch of the mouse wheel, up (1) or down (-1), with the pointer on the right half of
// `over`, as the window system delivers it.
void wheelNotch(QWidget* over, int direction) {
    QWidget* window = over->window();
    // For a picker 200 wide and 30 high this is the point (150, 15), translated into window
    // coordinates.
    const QPoint local = over->mapTo(window, QPoint(over->width() * 3 / 4, over->height() / 2));
    // The event enters through the window rather than being sent to `over`, so Qt itself picks the
    // widget under the pointer and passes on what that widget ignores. An angle of 120 is one
    // notch; the pixel delta stays empty.
    QWindowSystemInterface::handleWheelEvent(window->windowHandle(), local,
                                             window->mapToGlobal(local), QPoint(),
                                             QPoint(0, 120 * direction));
    // Delivers the queued event now, so its effect can be checked once this returns.
    QWindowSystemInterface::flushWindowSystemEvents();
}

// Pastes `text` with Ctrl+V, as the user does.
void pasteInto(QWidget* field, const QString& text) {
    QApplication::clipboard()->setText(text);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

} // namespace

class tst_SettingsWindow : public QObject {
    Q_OBJECT

private slots:
    void window_isOneFormOfFixedWidthInItsOrder() {
        Window w;
        SettingsWindow& window = *w.window;
        QCOMPARE(window.objectName(), QStringLiteral("com_apple_SwiftUI_Settings_window"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Réglages"));
        QCOMPARE(window.size(), QSize(500, 640));
        // Equal minimum and maximum widths fix the width, while the height may vary from 320 up.
        QCOMPARE(window.minimumWidth(), 500);
        QCOMPARE(window.maximumWidth(), 500);
        QCOMPARE(window.minimumHeight(), 320);
        QVERIFY(window.maximumHeight() > 2000);
        QCOMPARE(headersOf(window.sections()),
                 (QStringList{QStringLiteral("Traduction"), QStringLiteral("Modes"),
                              QStringLiteral("Instructions communes"),
                              QStringLiteral("Instructions du mode")}));

        // As short as it may be, the form scrolls rather than squeezing its rows.
        w.show();
        window.resize(500, 320);
        Window::settle();
        QCOMPARE(window.height(), 320);
        // A maximum above zero means the content is taller than the view.
        QVERIFY(window.scrollArea()->verticalScrollBar()->maximum() > 0);
    }

    void everyControl_isReachedByTabInOrderAndNamed() {
        Window w({QStringLiteral("Be brief")}, {QStringLiteral("No em dashes")});
        w.show();
        // Rows made after the window: Tab still walks them where they show.
        w.modes().addButton()->click();
        w.modeSection().addButton()->click();
        w.commonSection().addButton()->click();
        Window::settle();

        const QList<QWidget*> chain = tabChain(w.window.get());
        const QList<QWidget*> focusable = focusableWidgets(w.window.get());
        // The chain holds no widget twice, so equal sizes together with the containment check
        // below prove that both lists hold the same widgets.
        QCOMPARE(chain.size(), focusable.size());
        for (QWidget* widget : focusable)
            QVERIFY2(chain.contains(widget), qPrintable(widget->metaObject()->className()));
        // The 12 pixels allow for controls of one row whose tops differ. After a field at 210, a
        // button at 200 passes, since 200 >= 198; after one at 213 it fails, since 200 < 201.
        for (qsizetype i = 1; i < chain.size(); ++i)
            QVERIFY2(topIn(w.window.get(), chain.at(i)) >=
                         topIn(w.window.get(), chain.at(i - 1)) - 12,
                     qPrintable(accessibleName(chain.at(i))));
        for (QWidget* widget : chain) {
            // A combo box always has its current item to offer as a name, so only its label
            // relation shows that it is really named.
            const bool named = qobject_cast<QComboBox*>(widget) ? !labelOf(widget).isEmpty()
                                                                : !accessibleName(widget).isEmpty();
            QVERIFY2(named, qPrintable(widget->metaObject()->className()));
        }
    }

    void refillingThePickers_neverWritesTheSettings() {
        Window w;
        // Korean is not in the list delivered below, so the picker must keep an entry for a stored
        // code that the refreshed list lacks.
        w.settings().setSourceLanguage(SourceLanguage::language(QStringLiteral("ko")));
        w.show();
        // Cleared after the setup, so that the source language stored above does not count as a
        // write by the pickers.
        w.fakes.defaults->clearLog();
        TranslationSection& section = *w.window->translationSection();
        QComboBox* source = section.sourcePicker();
        QComboBox* target = section.targetPicker();

        w.fakes.languageLister->setOutcome(ListResult(
            QList<DeepLLanguage>{{QStringLiteral("de"), QStringLiteral("German"), true, true},
                                 {QStringLiteral("fr"), QStringLiteral("French"), true, true}}));
        auto refresh = w.model->languageCatalog().refresh();
        // The fake lister answers at once, so the pickers can be checked without waiting.
        QVERIFY(refresh.isReady());

        QCOMPARE(source->count(), 5); // automatic, divider, German, French, ko
        // Counting from zero, the divider takes index 1, German 2 and French 3, which puts the
        // stored ko at 4.
        QCOMPARE(source->currentIndex(), 4);
        QCOMPARE(target->count(), 3); // German, French, en-US
        QCOMPARE(target->currentData().toString(), QStringLiteral("en-US"));
        QCOMPARE(labelOf(source), QStringLiteral("Langue source"));
        QCOMPARE(labelOf(target), QStringLiteral("Langue cible"));
        // Refilling a combo box moves its current index several times; none of those moves may be
        // taken for a choice by the user.
        QVERIFY(w.fakes.defaults->writtenKeys().isEmpty());
        QVERIFY(w.fakes.defaults->removedKeys().isEmpty());
        QVERIFY(section.footerLabel()->isHidden());

        // The user's own choice does write.
        target->setFocus();
        // Up on the closed picker moves from en-US at index 2 to French at index 1. Exactly one
        // key must be written.
        QTest::keyClick(target, Qt::Key_Up);
        QCOMPARE(w.settings().targetLanguageCode(), target->currentData().toString());
        QCOMPARE(w.fakes.defaults->writtenKeys(), QStringList{SettingsStore::targetLanguageKey});
    }

    // Over AT-SPI an assistive technology chooses by toggling an item of the closed list.
    void pickers_takeTheItemAnAssistiveTechnologySelects_data() {
        // `row` counts from zero within the picker's list, and `chosen` tells whether toggling
        // that row is expected to change the setting.
        QTest::addColumn<QString>("picker");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("listOpen");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("source language") << "source" << 2 << false << true;
        // The divider holds a row of its own, but toggling it must neither move the selection nor
        // write anything.
        QTest::newRow("source divider") << "source" << 1 << false << false;
        QTest::newRow("target language") << "target" << 0 << false << true;
        QTest::newRow("edited mode") << "mode" << 1 << false << true;
        QTest::newRow("open list: the user browsing") << "target" << 0 << true << false;
    }

    void pickers_takeTheItemAnAssistiveTechnologySelects() {
        QFETCH(QString, picker);
        QFETCH(int, row);
        QFETCH(bool, listOpen);
        QFETCH(bool, chosen);
        Window w;
        w.show();
        w.fakes.defaults->clearLog();
        TranslationSection& section = *w.window->translationSection();
        QComboBox* box = picker == QLatin1String("source") ? section.sourcePicker()
                         : picker == QLatin1String("target")
                             ? section.targetPicker()
                             : w.modeSection().findChild<ModePicker*>();
        const int before = box->currentIndex();
        // Were the row already current, an unchanged index would look the same as a successful
        // choice.
        QVERIFY(before != row);
        if (listOpen)
            box->showPopup();

        // The combo box's first accessible child is its list, and the list's children are the
        // items, reachable even while the list is closed.
        QAccessibleInterface* item =
            QAccessible::queryAccessibleInterface(box)->child(0)->child(row);
        QVERIFY(item && item->actionInterface());
        item->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        Window::settle();

        // Choosing a mode replaces the section along with `box`, so this branch looks the picker
        // up again and returns before the checks below, which still use `box`. The active mode
        // must remain A.
        if (picker == QLatin1String("mode")) {
            QCOMPARE(w.window->viewModel().editedMode().id, w.modeAt(1).id);
            QCOMPARE(w.modeSection().findChild<ModePicker*>()->currentText(), QStringLiteral("B"));
            QCOMPARE(w.settings().activeModeID(), w.modeAt(0).id);
            return;
        }
        QCOMPARE(box->currentIndex(), chosen ? row : before);
        const QString key = picker == QLatin1String("source") ? SettingsStore::sourceLanguageKey
                                                              : SettingsStore::targetLanguageKey;
        // A refused toggle must leave the log empty; an accepted one writes its own key once and
        // nothing else.
        QCOMPARE(w.fakes.defaults->writtenKeys(), chosen ? QStringList{key} : QStringList{});
        if (chosen && picker == QLatin1String("source"))
            QCOMPARE(w.settings().sourceLanguage().code(), box->itemData(row).toString());
        if (chosen && picker == QLatin1String("target"))
            QCOMPARE(w.settings().targetLanguageCode(), box->itemData(row).toString());
        if (listOpen)
            box->hidePopup();
    }

    // The form is taller than its window: a notch that lands over a picker the user is not using
    // scrolls the form and chooses nothing.
    void wheelOverAnUnfocusedPicker_scrollsTheForm_data() {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<int>("direction");
        QTest::newRow("source language, up") << "source" << 1;
        QTest::newRow("target language missing from the list, up") << "target" << 1;
        QTest::newRow("target language, down") << "target" << -1;
        QTest::newRow("edited mode, down") << "mode" << -1;
    }

    void wheelOverAnUnfocusedPicker_scrollsTheForm() {
        QFETCH(QString, picker);
        QFETCH(int, direction);
        Window w;
        // Applied to each data row, and before clearLog(), so that the log starts empty. The code
        // must still be stored after the notch.
        w.settings().setTargetLanguageCode(QStringLiteral("xx-YY"));
        w.show();
        w.window->resize(SettingsWindow::formWidth, SettingsWindow::minimumFormHeight);
        Window::settle();
        TranslationSection& section = *w.window->translationSection();
        QComboBox* box = picker == QLatin1String("source") ? section.sourcePicker()
                         : picker == QLatin1String("target")
                             ? section.targetPicker()
                             : w.modeSection().findChild<ModePicker*>();
        // Puts the focus elsewhere, which is the case under test; the later check on hasFocus()
        // then shows that the notch did not hand it to the picker.
        w.modes().rows().first()->nameField()->setFocus();
        // The picker a little below the top of the view, with room to scroll either way.
        QScrollBar* scrolling = w.window->scrollArea()->verticalScrollBar();
        const int top = box->mapTo(w.window->scrollArea()->widget(), QPoint(0, 0)).y();
        // With the picker's top at 200 in the form, scrolling to 170 leaves it 30 pixels below the
        // top edge of the view, under the simulated pointer.
        const int start = top - 30;
        scrolling->setValue(start);
        Window::settle();
        // A scroll bar clamps values outside its range, so this confirms the position was really
        // reached and the pointer will hit the picker.
        QCOMPARE(scrolling->value(), start);
        const int index = box->currentIndex();
        const QUuid edited = w.window->viewModel().editedMode().id;
        // Another edited mode would take the picker away with its section.
        const QPointer<QComboBox> watched(box);
        w.fakes.defaults->clearLog();

        wheelNotch(box, direction);
        Window::settle();

        QVERIFY(w.fakes.defaults->writtenKeys().isEmpty());
        QVERIFY(w.fakes.defaults->removedKeys().isEmpty());
        QCOMPARE(w.settings().targetLanguageCode(), QStringLiteral("xx-YY"));
        QCOMPARE(w.window->viewModel().editedMode().id, edited);
        // The guarded pointer turns null if the picker was deleted, so it must be checked before
        // `box` is dereferenced below.
        QVERIFY(watched);
        QCOMPARE(box->currentIndex(), index);
        QVERIFY(!box->hasFocus());
        // An upward notch lowers the scroll value and a downward one raises it, so a form that
        // stayed still fails either way.
        QVERIFY2(direction > 0 ? scrolling->value() < start : scrolling->value() > start,
                 qPrintable(QString::number(scrolling->value())));
    }

    // What is stored, and sent to DeepL, is what was typed: no-break spaces stay, line breaks are
    // "\n".
    void instructionField_storesTheTextAsTyped_data() {
        QTest::addColumn<QString>("stored");
        // `input` is a small command: "type:" or "paste:" followed by the text, or the bare name
        // of a single key press.
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        const QChar nbsp(QChar::Nbsp);
        QTest::newRow("a stored no-break space survives a keystroke")
            << QStringLiteral("10") + nbsp + QStringLiteral("000") << QStringLiteral("type:!")
            << QStringLiteral("10") + nbsp + QStringLiteral("000!");
        QTest::newRow("a typed no-break space")
            << QStringLiteral("«") << QStringLiteral("nbsp") << QStringLiteral("«") + nbsp;
        QTest::newRow("Return") << QStringLiteral("a") << QStringLiteral("return")
                                << QStringLiteral("a\n");
        // Qt's text editors insert a line separator character for Shift+Return rather than a new
        // paragraph; the stored text must have "\n" in both cases.
        QTest::newRow("Shift+Return")
            << QStringLiteral("a") << QStringLiteral("shift+return") << QStringLiteral("a\n");
        QTest::newRow("pasted") << QStringLiteral(">")
                                << QStringLiteral("paste:«") + nbsp + QStringLiteral("Hi") + nbsp +
                                       QStringLiteral("»\n10") + nbsp + QStringLiteral("000")
                                << QStringLiteral(">«") + nbsp + QStringLiteral("Hi") + nbsp +
                                       QStringLiteral("»\n10") + nbsp + QStringLiteral("000");
    }

    void instructionField_storesTheTextAsTyped() {
        QFETCH(QString, stored);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const QString nbsp(QChar::Nbsp);
        Window w({stored});
        w.show();
        GrowingTextField* field = w.modeSection().rows().first()->field();
        field->setFocus();
        // Everything is entered after the stored text, which is why each expected value begins
        // with it.
        field->moveCursor(QTextCursor::End);
        // The prefix "type:" is five characters long and "paste:" six, so "type:!" types just "!".
        // Whatever matches no earlier branch is pasted.
        if (input.startsWith(QLatin1String("type:")))
            QTest::keyClicks(field, input.mid(5));
        else if (input == QLatin1String("nbsp"))
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_nobreakspace, nbsp, Qt::NoModifier);
        else if (input == QLatin1String("return"))
            QTest::keyClick(field, Qt::Key_Return);
        else if (input == QLatin1String("shift+return"))
            QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
        else
            pasteInto(field, input.mid(6));
        Window::settle();

        QCOMPARE(w.modeAt(0).instructions.first().text, expected);
        // Compared through text() because toPlainText() in Qt turns no-break spaces into ordinary
        // ones, which would hide the difference tested here.
        QCOMPARE(field->text(), expected);
    }

    void instructionRow_capsPastesAndCountsFrom250() {
        Window w({QStringLiteral("Be brief")});
        w.show();
        InstructionRow* row = w.modeSection().rows().first();
        // "Be brief" has 8 characters, far below the 250 from which the counter shows.
        QVERIFY(row->counter()->isHidden());
        QCOMPARE(accessibleName(row->field()), QStringLiteral("Instruction 1 du mode A"));
        QCOMPARE(accessibleName(row->deleteButton()),
                 QStringLiteral("Supprimer l'instruction 1 du mode A"));
        QCOMPARE(row->deleteButton()->toolTip(), QStringLiteral("Supprimer l'instruction"));

        // With the old text selected, the paste has all 300 places to fill rather than the 292
        // left beside "Be brief".
        row->field()->selectAll();
        // The 400 characters end in a y, so a result made only of x shows that the beginning is
        // kept and the excess cut from the end.
        QApplication::clipboard()->setText(QString(399, QLatin1Char('x')) + QLatin1Char('y'));
        row->field()->setFocus();
        row->field()->paste();
        Window::settle();
        QCOMPARE(row->field()->toPlainText(), QString(300, QLatin1Char('x')));
        QCOMPARE(w.modeAt(0).instructions.first().text, QString(300, QLatin1Char('x')));
        QVERIFY(row->counter()->isVisible());
        QCOMPARE(row->counter()->text(), QStringLiteral("300/300"));
        QCOMPARE(accessibleName(row->counter()), QStringLiteral("300 caractères sur 300"));

        // Typing on at the limit changes nothing.
        QTest::keyClicks(row->field(), QStringLiteral("zz"));
        QCOMPARE(w.modeAt(0).instructions.first().text, QString(300, QLatin1Char('x')));
        QTest::keyClick(row->field(), Qt::Key_Backspace);
        // One deletion takes effect at once, 300 to 299, so the limit does not lock the field.
        QCOMPARE(row->counter()->text(), QStringLiteral("299/300"));
    }

    void instructionField_growsToFourLinesThenScrolls() {
        Window w({QStringLiteral("one")});
        w.show();
        GrowingTextField* field = w.modeSection().rows().first()->field();
        const int oneLine = field->height();
        field->setPlainText(QStringLiteral("1\n2\n3"));
        // The height is read without running any events, so the field has to resize within
        // setPlainText() itself.
        QVERIFY(field->height() > oneLine);
        QVERIFY(!field->verticalScrollBar()->isVisible());
        field->setPlainText(QStringLiteral("1\n2\n3\n4"));
        const int fourLines = field->height();
        QCOMPARE(field->visibleLines(), 4);
        // Six lines against four visible ones leave two to scroll to, so the height must stay at
        // that of four lines and the bar must have a range.
        field->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6"));
        Window::settle();
        QCOMPARE(field->height(), fourLines);
        QVERIFY(field->verticalScrollBar()->isVisible());
        QCOMPARE(field->verticalScrollBar()->minimum(), 0);
        QVERIFY(field->verticalScrollBar()->maximum() > 0);
        field->setPlainText(QStringLiteral("one"));
        Window::settle();
        // Shrinking must return to exactly the first height, with no trace of the scroll bar.
        QCOMPARE(field->height(), oneLine);
        QVERIFY(!field->verticalScrollBar()->isVisible());
    }

    void instructions_addFocusesTheNewRowAndDeleteRenumbers() {
        Window w({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        w.show();
        InstructionsSection& section = w.modeSection();
        // Removing the middle row moves "three" from index 1 + 1 to index 1, and its accessible
        // name, which counts from one, becomes "Instruction 2".
        section.rows().at(1)->deleteButton()->click();
        Window::settle();
        QCOMPARE(section.rows().size(), 2);
        QCOMPARE(section.rows().at(1)->field()->toPlainText(), QStringLiteral("three"));
        QCOMPARE(accessibleName(section.rows().at(1)->field()),
                 QStringLiteral("Instruction 2 du mode A"));

        section.addButton()->click();
        Window::settle();
        InstructionRow* added = section.rows().last();
        QCOMPARE(section.rows().size(), 3);
        QVERIFY(added->field()->hasFocus());
        QCOMPARE(added->field()->placeholderText(),
                 QStringLiteral("Par exemple : Write numbers as digits"));
        QVERIFY(section.footerLabel()->text().startsWith(QStringLiteral("Appliquées seulement")));
    }

    void fullMode_disablesAddingAndSaysWhy() {
        // A's six instructions and the four common ones make ten, the limit, so neither list may
        // grow. B has none of its own and stands at four.
        Window w(someInstructions(6), someInstructions(4));
        w.show();
        QVERIFY(!w.modeSection().addButton()->isEnabled());
        QVERIFY(!w.commonSection().addButton()->isEnabled());
        // The two footers differ: the common section names the mode that is full, while the mode's
        // own section states the limit.
        QVERIFY(w.commonSection().footerLabel()->text().endsWith(
            QStringLiteral("\nLe mode « A » a déjà 10 instructions, communes comprises.")));
        QVERIFY(w.modeSection().footerLabel()->text().endsWith(
            QStringLiteral("\n10 instructions au maximum, instructions communes comprises.")));

        // B has room: its section allows adding; the common list stays full.
        w.window->modeInstructionsSection()->findChild<ModePicker*>()->setFocus();
        QTest::keyClick(w.modeSection().findChild<ModePicker*>(), Qt::Key_Down);
        Window::settle();
        QCOMPARE(w.window->viewModel().editedMode().id, w.modeAt(1).id);
        QVERIFY(w.modeSection().addButton()->isEnabled());
        // A common instruction counts for every mode, so one more would take A to eleven even
        // while B is being edited.
        QVERIFY(!w.commonSection().addButton()->isEnabled());
        // The picker keeps the keyboard through the change of section.
        QVERIFY(qobject_cast<ModePicker*>(QApplication::focusWidget()));
    }

    void modePicker_switchesTheEditedModeOnly() {
        Window w({QStringLiteral("a1")});
        w.show();
        QList<TranslationMode> modes = w.settings().modes();
        // B receives its instruction while the window is already open, so each mode has a distinct
        // text by which to recognise the section shown.
        modes[1].instructions = {{QUuid::createUuid(), QStringLiteral("b1")}};
        w.settings().setModes(modes);
        // Good only until the key press below, which replaces the section; after that the picker
        // is looked up again.
        ModePicker* picker = w.modeSection().findChild<ModePicker*>();
        QCOMPARE(picker->currentText(), QStringLiteral("A"));
        QCOMPARE(labelOf(picker), QStringLiteral("Mode"));

        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_Down);
        Window::settle();
        QCOMPARE(w.modeSection().rows().first()->field()->toPlainText(), QStringLiteral("b1"));
        QCOMPARE(accessibleName(w.modeSection().rows().first()->field()),
                 QStringLiteral("Instruction 1 du mode B"));
        // Editing B must not activate it: the stored active mode and the badge both stay with A.
        QCOMPARE(w.settings().activeModeID(), w.modeAt(0).id);
        QVERIFY(w.modes().rows().first()->activeBadge()->isVisible());

        // The application asks for the window: back to the active mode.
        w.requestSettings();
        Window::settle();
        QCOMPARE(w.modeSection().rows().first()->field()->toPlainText(), QStringLiteral("a1"));
        QCOMPARE(w.modeSection().findChild<ModePicker*>()->currentText(), QStringLiteral("A"));
    }

    void modes_addEditsTheNewModeAndRenameIsCapped() {
        Window w;
        w.show();
        w.modes().addButton()->click();
        Window::settle();
        QCOMPARE(w.modes().rows().size(), 3);
        ModeRow* added = w.modes().rows().last();
        QVERIFY(added->nameField()->hasFocus());
        // The window starts with two modes, so the added one is third and gets its default name
        // from that position.
        QCOMPARE(added->nameField()->text(), QStringLiteral("Mode 3"));
        QCOMPARE(w.modeSection().findChild<ModePicker*>()->currentText(), QStringLiteral("Mode 3"));
        QVERIFY(w.modeSection().rows().isEmpty());

        added->nameField()->selectAll();
        // The selected "Mode 3" is replaced, and of the 41 characters typed the last is refused,
        // in the field as well as in the settings.
        type(added->nameField(), QString(41, QLatin1Char('n')));
        QCOMPARE(w.modeAt(2).name, QString(40, QLatin1Char('n')));
        QCOMPARE(added->nameField()->text(), QString(40, QLatin1Char('n')));

        // A blank name: the prompt, and the numbered name everywhere it is shown.
        added->nameField()->clear();
        // A single space is not an empty name, yet it must be treated as blank, so the delete
        // button falls back on "Mode 3".
        QTest::keyClicks(added->nameField(), QStringLiteral(" "));
        QCOMPARE(added->nameField()->placeholderText(), QStringLiteral("Mode 3"));
        QCOMPARE(accessibleName(added->nameField()), QStringLiteral("Nom du mode 3"));
        QCOMPARE(accessibleName(added->deleteButton()), QStringLiteral("Supprimer le mode Mode 3"));
    }

    // A mode's name is one line: the picker draws it on one.
    void modeName_takesAPastedLineBreakAsASpace_data() {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("name");
        QTest::newRow("line feed") << QStringLiteral("Pro\nTech") << QStringLiteral("Pro Tech");
        // Each pair of carriage return and line feed becomes one space, not two, and the one at
        // the end is kept.
        QTest::newRow("carriage return and line feed")
            << QStringLiteral("Pro\r\nTech\r\n") << QStringLiteral("Pro Tech ");
        QTest::newRow("paragraph separator")
            << QStringLiteral("Pro") + QChar(QChar::ParagraphSeparator) + QStringLiteral("Tech")
            << QStringLiteral("Pro Tech");
    }

    void modeName_takesAPastedLineBreakAsASpace() {
        QFETCH(QString, pasted);
        QFETCH(QString, name);
        Window w;
        w.show();
        // The last row is mode B, index 1 in both the settings and the picker.
        QLineEdit* field = w.modes().rows().last()->nameField();
        field->selectAll();
        pasteInto(field, pasted);
        Window::settle();

        QCOMPARE(w.modeAt(1).name, name);
        QCOMPARE(field->text(), name);
        // The cursor belongs after the pasted text, at 8 for "Pro Tech" and at 9 when a trailing
        // space follows.
        QCOMPARE(field->cursorPosition(), name.size());
        ModePicker* picker = w.modeSection().findChild<ModePicker*>();
        // Only the picker drops the outer spaces; the field and the stored name keep them.
        QCOMPARE(picker->itemText(1), name.trimmed());
    }

    void modes_deleteAsksFirstAndShowsNamesAsTyped() {
        Window w({QStringLiteral("keep")});
        QList<TranslationMode> modes = w.settings().modes();
        // The name holds markup and an ampersand, so a label that interpreted either would show
        // something other than what was typed.
        modes[0].name = QStringLiteral("<b>Pro</b> & co");
        w.settings().setModes(modes);
        w.show();
        ModeRow* first = w.modes().rows().first();
        QCOMPARE(first->nameField()->text(), QStringLiteral("<b>Pro</b> & co"));
        QCOMPARE(w.modes().rows().last()->deleteButton()->toolTip(),
                 QStringLiteral("Supprimer le mode"));

        first->deleteButton()->click();
        // click() returns while the question is still open, so the box can be inspected and
        // answered from here.
        QMessageBox* box = w.modes().confirmation();
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Supprimer le mode « <b>Pro</b> & co » ?"));
        QCOMPARE(box->textFormat(), Qt::PlainText);
        // The singular form goes with the mode's one instruction, "keep".
        QCOMPARE(box->informativeText(), QStringLiteral("Son instruction sera supprimée."));
        // If the box has no standard Cancel button, its escape button stands for the refusal.
        box->button(QMessageBox::Cancel) ? box->button(QMessageBox::Cancel)->click()
                                         : box->escapeButton()->click();
        Window::settle();
        QCOMPARE(w.settings().modes().size(), 2);
        // The settled events let the closed box go, after which confirmation() must return null.
        QVERIFY(!w.modes().confirmation());

        // `first` is still valid because cancelling left the row in place; it is not used again
        // once the deletion is confirmed.
        first->deleteButton()->click();
        box = w.modes().confirmation();
        const auto buttons = box->buttons();
        // The button is found by its destructive role, so its text can be checked separately.
        const auto remove = std::find_if(buttons.begin(), buttons.end(), [box](QAbstractButton* b) {
            return box->buttonRole(b) == QMessageBox::DestructiveRole;
        });
        QVERIFY(remove != buttons.end());
        QCOMPARE((*remove)->text(), QStringLiteral("Supprimer"));
        (*remove)->click();
        Window::settle();
        QCOMPARE(w.settings().modes().size(), 1);
        QCOMPARE(w.modes().rows().size(), 1);
        // The last mode cannot go.
        DeleteRowButton* last = w.modes().rows().first()->deleteButton();
        // With one mode left the button is disabled, and its tooltip gives the reason in place of
        // the usual action.
        QVERIFY(!last->isEnabled());
        QCOMPARE(last->toolTip(), QStringLiteral("Il faut au moins un mode"));
        // Its instructions are those the section now shows.
        QVERIFY(w.modeSection().rows().isEmpty());
    }
};

// Widgets need a QApplication, which this macro creates before running the tests.
QTEST_MAIN(tst_SettingsWindow)
#include "tst_SettingsWindow.moc"
