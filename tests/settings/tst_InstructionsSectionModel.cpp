/*
 * Runs the instructions model against a plain list, so that its rules on adding, deleting, capping
 * and counting can be checked without settings or widgets. The model reads the list through one
 * callback and hands back a whole new list through another, which replaces the old one and logs
 * it. Tests call the model, then compare the list, the log and the emitted signals. Each test that
 * needs a list builds its own section, so no state passes between them.
 */
#include "InstructionsSectionModel.h"
#include "LocalizedFormat.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A section over a list of its own, with a log of every write.
struct Section {
    // The list, the log and the flag stand before the model because members are initialised in
    // order: the callbacks given to the model capture this and must find them ready.
    QList<CustomInstruction> list;
    // Whole lists in the order they were written, which lets a test look at a first write that a
    // second one has already replaced.
    QList<QList<CustomInstruction>> writes;
    bool canAdd = true;
    InstructionsSectionModel model{
        {[this] { return list; },
         [this](const QList<CustomInstruction>& written) {
             // Stored before logging, so the model's next read returns what it has just written.
             // Without it, an edit made of two writes would start again from the old text.
             list = written;
             writes.append(written);
         }},
        [this] { return canAdd; },
        {QStringLiteral("En-tête"), QStringLiteral("Pied"), [] { return QStringLiteral("Plein"); },
         [](int n) { return LocalizedFormat::withInteger(QStringLiteral("Champ %lld"), n); },
         [](int n) { return LocalizedFormat::withInteger(QStringLiteral("Supprimer %lld"), n); }}};

    // Fills the list directly and not through the model, so the log starts empty. Each text gets a
    // fresh id, even when two texts are equal.
    explicit Section(const QStringList& texts = {}) {
        for (const QString& text : texts)
            list.append({QUuid::createUuid(), text});
    }
    QStringList texts() const {
        QStringList texts;
        for (const CustomInstruction& instruction : list)
            texts << instruction.text;
        return texts;
    }
};

// One character outside the basic plane, hence two UTF-16 units in a QString.
const QString emoji = QStringLiteral("\U0001F600");

} // namespace

class tst_InstructionsSectionModel : public QObject {
    Q_OBJECT

private slots:
    void add_appendsAnEmptyInstructionAndFocusesIt() {
        Section s({QStringLiteral("a")});
        QSignalSpy focus(&s.model, &InstructionsSectionModel::focusRequested);
        s.model.addInstruction();
        QCOMPARE(s.texts(), (QStringList{QStringLiteral("a"), QString()}));
        QCOMPARE(focus.size(), 1);
        QCOMPARE(focus.at(0).at(0).toUuid(), s.list.last().id);
        QVERIFY(s.model.limitMessage().isEmpty());

        // With the flag off, adding leaves the list at 2 rows, asks for no focus and sets the
        // limit message.
        s.canAdd = false;
        s.model.addInstruction();
        QCOMPARE(s.list.size(), 2);
        QCOMPARE(focus.size(), 1);
        QCOMPARE(s.model.limitMessage(), QStringLiteral("Plein"));
    }

    void delete_removesThatRowAndRenumbersTheOnesAfter() {
        Section s({QStringLiteral("same"), QStringLiteral("same"), QStringLiteral("third")});
        const QUuid third = s.list.at(2).id;
        QCOMPARE(s.model.position(third), 3);
        // The first two rows hold the same text, so only the id tells them apart. The third row
        // moves from position 3 to 2.
        s.model.deleteInstruction(s.list.at(1).id);
        QCOMPARE(s.texts(), (QStringList{QStringLiteral("same"), QStringLiteral("third")}));
        QCOMPARE(s.model.position(third), 2);
        QCOMPARE(s.model.fieldLabel(s.model.position(third)), QStringLiteral("Champ 2"));
        // An id that is not in the list gives position 1, not 0 or -1.
        QCOMPARE(s.model.position(QUuid::createUuid()), 1);
    }

    void edit_capsTheTextAt300UnitsOnWholeCharacters_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("keptLength");
        QTest::addColumn<int>("writes");
        QTest::newRow("300 units") << QString(300, QLatin1Char('a')) << 300 << 1;
        QTest::newRow("301 units") << QString(301, QLatin1Char('a')) << 300 << 2;
        QTest::newRow("400 pasted") << QString(400, QLatin1Char('a')) << 300 << 2;
        // 299 letters and a two-unit emoji make 301 units. A cut at 300 would leave half a
        // surrogate pair, so the whole emoji goes and 299 units stay.
        QTest::newRow("emoji on units 300 and 301")
            << QString(299, QLatin1Char('a')) + emoji << 299 << 2;
    }
    void edit_capsTheTextAt300UnitsOnWholeCharacters() {
        QFETCH(QString, typed);
        QFETCH(int, keptLength);
        QFETCH(int, writes);
        Section s({QStringLiteral("a"), QStringLiteral("b")});
        const QUuid id = s.list.at(1).id;
        s.model.editText(id, typed);
        QCOMPARE(s.model.text(id), typed.left(keptLength));
        // Text within the limit is written once. Longer text is written as typed and then again in
        // its capped form, which makes 2.
        QCOMPARE(s.writes.size(), writes);
        QCOMPARE(s.writes.first().at(1).text, typed);
        QCOMPARE(s.list.at(0).text, QStringLiteral("a"));
        QCOMPARE(s.list.at(1).id, id);
    }

    void edit_ofAnInstructionThatIsGone_isIgnored() {
        Section s({QStringLiteral("a")});
        s.model.editText(QUuid::createUuid(), QStringLiteral("b"));
        QVERIFY(s.writes.isEmpty());
        QVERIFY(s.model.text(QUuid::createUuid()).isEmpty());
    }

    void counter_showsFrom250Units_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("spoken");
        // The counter is empty up to 249 units and appears at 250, while 50 units are still free.
        QTest::newRow("249") << 249 << QString() << QString();
        QTest::newRow("250") << 250 << QStringLiteral("250/300")
                             << QStringLiteral("250 caractères sur 300");
        QTest::newRow("300") << 300 << QStringLiteral("300/300")
                             << QStringLiteral("300 caractères sur 300");
    }
    void counter_showsFrom250Units() {
        QFETCH(int, length);
        QFETCH(QString, text);
        QFETCH(QString, spoken);
        const QString instruction(length, QLatin1Char('a'));
        QCOMPARE(InstructionsSectionModel::counterText(instruction), text);
        QCOMPARE(InstructionsSectionModel::counterAccessibleName(instruction), spoken);
    }
};

QTEST_MAIN(tst_InstructionsSectionModel)
#include "tst_InstructionsSectionModel.moc"
