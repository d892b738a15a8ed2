/*
 * Tests the settings view model without widgets, over a model built on fakes. The tests change the
 * store or the choice of edited mode, then read the result through the view model and the section
 * models it makes, counting change signals where a view depends on them. Two notions are kept
 * apart throughout: the active mode, which is stored, and the edited mode, which is the window's
 * own choice and falls back to the active one. The limit of ten instructions counts a mode's own
 * and the common ones together.
 */
#include "InstructionsSectionModel.h"
#include "SettingsFixture.h"
#include "SettingsViewModel.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Three modes, A (active), B and C, with `counts` instructions each.
struct Window : SettingsFixture {
    // As a member of the derived struct this is destroyed before the fixture's members, so the
    // view model goes before the model it was given.
    std::unique_ptr<SettingsViewModel> view;

    // The counts need three entries, one for each mode. The modes and instructions are stored
    // before build(), so that the model starts from them, and the view model comes last because it
    // is given the built model.
    explicit Window(QList<int> counts = {0, 0, 0}, int common = 0, int active = 0) {
        storeModes({makeMode(QStringLiteral("A"), someInstructions(counts.at(0))),
                    makeMode(QStringLiteral("B"), someInstructions(counts.at(1))),
                    makeMode(QStringLiteral("C"), someInstructions(counts.at(2)))},
                   active);
        storeCommonInstructions(someInstructions(common));
        build();
        view = std::make_unique<SettingsViewModel>(*model);
    }
    // Looked up by position at each call, so after a deletion or a reorder the same index may give
    // another mode.
    QUuid id(int index) const { return modeAt(index).id; }
};

// Identifiers are dropped, so lists compare by their wording and order alone.
QStringList textsOf(const QList<CustomInstruction>& instructions) {
    QStringList texts;
    for (const CustomInstruction& instruction : instructions)
        texts << instruction.text;
    return texts;
}

} // namespace

class tst_SettingsViewModel : public QObject {
    Q_OBJECT

private slots:
    void editedMode_resolvesToTheActiveModeUnlessAnotherIsChosen_data() {
        QTest::addColumn<int>("chosen"); // -1: none, 3: an identifier that names no mode
        QTest::addColumn<int>("expected");
        QTest::newRow("none") << -1 << 1;
        QTest::newRow("another mode") << 2 << 2;
        QTest::newRow("the active mode") << 1 << 1;
        QTest::newRow("no such mode") << 3 << 1;
    }
    void editedMode_resolvesToTheActiveModeUnlessAnotherIsChosen() {
        QFETCH(int, chosen);
        QFETCH(int, expected);
        // The second mode is the active one, so falling back to the active mode cannot be mistaken
        // for falling back to the first.
        Window w({0, 0, 0}, 0, 1);
        // With -1 nothing is chosen at all; with 3 a fresh identifier is chosen that belongs to no
        // stored mode. Both have to resolve to the active mode.
        if (chosen >= 0)
            w.view->setEditedModeID(chosen < 3 ? w.id(chosen) : QUuid::createUuid());
        QCOMPARE(w.view->editedMode().id, w.id(expected));
        // The picker shows every mode in order and leaves the active one alone.
        QCOMPARE(w.settings().activeModeID(), w.id(1));
    }

    void editedMode_fallsBackWhenItsModeGoesAndResetsOnASettingsRequest() {
        Window w;
        QSignalSpy changes(w.view.get(), &SettingsViewModel::editedModeChanged);
        w.view->setEditedModeID(w.id(2));
        QCOMPARE(changes.size(), 1);

        w.settings().deleteMode(w.id(2));
        QCOMPARE(w.view->editedMode().id, w.id(0));
        // Nobody chose another mode here, yet what the window shows went from C to A, so the
        // deletion has to be signalled too.
        QCOMPARE(changes.size(), 2);
        // The identifier stays until it is replaced.
        QVERIFY(!w.view->editedModeID().isNull());

        // B is chosen first so that the request has something to reset: the choice is dropped and
        // A, the active mode, shows again.
        w.view->setEditedModeID(w.id(1));
        w.requestSettings();
        QVERIFY(w.view->editedModeID().isNull());
        QCOMPARE(w.view->editedMode().id, w.id(0));

        // The active mode changing under a window that shows it.
        w.settings().setActiveModeID(w.id(1));
        QCOMPARE(w.view->editedMode().id, w.id(1));
        // One signal for each change of the mode shown: to C, back to A when C is deleted, to B,
        // back to A on the request, and to B when it becomes active.
        QCOMPARE(changes.size(), 5);
    }

