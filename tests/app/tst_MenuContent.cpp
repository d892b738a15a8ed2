/*
 * Checks the tray menu's content against a real AppModel running on fake services. A test sets up
 * the fakes, builds the model and then the menu through the fixture, and reads the QMenu's actions
 * back as the user would see them. Changes then enter through the settings store, the fakes or the
 * menu itself, and the test looks the actions up again, since a change of modes rebuilds entries.
 * Settings, assistant and quit requests end in counters, so nothing is really opened or quit.
 */
#include "AppModel.h"
#include "FakeAppServices.h"
#include "FakeGate.h"
#include "MenuContent.h"
#include "SettingsStore.h"
#include "TranslateSelectionCoordinator.h"
#include "TranslationError.h"

#include <QMenu>
#include <QTest>

namespace {

// Sets the name alone. The id stays the one a new TranslationMode comes with, and the picker test
// tells its modes apart by it.
TranslationMode mode(const QString& name) {
    TranslationMode mode;
    mode.name = name;
    return mode;
}

// The menu over a started model whose fakes the test sets up first.
struct Fixture {
    // Members are destroyed in reverse order, so the menu content goes before the model it was
    // built on, and the model before the fakes.
    FakeAppServices fakes;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<MenuContent> content;
    int settingsOpened = 0;
    int onboardingOpened = 0;
    int quits = 0;
    std::vector<QCoro::Task<>> presses;

    // Call it once, after setting what the model reads as it starts: stored modes, the active id,
    // a refused shortcut. The translator's result and gate can still be set afterwards, as they
    // matter only at a press. The callbacks capture `this`, so the fixture must stay where it is.
    MenuContent& build() {
        model = std::make_unique<AppModel>(fakes.take());
        model->start();
        content = std::make_unique<MenuContent>(
            *model, MenuContent::Actions{[this] { ++settingsOpened; },
                                         [this] { ++onboardingOpened; }, [this] { ++quits; }});
        return *content;
    }
    QList<QAction*> actions() const { return content->menu().actions(); }
    // Takes being checkable as the mark of a mode: no other entry may become checkable without
    // breaking this.
    QList<QAction*> modeItems() const {
        QList<QAction*> items;
        for (QAction* action : actions())
            if (action->isCheckable())
                items << action;
        return items;
    }
    // Compares the raw text, mnemonic marks included, and gives null when nothing matches; callers
    // check before they dereference.
    QAction* item(const QString& text) const {
        for (QAction* action : actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    // The text as the menu draws it: mnemonics taken out, "&&" shown as "&".
    static QStringList shownTexts(const QList<QAction*>& actions) {
        QStringList texts;
        for (QAction* action : actions)
            texts << action->iconText();
        // With no icon text set, Qt derives it from the text by removing mnemonic marks: "Traduire
        // && relire" comes out as "Traduire & relire". The single character "…" is kept.
        return texts;
    }
    // Goes straight to the coordinator, so it works even where the shortcut was refused. The task
    // is kept because a closed gate leaves it unfinished when this returns.
    void press() { presses.push_back(model->coordinator().translateSelection()); }
};

} // namespace

class tst_MenuContent : public QObject {
    Q_OBJECT

private slots:
    void oneMode_showsASeparatorAndNoPicker() {
        Fixture f;
        f.fakes.defaults->setValue(SettingsStore::modesKey,
                                   TranslationMode::encodeList({mode(QStringLiteral("Seul"))}));
        f.build();
        QCOMPARE(f.model->settings().modes().size(), 1);
        const QList<QAction*> actions = f.actions();
        // Status line, separator, then the four fixed entries: 1 + 1 + 4.
        QCOMPARE(actions.size(), 6);
        QVERIFY(!actions.at(0)->isEnabled());
        QVERIFY(actions.at(1)->isSeparator());
        QVERIFY(f.modeItems().isEmpty());
        QCOMPARE(Fixture::shownTexts(actions.mid(2)),
                 (QStringList{QStringLiteral("Assistant de configuration…"),
                              QStringLiteral("Rechercher les mises à jour…"),
                              QStringLiteral("Réglages…"), QStringLiteral("Quitter Vernel")}));

        // A second mode added later brings the picker in.
        SettingsStore& settings = f.model->settings();
        // The first mode is passed back as stored, with its id, so it is still the checked one
        // once the picker appears.
        settings.setModes({settings.modes().first(), mode(QStringLiteral("Deux"))});
        QCOMPARE(Fixture::shownTexts(f.modeItems()),
                 (QStringList{QStringLiteral("Seul"), QStringLiteral("Deux")}));
        QVERIFY(f.modeItems().first()->isChecked());
    }

