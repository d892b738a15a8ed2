/*
 * Checks the list of translation modes in the settings window: its rows, renaming, deletion with
 * or without a question, adding, and the footer text. A fixture stores the modes first, then
 * builds the app model, the settings view model and from that the section model. Tests act on the
 * section and compare the settings, the keys written to the fake store and the signals. Deletion
 * takes two steps when instructions would be lost: a request is kept as pending until it is
 * confirmed or cancelled.
 */
#include "ModesSectionModel.h"
#include "SettingsFixture.h"
#include "SettingsViewModel.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The section is made by the view model, which works on the app model of the base. Members are
// destroyed in reverse order and before the base, so nothing here outlives what it depends on.
struct Modes : SettingsFixture {
    std::unique_ptr<SettingsViewModel> view;
    std::unique_ptr<ModesSectionModel> section;

    // The modes must be in the store before the build, so that the app model starts with them. The
    // active mode is given by index, the first one by default.
    explicit Modes(const QList<TranslationMode>& modes, int active = 0) {
        storeModes(modes, active);
        build();
        view = std::make_unique<SettingsViewModel>(*model);
        section = view->makeModesSection();
    }
    // Looks the mode up at the time of the call. After a deletion the same index can stand for
    // another mode, so a test that needs an id later keeps a copy.
    QUuid id(int index) const { return modeAt(index).id; }
};

QList<TranslationMode> twoModes() {
    return {makeMode(QStringLiteral("Message")), makeMode(QStringLiteral("Interface"))};
}

// 40 UTF-16 code units.
const QString forty = QString(40, QLatin1Char('a'));
// Takes two UTF-16 units, which lets a name end in the middle of a character at the limit.
const QString emoji = QStringLiteral("\U0001F600");

} // namespace

class tst_ModesSectionModel : public QObject {
    Q_OBJECT

private slots:
    void rows_showPositionNamesActivityAndWhetherTheyMayGo() {
        Modes one({makeMode(QStringLiteral("Seul"))});
        const auto single = one.section->rows();
        QCOMPARE(single.size(), 1);
        // The only mode may not be deleted, and its tooltip gives the reason in place of the
        // action.
        QVERIFY(!single.at(0).canDelete);
        QCOMPARE(single.at(0).deleteToolTip, QStringLiteral("Il faut au moins un mode"));

        // The second name holds nothing but white space and the third has spaces around it. Index
        // 2 makes the third mode active, which is position 3 in the rows.
        Modes m({makeMode(QStringLiteral("Message")), makeMode(QStringLiteral(" \n ")),
                 makeMode(QStringLiteral("  Interface  "))},
                2);
        const auto rows = m.section->rows();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(1).position, 2);
        // A blank name is replaced by the word and the position, here 2, and the delete label uses
        // that replacement too.
        QCOMPARE(rows.at(1).displayName, QStringLiteral("Mode 2"));
        QCOMPARE(rows.at(1).prompt, QStringLiteral("Mode 2"));
        QCOMPARE(rows.at(1).fieldLabel, QStringLiteral("Nom du mode 2"));
        QCOMPARE(rows.at(1).deleteLabel, QStringLiteral("Supprimer le mode Mode 2"));
        // The name for the edit field keeps its spaces, while the label below uses the trimmed
        // form. Trimming the field itself would remove a space while the user is still typing.
        QCOMPARE(rows.at(2).name, QStringLiteral("  Interface  "));
        QCOMPARE(rows.at(2).deleteLabel, QStringLiteral("Supprimer le mode Interface"));
        for (const auto& row : rows) {
            QVERIFY(row.canDelete);
            QCOMPARE(row.deleteToolTip, QStringLiteral("Supprimer le mode"));
            QCOMPARE(row.isActive, row.position == 3);
        }