    void instructionsBinding_readsAndWritesOneModeOnly() {
        Window w({2, 1, 0});
        QCOMPARE(textsOf(w.view->instructions(w.id(0))), someInstructions(2));
        // An identifier without a mode reads as an empty list, and writing under it below changes
        // nothing rather than adding a mode.
        QVERIFY(w.view->instructions(QUuid::createUuid()).isEmpty());

        // The whole list is kept for the comparison, so a stray write to any of the three modes
        // would show.
        const QList<TranslationMode> before = w.settings().modes();
        w.view->setInstructions(QUuid::createUuid(), {{QUuid::createUuid(), QStringLiteral("x")}});
        QCOMPARE(w.settings().modes(), before);

        w.view->setInstructions(w.id(1), {{QUuid::createUuid(), QStringLiteral("y")}});
        QCOMPARE(textsOf(w.modeAt(1).instructions), QStringList{QStringLiteral("y")});
        QCOMPARE(textsOf(w.modeAt(0).instructions), someInstructions(2));
        // The stored bytes are decoded as well, to see that the write reached the defaults and
        // that replacing B's instructions did not lose its name.
        const QVariant stored = w.fakes.defaults->value(SettingsStore::modesKey);
        QCOMPARE(TranslationMode::decodeList(stored.toByteArray())->at(1).name,
                 QStringLiteral("B"));
    }

    // Ten instructions per mode, the common ones included.
    void limits_data() {
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<int>("common");
        QTest::addColumn<int>("edited");
        QTest::addColumn<bool>("commonCanAdd");
        QTest::addColumn<bool>("modeCanAdd");
        QTest::addColumn<QString>("commonLimit");
        const QString none = QString();
        // The fullest mode is A with 5 of its own and 4 common, 9 in all, so one more fits on
        // either side.
        QTest::newRow("room everywhere") << QList<int>{5, 2, 0} << 4 << 0 << true << true << none;
        // With 6 and 4, A stands at exactly 10, which already counts as full.
        QTest::newRow("the edited mode is full")
            << QList<int>{6, 2, 0} << 4 << 0 << false << false
            << QStringLiteral("Le mode « A » a déjà 10 instructions, communes comprises.");
        // B is edited and has room, 2 and 4 making 6, but a common instruction would also go to A,
        // which is at 10. Only the common section is closed.
        QTest::newRow("another mode is full")
            << QList<int>{6, 2, 0} << 4 << 1 << false << true
            << QStringLiteral("Le mode « A » a déjà 10 instructions, communes comprises.");
        // Both B with 10 and C with 12 are full; the message names the first in order, not the
        // fullest. The 12 also shows that a stored list beyond the limit just counts as full.
        QTest::newRow("the first full mode is named")
            << QList<int>{0, 10, 12} << 0 << 0 << false << true
            << QStringLiteral("Le mode « B » a déjà 10 instructions, communes comprises.");
    }
    void limits() {
        QFETCH(QList<int>, counts);
        QFETCH(int, common);
        QFETCH(int, edited);
        QFETCH(bool, commonCanAdd);
        QFETCH(bool, modeCanAdd);
        QFETCH(QString, commonLimit);
        Window w(counts, common);
        w.view->setEditedModeID(w.id(edited));
        const auto commonSection = w.view->makeCommonInstructionsSection();
        const auto modeSection = w.view->makeModeInstructionsSection();

        QCOMPARE(commonSection->canAdd(), commonCanAdd);
        QCOMPARE(commonSection->limitMessage(), commonLimit);
        QCOMPARE(modeSection->canAdd(), modeCanAdd);
        // The mode's own message needs no mode name, as it speaks of the mode on screen, and it is
        // empty as long as there is room.
        QCOMPARE(modeSection->limitMessage(),
                 modeCanAdd ? QString()
                            : QStringLiteral("10 instructions au maximum, instructions communes "
                                             "comprises."));
    }