    void severalModes_listsThemInOrderAndChoosesOne() {
        Fixture f;
        // Both an empty name and one made of spaces count as blank. Positions start at 1 and count
        // the named modes too, so index 3 becomes "Mode 4".
        const QList<TranslationMode> modes{mode(QStringLiteral("Courriel")), mode(QString()),
                                           mode(QStringLiteral("Traduire & relire")),
                                           mode(QStringLiteral("  "))};
        f.fakes.defaults->setValue(SettingsStore::modesKey, TranslationMode::encodeList(modes));
        // The stored form of an id is upper case without braces, while QUuid writes lower case;
        // the same form is expected back after a choice.
        f.fakes.defaults->setValue(SettingsStore::activeModeIDKey,
                                   modes.at(2).id.toString(QUuid::WithoutBraces).toUpper());
        f.build();
        SettingsStore& settings = f.model->settings();
        QCOMPARE(settings.activeModeID(), modes.at(2).id);

        QList<QAction*> items = f.modeItems();
        // A blank name shows as its position; "&" is the user's text, not a mnemonic.
        QCOMPARE(Fixture::shownTexts(items),
                 (QStringList{QStringLiteral("Courriel"), QStringLiteral("Mode 2"),
                              QStringLiteral("Traduire & relire"), QStringLiteral("Mode 4")}));
        QList<bool> checked;
        for (QAction* item : items)
            checked << item->isChecked();
        QCOMPARE(checked, (QList<bool>{false, false, true, false}));
        // The picker sits between the status line and the assistant.
        const QList<QAction*> actions = f.actions();
        QCOMPARE(actions.indexOf(items.first()), 2);
        QCOMPARE(actions.indexOf(f.item(QStringLiteral("Assistant de configuration…"))),
                 actions.indexOf(items.last()) + 2);

        // Chosen through the menu itself, as the user does: the store is written and the menu
        // shows the new choice.
        QMenu& menu = f.content->menu();
        // popup() returns at once, where exec() would block the test until the menu closed.
        menu.popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        menu.setActiveAction(items.at(1));
        QTest::keyClick(&menu, Qt::Key_Return);
        QCOMPARE(settings.activeModeID(), modes.at(1).id);
        QCOMPARE(f.fakes.defaults->value(SettingsStore::activeModeIDKey).toString(),
                 modes.at(1).id.toString(QUuid::WithoutBraces).toUpper());
        // Fetched again, because the choice may have replaced the actions held so far.
        items = f.modeItems();
        checked.clear();
        for (QAction* item : items)
            checked << item->isChecked();
        QCOMPARE(checked, (QList<bool>{false, true, false, false}));

        items.first()->trigger();
        QCOMPARE(settings.activeModeID(), modes.at(0).id);
        QVERIFY(f.modeItems().first()->isChecked());
    }

    void statusLine_data() {
        QTest::addColumn<bool>("hotKeyError");
        QTest::addColumn<QString>("activity");
        QTest::addColumn<QString>("status");

        const QString shortcutFailure = QStringLiteral("Le raccourci Alt+T n'a pas pu être activé");
        // Taken from the error itself: the test is that the menu passes the description on,
        // whatever its wording.
        const QString quota = TranslationError(TranslationError::Kind::quotaExceeded).description();
        QTest::newRow("idle") << false << QStringLiteral("idle") << QStringLiteral("Prêt");
        QTest::newRow("translating")
            << false << QStringLiteral("translating") << QStringLiteral("Traduction…");
        QTest::newRow("failed") << false << QStringLiteral("failed") << quota;
        QTest::newRow("hot-key error, idle") << true << QStringLiteral("idle") << shortcutFailure;
        QTest::newRow("hot-key error outranks a translation")
            << true << QStringLiteral("translating") << shortcutFailure;
        QTest::newRow("hot-key error outranks a failure")
            << true << QStringLiteral("failed") << shortcutFailure;
    }

    void statusLine() {
        QFETCH(bool, hotKeyError);
        QFETCH(QString, activity);
        QFETCH(QString, status);

        Fixture f;
        // Refused before build(), since the model registers the shortcut as it starts.
        if (hotKeyError)
            f.fakes.hotKeyCenter->refuse(KeyCombination::defaultShortcut(),
                                         HotKeyError::alreadyTaken());
        FakeGate gate;
        f.build();
        if (activity == QLatin1String("translating")) {
            // Closed before the press, so that the translation is held midway and the status stays
            // put while it is read.
            gate.close();
            f.fakes.translator->gate = &gate;
            f.press();
        } else if (activity == QLatin1String("failed")) {
            f.fakes.translator->result =
                fail(TranslationError(TranslationError::Kind::quotaExceeded));
            f.press();
        }

        QCOMPARE(f.content->statusText(), status);
        QAction* line = f.actions().first();
        QCOMPARE(line->iconText(), status);
        QVERIFY(!line->isEnabled());
        // Lets a held translation finish while the fixture it runs on still exists.
        gate.open();
    }

