/*
 * Checks which key combinations ShortcutRejection::validate accepts, and with which rejection it
 * turns the others down. The verdict depends on the combination and on the list of reserved
 * shortcuts passed in, so the rows combine the fixed list from SymbolicHotKeys, a hand-built
 * system list and an empty list to tell the rules apart. The remaining tests pin the French
 * messages, the equality of rejections and the empty list the provider itself returns here.
 */
#include "ShortcutRejection.h"
#include "SymbolicHotKeys.h"

#include <QTest>

using Modifiers = KeyCombination::Modifiers;
using OptionalRejection = std::optional<ShortcutRejection>;
using Reserved = QList<ReservedShortcut>;

namespace {

// The rules depend on the key code as well as the modifiers: f5Key and f1Key are accepted with no
// modifier at all, while tKey is not.
constexpr quint32 tKey = 17;
constexpr quint32 tabKey = 48;
constexpr quint32 spaceKey = 49;
constexpr quint32 escapeKey = 53;
constexpr quint32 f5Key = 96;
constexpr quint32 f1Key = 122;

const Modifiers command = Modifiers::command;
const Modifiers option = Modifiers::option;
const Modifiers control = Modifiers::control;
const Modifiers shift = Modifiers::shift;

// A system list as a provider could give it: the desktop search and input-source switching, and
// one shortcut without a known name (the file search is off, so it is not listed).
Reserved systemList() {
    return {
        {{spaceKey, command}, QStringLiteral("recherche du bureau")},
        {{spaceKey, control}, QStringLiteral("source de saisie")},
        {{7, option | control}, std::nullopt},
    };
}

} // namespace

class tst_ShortcutRules : public QObject {
    Q_OBJECT

private slots:
    void validate_data() {
        QTest::addColumn<KeyCombination>("combination");
        QTest::addColumn<Reserved>("reserved");
        QTest::addColumn<OptionalRejection>("expected");

        const Reserved none;
        const Reserved fixedAndSystem = SymbolicHotKeys::fixedReservedShortcuts() + systemList();
        // These locals have the exact type of the expected column, because QTest checks that a
        // streamed value has its column's type and a bare ShortcutRejection is not an optional
        // one. The empty optional stands for an accepted combination.
        const OptionalRejection accepted;
        const OptionalRejection missing = ShortcutRejection::missingModifier();
        const OptionalRejection usedByApps = ShortcutRejection::usedByApps();
        const OptionalRejection reservedUnnamed = ShortcutRejection::reservedBySystem();
        // The names hold accented letters, as in "forcer à quitter", so the bytes are decoded as
        // UTF-8.
        auto reserved = [](const char* name) {
            return OptionalRejection(ShortcutRejection::reservedBySystem(QString::fromUtf8(name)));
        };

        QTest::newRow("option T") << KeyCombination{tKey, option} << fixedAndSystem << accepted;
        QTest::newRow("T alone") << KeyCombination{tKey, {}} << none << missing;
        // Shift does not count as a modifier here: shift T gets the same verdict as T alone.
        QTest::newRow("shift T") << KeyCombination{tKey, shift} << none << missing;
        QTest::newRow("F5 alone") << KeyCombination{f5Key, {}} << none << accepted;
        QTest::newRow("shift F5") << KeyCombination{f5Key, shift} << none << accepted;
        // Command with a letter belongs to the apps, but command with a function key does not,
        // with or without shift.
        QTest::newRow("command F5") << KeyCombination{f5Key, command} << none << accepted;
        QTest::newRow("command shift F5")
            << KeyCombination{f5Key, command | shift} << none << accepted;
        QTest::newRow("F1 alone") << KeyCombination{f1Key, {}} << none << accepted;
        QTest::newRow("command T") << KeyCombination{tKey, command} << none << usedByApps;
        QTest::newRow("command shift T")
            << KeyCombination{tKey, command | shift} << none << usedByApps;
        // Option or control next to command takes the combination out of the range kept for apps.
        // Shift does not, as the row above shows.
        QTest::newRow("command option T")
            << KeyCombination{tKey, command | option} << none << accepted;
        QTest::newRow("command control T")
            << KeyCombination{tKey, command | control} << none << accepted;
        QTest::newRow("command Tab, fixed list")
            << KeyCombination{tabKey, command} << fixedAndSystem << reserved("changement d'app");
        // The same keys as the row before, but with no list to match. The verdict falls from
        // reservedBySystem to usedByApps, which shows that the reserved list is consulted before
        // the rule about apps.
        QTest::newRow("command Tab, no list")
            << KeyCombination{tabKey, command} << none << usedByApps;
        QTest::newRow("command shift Tab") << KeyCombination{tabKey, command | shift}
                                           << fixedAndSystem << reserved("changement d'app");
        QTest::newRow("command option Escape") << KeyCombination{escapeKey, command | option}
                                               << fixedAndSystem << reserved("forcer à quitter");
        QTest::newRow("command control Q") << KeyCombination{12, command | control}
                                           << fixedAndSystem << reserved("verrouillage de l'écran");
        QTest::newRow("command Space enabled") << KeyCombination{spaceKey, command}
                                               << fixedAndSystem << reserved("recherche du bureau");
        // Only systemList() holds command Space. With the fixed list alone the combination is not
        // reserved, and the rule about apps decides.
        QTest::newRow("command Space without the system's list")
            << KeyCombination{spaceKey, command} << SymbolicHotKeys::fixedReservedShortcuts()
            << usedByApps;
        // The listed command Space does not cover command option Space: an extra option makes it a
        // different shortcut.
        QTest::newRow("command option Space not listed")
            << KeyCombination{spaceKey, command | option} << fixedAndSystem << accepted;
        QTest::newRow("control Space enabled")
            << KeyCombination{spaceKey, control} << fixedAndSystem << reserved("source de saisie");
        // A reserved entry whose name is std::nullopt still blocks the combination, and the
        // rejection then carries no name.
        QTest::newRow("enabled without a name")
            << KeyCombination{7, option | control} << fixedAndSystem << reservedUnnamed;
        // Both lists claim command Tab. The fixed entries come first in the joined list, and the
        // expected name is theirs, not "autre", so the order of the concatenation matters.
        QTest::newRow("fixed entry wins over a system entry")
            << KeyCombination{tabKey, command}
            << (SymbolicHotKeys::fixedReservedShortcuts() +
                Reserved{{{tabKey, command}, QStringLiteral("autre")}})
            << reserved("changement d'app");
        // Stored bits beyond the four members are never registered, so they are not judged:
        // Ctrl+T with an unknown bit is Ctrl+T.
        QTest::newRow("unknown bit on command T")
            << KeyCombination{tKey, Modifiers(1 | 16)} << none << usedByApps;
        // Bit 16 is outside the four members, so nothing is left once it is ignored and the key
        // counts as having no modifier.
        QTest::newRow("unknown bit on T alone")
            << KeyCombination{tKey, Modifiers(16)} << none << missing;
        QTest::newRow("unknown bit on command Tab")
            << KeyCombination{tabKey, Modifiers(1 | 32)} << fixedAndSystem
            << reserved("changement d'app");
        // 2 | 16 is judged as 2 alone, which is option, so the row ends like "option T" above.
        QTest::newRow("unknown bit on option T")
            << KeyCombination{tKey, Modifiers(2 | 16)} << none << accepted;
    }