    void sections_carryTheirTextsAndFollowTheStore() {
        Window w({1, 0, 0}, 1);
        // B gets a name made of spaces only, which counts as no name: the labels below use its
        // position instead, Mode 2.
        w.settings().setModes([&] {
            QList<TranslationMode> modes = w.settings().modes();
            modes[1].name = QStringLiteral("  ");
            return modes;
        }());
        // The mode is chosen before the sections are made, because a mode section stays with the
        // mode that was edited when it was made.
        w.view->setEditedModeID(w.id(1));
        const auto common = w.view->makeCommonInstructionsSection();
        const auto mode = w.view->makeModeInstructionsSection();

        QCOMPARE(common->header(), QStringLiteral("Instructions communes"));
        // The number given is the one shown, counted from 1, and no such row has to exist: there
        // is a single common instruction here.
        QCOMPARE(common->fieldLabel(2), QStringLiteral("Instruction commune 2"));
        QCOMPARE(common->deleteLabel(2), QStringLiteral("Supprimer l'instruction commune 2"));
        QCOMPARE(mode->header(), QStringLiteral("Instructions du mode"));
        QCOMPARE(mode->footer(),
                 QStringLiteral("Appliquées seulement dans ce mode, après les instructions "
                                "communes."));
        QCOMPARE(mode->fieldLabel(3), QStringLiteral("Instruction 3 du mode Mode 2"));
        QCOMPARE(mode->deleteLabel(1), QStringLiteral("Supprimer l'instruction 1 du mode Mode 2"));

        // A name with a placeholder in it is the user's text, left as typed.
        QSignalSpy modeChanged(mode.get(), &InstructionsSectionModel::changed);
        QSignalSpy commonChanged(common.get(), &InstructionsSectionModel::changed);
        QList<TranslationMode> modes = w.settings().modes();
        modes[1].name = QStringLiteral("Notes %lld");
        w.settings().setModes(modes);
        // The label is made anew from the store at each call, so the section made before the
        // renaming shows the new name.
        QCOMPARE(mode->fieldLabel(1), QStringLiteral("Instruction 1 du mode Notes %lld"));
        QCOMPARE(modeChanged.size(), 1);
        // The common section has to hear of changes to the modes, since its limit depends on how
        // full each of them is.
        QCOMPARE(commonChanged.size(), 1);
        w.settings().setCommonInstructions({});
        // It works the other way round as well: common instructions take up room in the mode, so
        // the mode section is told.
        QCOMPARE(modeChanged.size(), 2);

        // Writes go to the mode the section was made for.
        mode->addInstruction();
        // B had none and now has one, while A, the active mode, keeps the one it started with.
        QCOMPARE(w.modeAt(1).instructions.size(), 1);
        QCOMPARE(w.modeAt(0).instructions.size(), 1);
        common->addInstruction();
        // The common list was emptied above, so this one is the new instruction.
        QCOMPARE(w.settings().commonInstructions().size(), 1);
    }

    void modePicker_listsEveryModeByItsDisplayName() {
        Window w;
        QList<TranslationMode> modes = w.settings().modes();
        modes[2].name = QString();
        w.settings().setModes(modes);
        const auto choices = w.view->modeChoices();
        QCOMPARE(choices.size(), 3);
        QCOMPARE(choices.at(0).title, QStringLiteral("A"));
        // The title comes from the position, index 2 giving Mode 3, while the identifier below is
        // still the mode's own, so choosing it works as for a named one.
        QCOMPARE(choices.at(2).title, QStringLiteral("Mode 3"));
        QCOMPARE(choices.at(2).id, w.id(2));
    }
};

QTEST_MAIN(tst_SettingsViewModel)
#include "tst_SettingsViewModel.moc"