    // The line follows the activity and the shortcut's registration as they change.
    void statusLine_followsChanges() {
        Fixture f;
        f.build();
        QCOMPARE(f.actions().first()->iconText(), QStringLiteral("Prêt"));
        f.fakes.translator->result = fail(TranslationError(TranslationError::Kind::timedOut));
        f.press();
        QCOMPARE(f.actions().first()->iconText(),
                 TranslationError(TranslationError::Kind::timedOut).description());
        // A success after the failure must clear the error, not leave it standing.
        f.fakes.translator->result = Translation{QStringLiteral("t"), QStringLiteral("EN")};
        f.press();
        QCOMPARE(f.actions().first()->iconText(), QStringLiteral("Prêt"));

        // Here the shortcut is lost after a successful start, unlike the refusal at registration
        // in the rows above.
        f.fakes.hotKeyCenter->takeAway(HotKeyError::alreadyTaken());
        QCOMPARE(f.actions().first()->iconText(),
                 QStringLiteral("Le raccourci Alt+T n'a pas pu être activé"));
        // The message names the shortcut by the character its key now gives, so a new layout turns
        // Alt+T into Alt+E while the error stays. The character is set first, then the change is
        // announced.
        f.fakes.keyboardLayout->setCharacter(17, QStringLiteral("e"));
        f.fakes.changeKeyboardLayout();
        QCOMPARE(f.actions().first()->iconText(),
                 QStringLiteral("Le raccourci Alt+E n'a pas pu être activé"));
    }

    void items_haveTheirShortcutsAndActions() {
        Fixture f;
        f.build();
        QAction* settings = f.item(QStringLiteral("Réglages…"));
        QAction* quit = f.item(QStringLiteral("Quitter Vernel"));
        QAction* assistant = f.item(QStringLiteral("Assistant de configuration…"));
        QVERIFY(settings && quit && assistant);
        QCOMPARE(settings->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
        QCOMPARE(quit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

        settings->trigger();
        assistant->trigger();
        QCOMPARE(f.settingsOpened, 1);
        QCOMPARE(f.onboardingOpened, 1);
        // Checked before quit is triggered, to show that the other two entries do not reach it.
        QCOMPARE(f.quits, 0);
        quit->trigger();
        QCOMPARE(f.quits, 1);
    }

    // The keys the menu shows work in a window that carries the menu's actions, after the menu
    // was rebuilt too, and in the open menu itself, which they close.
    void shortcuts_workInVernelsWindowsAndTheOpenMenu_data() {
        QTest::addColumn<bool>("inTheMenu");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("settingsOpened");
        QTest::addColumn<int>("quits");
        QTest::newRow("Ctrl+, in a window") << false << int(Qt::Key_Comma) << 1 << 0;
        QTest::newRow("Ctrl+Q in a window") << false << int(Qt::Key_Q) << 0 << 1;
        QTest::newRow("Ctrl+, in the open menu") << true << int(Qt::Key_Comma) << 1 << 0;
        QTest::newRow("Ctrl+Q in the open menu") << true << int(Qt::Key_Q) << 0 << 1;
    }

    void shortcuts_workInVernelsWindowsAndTheOpenMenu() {
        QFETCH(bool, inTheMenu);
        QFETCH(int, key);
        QFETCH(int, settingsOpened);
        QFETCH(int, quits);
        Fixture f;
        f.build();
        QWidget window;
        // Added before the modes change below, so the window keeps the action pointers from before
        // the rebuild. The key press works only if those same objects survive it.
        window.addActions(f.content->windowActions());
        window.show();
        window.activateWindow();
        // Qt matches window shortcuts only in the active window, so a key sent earlier could be
        // lost.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        SettingsStore& settings = f.model->settings();
        settings.setModes({settings.modes().first(), mode(QStringLiteral("Deux"))});
        QCOMPARE(f.content->windowActions(),
                 (QList<QAction*>{f.item(QStringLiteral("Réglages…")),
                                  f.item(QStringLiteral("Quitter Vernel"))}));

        QMenu& menu = f.content->menu();
        QWidget* target = &window;
        if (inTheMenu) {
            menu.popup(QPoint(0, 0));
            QVERIFY(QTest::qWaitForWindowExposed(&menu));
            target = &menu;
        }
        QTest::keyClick(target, Qt::Key(key), Qt::ControlModifier);

        // Both counters are compared in every row, so a key that also set off the other action
        // would fail.
        QCOMPARE(f.settingsOpened, settingsOpened);
        QCOMPARE(f.quits, quits);
        QVERIFY(!menu.isVisible());
    }
};

// QMenu and QWidget need a QApplication, which a guiless main would not create.
QTEST_MAIN(tst_MenuContent)
#include "tst_MenuContent.moc"