    void validate() {
        QFETCH(KeyCombination, combination);
        QFETCH(Reserved, reserved);
        QFETCH(OptionalRejection, expected);
        const OptionalRejection rejection = ShortcutRejection::validate(combination, reserved);
        // This comparison must come first. QCOMPARE leaves the function on a mismatch, so below it
        // a set expected guarantees a set rejection, and the dereferences are valid.
        QCOMPARE(rejection.has_value(), expected.has_value());
        if (expected) {
            QCOMPARE(rejection->kind(), expected->kind());
            QCOMPARE(rejection->name(), expected->name());
        }
    }

    void messages_data() {
        QTest::addColumn<ShortcutRejection>("rejection");
        QTest::addColumn<QString>("message");
        QTest::newRow("reserved, named")
            << ShortcutRejection::reservedBySystem(QStringLiteral("recherche du bureau"))
            << QStringLiteral("Ce raccourci est réservé au système (recherche du bureau).");
        // Without a name the parentheses disappear as well, rather than staying empty.
        QTest::newRow("reserved, unnamed")
            << ShortcutRejection::reservedBySystem()
            << QStringLiteral("Ce raccourci est réservé au système.");
        // The text offers three keys and leaves out shift, in line with the rows above where shift
        // T is still missing a modifier.
        QTest::newRow("missing modifier")
            << ShortcutRejection::missingModifier()
            << QStringLiteral("Ajoutez au moins une touche Ctrl, Alt ou Super.");
        QTest::newRow("used by apps")
            << ShortcutRejection::usedByApps()
            << QStringLiteral("Ce raccourci est utilisé par les commandes des apps.");
        QTest::newRow("registration failed")
            << ShortcutRejection::registrationFailed()
            << QStringLiteral("Ce raccourci n'a pas pu être activé.");
    }

    void messages() {
        QFETCH(ShortcutRejection, rejection);
        QFETCH(QString, message);
        QCOMPARE(rejection.message(), message);
    }

    void equality() {
        QVERIFY(ShortcutRejection::reservedBySystem(QStringLiteral("recherche du bureau")) !=
                ShortcutRejection::reservedBySystem(QStringLiteral("capture d'écran")));
        // Having no name and having a null QString as name are different values, so the optional
        // must not be flattened into a plain string.
        QVERIFY(ShortcutRejection::reservedBySystem() !=
                ShortcutRejection::reservedBySystem(QString()));
        QVERIFY(ShortcutRejection::missingModifier() == ShortcutRejection::missingModifier());
        QVERIFY(ShortcutRejection::missingModifier() != ShortcutRejection::usedByApps());
    }

    void systemList_isEmptyHere() {
        // The provider contributes no entries where this test runs, which is why the validate rows
        // need the hand-written systemList() to cover the system's part.
        SymbolicHotKeys provider;
        QVERIFY(provider.reservedShortcuts().isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_ShortcutRules)
#include "tst_ShortcutRules.moc"
