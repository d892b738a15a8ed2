/*
 * Derives the rows of the modes section from the settings store and sends every edit back to it.
 * No copy of the list is kept: rows() builds it anew at each call, and the store's signals are
 * passed on as `changed` to say when to call it. The one state held here is the mode awaiting
 * confirmation, set by requestDelete() and cleared by confirmDeletion() or cancelDeletion().
 */
#include "ModesSectionModel.h"

#include "LocalizedFormat.h"
#include "SettingsStore.h"
#include "TextLimits.h"

ModesSectionModel::ModesSectionModel(SettingsStore& settings,
                                     std::function<void(const QUuid&)> editMode,
                                     std::function<QString()> shortcut, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_editMode(std::move(editMode))
    , m_shortcut(std::move(shortcut)) {
    connect(&settings, &SettingsStore::modesChanged, this, &ModesSectionModel::changed);
    connect(&settings, &SettingsStore::activeModeIDChanged, this, &ModesSectionModel::changed);
}

QList<ModesSectionModel::Row> ModesSectionModel::rows() const {
    const QList<TranslationMode>& modes = m_settings.modes();
    QList<Row> rows;
    for (const TranslationMode& mode : modes) {
        Row row;
        row.id = mode.id;
        row.name = mode.name;
        row.position = m_settings.modePosition(mode.id);
        row.displayName = mode.displayName(row.position);
        row.isActive = mode.id == m_settings.activeModeID();
        // The last mode cannot be deleted from its row, and the tool tip below then gives the
        // reason.
        row.canDelete = modes.size() > 1;
        row.prompt = LocalizedFormat::withInteger(tr("Mode %lld"), row.position);
        row.fieldLabel = LocalizedFormat::withInteger(tr("Nom du mode %lld"), row.position);
        row.deleteToolTip =
            row.canDelete ? tr("Supprimer le mode") : tr("Il faut au moins un mode");
        row.deleteLabel = LocalizedFormat::withString(tr("Supprimer le mode %@"), row.displayName);
        rows.append(row);
    }
    return rows;
}

QString ModesSectionModel::footer() const {
    // The caption is asked for at each call, so shortcutChanged() has only to announce that the
    // footer is out of date.
    return LocalizedFormat::withString(
        tr("Dès qu'il y a au moins deux modes, choisissez le mode actif dans le menu de Vernel, "
           "dans la zone de notification. %@ traduit avec le mode actif."),
        m_shortcut());
}

QString ModesSectionModel::name(const QUuid& id) const {
    for (const TranslationMode& mode : m_settings.modes())
        if (mode.id == id)
            return mode.name;
    return {};
}

void ModesSectionModel::editName(const QUuid& id, const QString& name) {
    // The full text is written first so that the cut is a change. With 40 letters stored and a
    // 41st typed at the end, the name goes to 41 and back to 40; writing only the cut name would
    // store what was already there, while the field shows 41.
    setName(id, name);
    const QString fitting = clamped(name, TextLimits::maxModeNameLength);
    if (fitting != name)
        setName(id, fitting);
}

void ModesSectionModel::setName(const QUuid& id, const QString& name) {
    // The store is changed by handing it a whole list, so the name is set in a copy.
    QList<TranslationMode> modes = m_settings.modes();
    const auto found = std::find_if(modes.begin(), modes.end(),
                                    [&id](const TranslationMode& mode) { return mode.id == id; });
    if (found == modes.end())
        return;
    found->name = name;
    m_settings.setModes(modes);
}

void ModesSectionModel::addMode() {
    const TranslationMode added = m_settings.addMode();
    // The new mode becomes the edited one before its name field is asked to take the focus.
    m_editMode(added.id);
    emit focusRequested(added.id);
}

void ModesSectionModel::requestDelete(const QUuid& id) {
    const QList<TranslationMode>& modes = m_settings.modes();
    const auto found = std::find_if(modes.begin(), modes.end(),
                                    [&id](const TranslationMode& mode) { return mode.id == id; });
    if (found == modes.end())
        return;
    // Instructions holding only white space do not count, so a mode with nothing else goes without
    // a question.
    if (nonBlankInstructionCount(*found) == 0) {
        m_settings.deleteMode(id);
        return;
    }
    // Kept as a copy: the dialog's name and count are those at the time of the request, whatever
    // happens to the store's list meanwhile. The copy must be in place before the signal, since
    // the dialog reads its texts from it.
    m_pendingDeletion = *found;
    emit confirmationRequested();
}

QString ModesSectionModel::confirmationTitle() const {
    if (!m_pendingDeletion)
        return {};
    // The position is looked up now, not at the request, for the display name to use.
    const int position = m_settings.modePosition(m_pendingDeletion->id);
    return LocalizedFormat::withString(tr("Supprimer le mode « %@ » ?"),
                                       m_pendingDeletion->displayName(position));
}

QString ModesSectionModel::confirmationMessage() const {
    if (!m_pendingDeletion)
        return {};
    // At least 1, since requestDelete() keeps no mode without text. One has its own sentence; 3
    // gives "Ses 3 instructions seront supprimées."
    const int count = nonBlankInstructionCount(*m_pendingDeletion);
    if (count == 1)
        return tr("Son instruction sera supprimée.");
    return LocalizedFormat::withInteger(tr("Ses %lld instructions seront supprimées."), count);
}

void ModesSectionModel::confirmDeletion() {
    // Pending is cleared before the store is touched, so code run by the store's signals finds
    // nothing pending, and a second call deletes nothing.
    const std::optional<TranslationMode> pending = std::exchange(m_pendingDeletion, std::nullopt);
    if (pending)
        m_settings.deleteMode(pending->id);
}

void ModesSectionModel::cancelDeletion() {
    m_pendingDeletion.reset();
}

void ModesSectionModel::shortcutChanged() {
    emit footerChanged();
}

int ModesSectionModel::nonBlankInstructionCount(const TranslationMode& mode) {
    // For the texts "Bref", "" and two spaces the count is 1.
    return int(std::count_if(mode.instructions.begin(), mode.instructions.end(),
                             [](const CustomInstruction& instruction) {
                                 return !instruction.text.trimmed().isEmpty();
                             }));
}
