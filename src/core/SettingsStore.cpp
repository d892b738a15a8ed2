/*
 * Holds the user's settings in memory and mirrors them in UserDefaults. The constructor loads each
 * one, replacing unusable values with defaults and emitting no signals; afterwards each setter
 * updates its member, signals a real change and writes the value back. Modes must load before the
 * active mode, which is checked against them. Two rules hold from then on: m_modes is never empty,
 * so first() is valid, and an active ID that names no mode is replaced by the first mode's.
 */
#include "SettingsStore.h"

#include "LocalizedFormat.h"
#include "Logging.h"
#include "TextLimits.h"
#include "UserDefaults.h"

#include <QSet>

namespace {

// Upper case without braces; QUuid::fromString() reads this form back, as loadActiveMode() needs.
QString storedForm(const QUuid& id) {
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QStringList textsOf(const QList<CustomInstruction>& instructions) {
    QStringList texts;
    texts.reserve(instructions.size());
    for (const auto& instruction : instructions)
        texts.append(instruction.text);
    return texts;
}

} // namespace

SettingsStore::SettingsStore(UserDefaults& defaults, KnownLanguages knownLanguages,
                             std::function<bool(const KeyCombination&)> isShortcutAcceptable,
                             QObject* parent)
    : QObject(parent)
    , m_defaults(defaults) {
    loadSourceLanguage(knownLanguages);
    loadTargetLanguage(knownLanguages);
    loadCommonInstructions();
    loadModes();
    loadActiveMode();
    loadShortcut(isShortcutAcceptable);
    loadDockIcon();
}

// Loading

std::optional<QString> SettingsStore::validatedLanguageCode(const QString& code,
                                                            const KnownLanguages& known,
                                                            LanguageRole role) {
    if (code.isEmpty())
        return std::nullopt;
    for (const auto& language : known.languages) {
        const bool usable =
            role == LanguageRole::source ? language.usableAsSource : language.usableAsTarget;
        // Case is ignored but the list's spelling is returned, so a stored "EN-gb" becomes "en-GB"
        // in memory. A language that exists but is not usable in this role does not match.
        if (usable && language.code.compare(code, Qt::CaseInsensitive) == 0)
            return language.code;
    }
    // Only a non-empty list fetched from DeepL is grounds for refusing an unmatched code. With any
    // other list the code is kept as stored, since such a list may simply not include it.
    if (known.fetchedFromDeepL && !known.languages.isEmpty())
        return std::nullopt;
    return code;
}

void SettingsStore::discard(const QString& key) {
    qCWarning(lcSettings).noquote()
        << QStringLiteral("Réglage « %1 » invalide, valeur par défaut rétablie").arg(key);
    m_defaults.remove(key);
}

std::optional<QString> SettingsStore::readLanguageCode(const QString& key,
                                                       const KnownLanguages& known,
                                                       LanguageRole role) {
    const QVariant stored = m_defaults.value(key);
    // An absent key is not an error: it returns without the warning and removal that an invalid
    // value gets.
    if (!stored.isValid())
        return std::nullopt;
    std::optional<QString> accepted;
    if (stored.typeId() == QMetaType::QString)
        accepted = validatedLanguageCode(stored.toString(), known, role);
    if (!accepted)
        discard(key);
    return accepted;
}

void SettingsStore::loadSourceLanguage(const KnownLanguages& known) {
    // Without an accepted code the member keeps its initial value.
    if (auto code = readLanguageCode(sourceLanguageKey, known, LanguageRole::source))
        m_sourceLanguage = SourceLanguage::language(*code);
}

void SettingsStore::loadTargetLanguage(const KnownLanguages& known) {
    if (auto code = readLanguageCode(targetLanguageKey, known, LanguageRole::target))
        m_targetLanguageCode = *code;
}

// Absent gives nullopt, a wrong type is discarded (nullopt too), a string list is sanitised.
std::optional<QList<CustomInstruction>> SettingsStore::readInstructionList(const QString& key) {
    const QVariant stored = m_defaults.value(key);
    if (!stored.isValid())
        return std::nullopt;
    if (stored.typeId() != QMetaType::QStringList) {
        discard(key);
        return std::nullopt;
    }
    return CustomInstruction::sanitizedInstructions(stored.toStringList());
}

void SettingsStore::loadCommonInstructions() {
    m_commonInstructions =
        readInstructionList(commonInstructionsKey).value_or(QList<CustomInstruction>{});
}

void SettingsStore::loadModes() {
    const QVariant stored = m_defaults.value(modesKey);
    std::optional<QList<TranslationMode>> decoded;
    if (stored.isValid()) {
        if (stored.typeId() == QMetaType::QByteArray)
            decoded = TranslationMode::decodeList(stored.toByteArray());
        // An undecodable list, an empty one and a value of another type are all discarded, and
        // loading continues as if nothing had been stored.
        if (!decoded || decoded->isEmpty()) {
            discard(modesKey);
            decoded.reset();
        }
    }

    if (decoded) {
        QSet<QUuid> seen;
        bool repaired = false;
        for (auto& mode : *decoded) {
            // Lookups by ID stop at the first match, so a repeated ID would leave the later mode
            // unreachable. The first holder keeps its ID and later ones get new ones: A, B, A
            // becomes A, B and a fresh ID, and a stored active ID of A still names the first.
            if (seen.contains(mode.id)) {
                mode.id = QUuid::createUuid();
                repaired = true;
            }
            seen.insert(mode.id);
        }
        m_modes = std::move(*decoded);
        // Saved at once, otherwise the replaced IDs would differ at each launch.
        if (repaired)
            saveModes();
        // Once a mode list exists, the legacy instructions are no longer read.
        m_defaults.remove(legacyInstructionsKey);
        return;
    }

    // First launch, or the time before modes: the legacy list becomes the first mode's.
    auto legacy = readInstructionList(legacyInstructionsKey).value_or(QList<CustomInstruction>{});
    m_modes = {messageMode(std::move(legacy)), TranslationMode::interfaceDefault()};
    // The modes are written before the legacy key is removed, so the old instructions are not
    // dropped until their new home has been stored.
    saveModes();
    // The message mode becomes active; loadActiveMode() runs next and reads this value back.
    m_defaults.setValue(activeModeIDKey, storedForm(m_modes.first().id));
    m_defaults.remove(legacyInstructionsKey);
}

void SettingsStore::loadActiveMode() {
    const QVariant stored = m_defaults.value(activeModeIDKey);
    // A missing value, another type or malformed text all end as a null ID, which the test below
    // sends to the first mode.
    const QUuid id =
        stored.typeId() == QMetaType::QString ? QUuid::fromString(stored.toString()) : QUuid();
    if (!id.isNull() && namesAMode(id)) {
        m_activeModeID = id;
        return;
    }
    m_activeModeID = m_modes.first().id;
    m_defaults.setValue(activeModeIDKey, storedForm(m_activeModeID));
}

void SettingsStore::loadShortcut(
    const std::function<bool(const KeyCombination&)>& isShortcutAcceptable) {
    const QVariant stored = m_defaults.value(translateShortcutKey);
    if (stored.typeId() != QMetaType::QByteArray)
        return; // absent, or a value of another type, which stays in place
    const auto shortcut = KeyCombination::fromJson(stored.toByteArray());
    // An empty predicate refuses every stored shortcut; testing it first also avoids calling an
    // empty std::function, which would throw.
    if (shortcut && isShortcutAcceptable && isShortcutAcceptable(*shortcut))
        m_translateShortcut = *shortcut;
    else
        discard(translateShortcutKey);
}

void SettingsStore::loadDockIcon() {
    const QVariant stored = m_defaults.value(showsDockIconKey);
    // A value that is not a boolean counts as true and stays in place.
    m_showsDockIcon = stored.typeId() == QMetaType::Bool ? stored.toBool() : true;
}

// Assignments and write-back

void SettingsStore::setSourceLanguage(const SourceLanguage& source) {
    if (m_sourceLanguage != source) {
        m_sourceLanguage = source;
        emit sourceLanguageChanged();
    }
    // The automatic choice is represented by the absence of the key, which is also what loading
    // finds on a first launch.
    if (m_sourceLanguage.isAutomatic())
        m_defaults.remove(sourceLanguageKey);
    else
        m_defaults.setValue(sourceLanguageKey, m_sourceLanguage.code());
}

void SettingsStore::setTargetLanguageCode(const QString& code) {
    if (m_targetLanguageCode != code) {
        m_targetLanguageCode = code;
        emit targetLanguageCodeChanged();
    }
    // Written even when nothing changed, so choosing the default makes it explicit. The member is
    // written rather than the argument: if a slot has set another code during the signal, the
    // newer one is stored.
    m_defaults.setValue(targetLanguageKey, m_targetLanguageCode);
}

void SettingsStore::setModes(const QList<TranslationMode>& modes) {
    // An empty list is replaced by a single message mode, which keeps m_modes.first() valid
    // everywhere.
    if (modes.isEmpty()) {
        setModes({messageMode()});
        return;
    }
    if (m_modes != modes) {
        m_modes = modes;
        emit modesChanged();
    }
    saveModes();
    // Runs after modesChanged, so slots of that signal can still see an active ID whose mode is
    // gone. activeMode() covers the gap by returning the first mode, the same one chosen here.
    if (!namesAMode(m_activeModeID))
        setActiveModeID(m_modes.first().id);
}

void SettingsStore::setActiveModeID(const QUuid& id) {
    // An unknown ID selects the first mode instead of being refused, and the ID actually adopted
    // is what gets stored.
    const QUuid active = namesAMode(id) ? id : m_modes.first().id;
    if (m_activeModeID != active) {
        m_activeModeID = active;
        emit activeModeIDChanged();
    }
    m_defaults.setValue(activeModeIDKey, storedForm(m_activeModeID));
}

void SettingsStore::setCommonInstructions(const QList<CustomInstruction>& instructions) {
    if (m_commonInstructions != instructions) {
        m_commonInstructions = instructions;
        emit commonInstructionsChanged();
    }
    if (m_commonInstructions.isEmpty())
        m_defaults.remove(commonInstructionsKey);
    else
        m_defaults.setValue(commonInstructionsKey, textsOf(m_commonInstructions));
}

void SettingsStore::setTranslateShortcut(const KeyCombination& shortcut) {
    if (m_translateShortcut != shortcut) {
        m_translateShortcut = shortcut;
        emit translateShortcutChanged();
    }
    m_defaults.setValue(translateShortcutKey, m_translateShortcut.toJson());
}

void SettingsStore::setShowsDockIcon(bool shows) {
    if (m_showsDockIcon != shows) {
        m_showsDockIcon = shows;
        emit showsDockIconChanged();
    }
    // Showing the icon is the default, so only false is ever written.
    if (m_showsDockIcon)
        m_defaults.remove(showsDockIconKey);
    else
        m_defaults.setValue(showsDockIconKey, false);
}

void SettingsStore::saveModes() {
    // The encoder cannot fail on these values (strings and UUIDs only), so nothing is left to log.
    m_defaults.setValue(modesKey, TranslationMode::encodeList(m_modes));
}

// Questions and operations

TranslationOptions SettingsStore::translationOptions() const {
    // Common instructions come before those of the active mode, and the joined list is normalized
    // as a whole.
    return {m_sourceLanguage, m_targetLanguageCode,
            CustomInstruction::normalizedInstructionTexts(textsOf(m_commonInstructions) +
                                                          textsOf(activeMode().instructions))};
}

const TranslationMode& SettingsStore::activeMode() const {
    for (const auto& mode : m_modes)
        if (mode.id == m_activeModeID)
            return mode;
    return m_modes.first();
}

TranslationMode SettingsStore::addMode() {
    TranslationMode mode;
    // The number is the new count of modes: with two present, the added one is "Mode 3". It does
    // not become active, because setModes() keeps an active ID that still names a mode.
    mode.name = LocalizedFormat::withInteger(tr("Mode %lld"), m_modes.size() + 1);
    setModes(m_modes + QList<TranslationMode>{mode});
    return mode;
}

void SettingsStore::deleteMode(const QUuid& id) {
    // The last mode cannot be deleted. Otherwise, deleting the active one makes the first
    // remaining mode active through setModes(), and an unknown ID leaves the list unchanged.
    if (m_modes.size() < 2)
        return;
    auto remaining = m_modes;
    remaining.removeIf([&](const TranslationMode& mode) { return mode.id == id; });
    setModes(remaining);
}

int SettingsStore::modePosition(const QUuid& id) const {
    // Positions count from 1. An unknown ID also gives 1, in line with the fallback to the first
    // mode.
    for (qsizetype i = 0; i < m_modes.size(); ++i)
        if (m_modes.at(i).id == id)
            return int(i + 1);
    return 1;
}

// The limit applies to the common instructions and the mode's own together, since both go into one
// request; an unknown mode has no room.
bool SettingsStore::canAddInstruction(const QUuid& modeID) const {
    for (const auto& mode : m_modes)
        if (mode.id == modeID)
            return m_commonInstructions.size() + mode.instructions.size() <
                   TextLimits::maxReachableInstructions;
    return false;
}

bool SettingsStore::canAddCommonInstruction() const {
    // A common instruction counts in each mode, so the fullest mode decides: with 2 common
    // instructions and modes holding 3 and 5, the totals are 5 and 7, and both must be below the
    // limit.
    return std::all_of(m_modes.cbegin(), m_modes.cend(), [&](const TranslationMode& mode) {
        return m_commonInstructions.size() + mode.instructions.size() <
               TextLimits::maxReachableInstructions;
    });
}

bool SettingsStore::namesAMode(const QUuid& id) const {
    return std::any_of(m_modes.cbegin(), m_modes.cend(),
                       [&](const TranslationMode& mode) { return mode.id == id; });
}

TranslationMode SettingsStore::messageMode(QList<CustomInstruction> instructions) {
    TranslationMode mode;
    mode.name = tr("Message");
    mode.instructions = std::move(instructions);
    return mode;
}