        // The active mode deleted: the new active one (the first) is marked.
        m.settings().deleteMode(m.id(2));
        QVERIFY(m.section->rows().at(0).isActive);
    }

    void rename_capsTheNameOnWholeCharacters_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("writes");
        QTest::newRow("within the limit") << forty << forty << 1;
        QTest::newRow("41st unit") << forty + QLatin1Char('b') << forty << 2;
        // 39 letters and the emoji make 41 units. Cutting at 40 would split the emoji, so it is
        // dropped whole and 39 units are kept.
        QTest::newRow("emoji across the limit") << forty.left(39) + emoji << forty.left(39) << 2;
        QTest::newRow("pasted far beyond")
            << QString(100, QLatin1Char('x')) << QString(40, QLatin1Char('x')) << 2;
    }
    void rename_capsTheNameOnWholeCharacters() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(int, writes);
        Modes m(twoModes());
        // Clears the writes made while building, so that the count at the end covers the rename
        // alone.
        m.fakes.defaults->clearLog();
        m.section->editName(m.id(1), typed);
        QCOMPARE(m.modeAt(1).name, kept);
        QCOMPARE(m.section->name(m.id(1)), kept);
        QCOMPARE(m.modeAt(0).name, QStringLiteral("Message"));
        // The typed text reaches the store first, then the capped one.
        QCOMPARE(m.fakes.defaults->writtenKeys().count(SettingsStore::modesKey), writes);
    }

    void rename_ofAModeThatIsGone_doesNothing() {
        Modes m(twoModes());
        m.fakes.defaults->clearLog();
        m.section->editName(QUuid::createUuid(), QStringLiteral("x"));
        // An id that is not found stops the edit before the store is touched, so not even an
        // unchanged list is written.
        QVERIFY(m.fakes.defaults->writtenKeys().isEmpty());
        QVERIFY(m.section->name(QUuid::createUuid()).isEmpty());
    }

    void delete_asksOnlyWhileAnInstructionHoldsText_data() {
        QTest::addColumn<QStringList>("instructions");
        QTest::addColumn<QString>("message"); // empty: deleted at once
        QTest::newRow("no instructions") << QStringList{} << QString();
        // Empty strings, spaces, tabs and line breaks do not count as text, so nothing worth
        // asking about would be lost.
        QTest::newRow("only blank ones")
            << QStringList{QString(), QStringLiteral(" \n\t ")} << QString();
        // The two blank entries are left out of the count, which makes it 1 and selects the
        // singular sentence.
        QTest::newRow("one with text")
            << QStringList{QString(), QStringLiteral("Be brief"), QStringLiteral("  ")}
            << QStringLiteral("Son instruction sera supprimée.");
        QTest::newRow("three with text")
            << someInstructions(3) << QStringLiteral("Ses 3 instructions seront supprimées.");
    }
    void delete_asksOnlyWhileAnInstructionHoldsText() {
        QFETCH(QStringList, instructions);
        QFETCH(QString, message);
        // The second mode has no name, so the question has to use its replacement, Mode 2. Its
        // neighbour keeps it from being the last mode, which could not be deleted.
        Modes m({makeMode(QStringLiteral("Message")), makeMode(QString(), instructions)});
        QSignalSpy asked(m.section.get(), &ModesSectionModel::confirmationRequested);
        // Kept as a value, since the mode may be gone as soon as the request returns.
        const QUuid second = m.id(1);
        m.section->requestDelete(second);

        if (message.isEmpty()) {
            QCOMPARE(asked.size(), 0);
            QCOMPARE(m.settings().modes().size(), 1);
            return;
        }
        QCOMPARE(asked.size(), 1);
        // Asking alone deletes nothing: both modes are still there until the confirmation.
        QCOMPARE(m.settings().modes().size(), 2);
        QCOMPARE(m.section->confirmationTitle(), QStringLiteral("Supprimer le mode « Mode 2 » ?"));
        QCOMPARE(m.section->confirmationMessage(), message);
        m.section->confirmDeletion();
        QCOMPARE(m.settings().modes().size(), 1);
        // Confirming also clears the pending request, and with it the title, so a second
        // confirmation would find nothing to delete.
        QVERIFY(!m.section->pendingDeletion());
        QVERIFY(m.section->confirmationTitle().isEmpty());
    }

    void delete_cancelledOrOfTheLastMode_changesNothing() {
        Modes m(
            {makeMode(QStringLiteral("A"), {QStringLiteral("x")}), makeMode(QStringLiteral("B"))});
        m.section->requestDelete(m.id(0));
        QVERIFY(m.section->pendingDeletion());
        m.section->cancelDeletion();
        QVERIFY(!m.section->pendingDeletion());
        QCOMPARE(m.settings().modes().size(), 2);
        // A confirmation after it was cancelled has nothing to delete.
        m.section->confirmDeletion();
        QCOMPARE(m.settings().modes().size(), 2);

        // B has no instructions and goes at once, which leaves A as the last mode. A holds text,
        // but the request for it is refused before any question, so the confirmation that follows
        // finds nothing pending and writes nothing.
        m.section->requestDelete(m.id(1));
        m.fakes.defaults->clearLog();
        m.section->requestDelete(m.id(0));
        m.section->confirmDeletion();
        QCOMPARE(m.settings().modes().size(), 1);
        QVERIFY(m.fakes.defaults->writtenKeys().isEmpty());
    }

    void add_appendsTheNextNumberedModeAndEditsAndFocusesIt() {
        Modes m(twoModes());
        QSignalSpy focus(m.section.get(), &ModesSectionModel::focusRequested);
        m.section->addMode();
        QCOMPARE(m.settings().modes().size(), 3);
        const TranslationMode& added = m.modeAt(2);
        // With two modes present the new one is number 3, which gives its name.
        QCOMPARE(added.name, QStringLiteral("Mode 3"));
        // The new mode becomes the one being edited, but not the active one: translation goes on
        // with the first mode, as the last check of this test shows.
        QCOMPARE(m.view->editedModeID(), added.id);
        QCOMPARE(m.view->editedMode().id, added.id);
        QCOMPARE(focus.size(), 1);
        QCOMPARE(focus.at(0).at(0).toUuid(), added.id);
        QCOMPARE(m.settings().activeModeID(), m.id(0));
    }

    void footer_namesTheShortcutAndFollowsIt() {
        Modes m(twoModes());
        // The expected ending is built from the model's own shortcut text, so the check holds
        // whichever shortcut is the default.
        QVERIFY(m.section->footer().endsWith(
            QStringLiteral("dans la zone de notification. %1 traduit avec le mode actif.")
                .arg(m.model->shortcutDisplay())));
        QSignalSpy changed(m.section.get(), &ModesSectionModel::footerChanged);
        // Copied before the change, because the footer is built from the current shortcut and
        // would afterwards give the new text.
        const QString before = m.section->footer();
        m.settings().setTranslateShortcut({96, KeyCombination::Modifiers()});
        QCOMPARE(changed.size(), 1);
        QVERIFY(m.section->footer() != before);
        QVERIFY(m.section->footer().contains(m.model->shortcutDisplay()));
    }
};

QTEST_MAIN(tst_ModesSectionModel)
#include "tst_ModesSectionModel.moc"
