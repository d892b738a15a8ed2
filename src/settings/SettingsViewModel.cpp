/*
 * Resolves which mode the window edits and builds section models that read and write the settings
 * store through callbacks. The chosen id is kept apart from the mode it resolves to: a null or
 * vanished id falls back to the active mode, so a change in the store can change the edited mode
 * while the id stays. The section models keep no link to that choice; the one for a mode's
 * instructions is bound to the id resolved when it is made. The callers own the section models,
 * and the store must outlive them.
 */
#include "SettingsViewModel.h"

#include "AppModel.h"
#include "InstructionsSectionModel.h"
#include "LanguageCatalog.h"
#include "LocalizedFormat.h"
#include "ModesSectionModel.h"
#include "SettingsStore.h"
#include "TextLimits.h"
#include "TranslationSectionModel.h"

#include <QPointer>

namespace {

// The pointer leads into the store's list: use it at once and do not keep it across a change of
// the modes.
const TranslationMode* findMode(const SettingsStore& settings, const QUuid& id) {
    const QList<TranslationMode>& modes = settings.modes();
    const auto found = std::find_if(modes.begin(), modes.end(),
                                    [&id](const TranslationMode& mode) { return mode.id == id; });
    return found == modes.end() ? nullptr : &*found;
}

QList<CustomInstruction> modeInstructions(const SettingsStore& settings, const QUuid& modeID) {
    const TranslationMode* mode = findMode(settings, modeID);
    return mode ? mode->instructions : QList<CustomInstruction>{};
}

void setModeInstructions(SettingsStore& settings, const QUuid& modeID,
                         const QList<CustomInstruction>& instructions) {
    // Edits a copy of the whole list and hands it back through setModes(), the store's way in for
    // a change. When the id is gone the copy is dropped and nothing is written.
    QList<TranslationMode> modes = settings.modes();
    const auto found = std::find_if(modes.begin(), modes.end(),
                                    [&modeID](const TranslationMode& m) { return m.id == modeID; });
    if (found == modes.end())
        return;
    found->instructions = instructions;
    settings.setModes(modes);
}

// The display name of the mode with `modeID`, numbered by its position; empty when it is gone.
QString displayNameOf(const SettingsStore& settings, const QUuid& modeID) {
    const TranslationMode* mode = findMode(settings, modeID);
    return mode ? mode->displayName(settings.modePosition(modeID)) : QString();
}

// Both lists matter to both kinds of section, because the instruction limit counts common and mode
// instructions together. The section is the receiver, so the connections end when it is destroyed.
void followStore(SettingsStore& settings, InstructionsSectionModel& section) {
    QObject::connect(&settings, &SettingsStore::modesChanged, &section,
                     &InstructionsSectionModel::sourceChanged);
    QObject::connect(&settings, &SettingsStore::commonInstructionsChanged, &section,
                     &InstructionsSectionModel::sourceChanged);
}

} // namespace

// The resolved id is computed in the initializer list, which works because the model and the still
// null edited id are declared before it. Starting from the real value keeps the first check from
// reporting a change that did not happen.
SettingsViewModel::SettingsViewModel(AppModel& model, QObject* parent)
    : QObject(parent)
    , m_model(model)
    , m_resolvedModeID(editedMode().id) {
    // The application asks for the window: show the active mode's instructions again.
    connect(&model, &AppModel::settingsRequestChanged, this, [this] { setEditedModeID(QUuid()); });
    // Either signal can change what the id resolves to: its mode may be removed, or the active
    // mode it falls back to may be switched.
    connect(&settings(), &SettingsStore::modesChanged, this, &SettingsViewModel::checkEditedMode);
    connect(&settings(), &SettingsStore::activeModeIDChanged, this,
            &SettingsViewModel::checkEditedMode);
}

SettingsViewModel::~SettingsViewModel() = default;

SettingsStore& SettingsViewModel::settings() const {
    return m_model.settings();
}

// The two signals are separate. With a null id and A active, choosing A emits editedModeIDChanged,
// but editedModeChanged stays silent since the mode is still A.
void SettingsViewModel::setEditedModeID(const QUuid& id) {
    if (m_editedModeID == id)
        return;
    m_editedModeID = id;
    emit editedModeIDChanged();
    checkEditedMode();
}

// The reference belongs to the store, so copy what you need, such as the id, before changing the
// modes.
const TranslationMode& SettingsViewModel::editedMode() const {
    if (const TranslationMode* mode = findMode(settings(), m_editedModeID))
        return *mode;
    return settings().activeMode();
}

void SettingsViewModel::checkEditedMode() {
    const QUuid resolved = editedMode().id;
    if (resolved == m_resolvedModeID)
        return;
    // Stored before the signal, so a slot that leads back here compares with the new mode and does
    // not emit again.
    m_resolvedModeID = resolved;
    emit editedModeChanged();
}

QList<CustomInstruction> SettingsViewModel::instructions(const QUuid& modeID) const {
    return modeInstructions(settings(), modeID);
}

void SettingsViewModel::setInstructions(const QUuid& modeID,
                                        const QList<CustomInstruction>& instructions) {
    setModeInstructions(settings(), modeID, instructions);
}

QString SettingsViewModel::commonLimitMessage() const {
    const SettingsStore& store = settings();
    const qsizetype common = store.commonInstructions().size();
    QString name;
    for (const TranslationMode& mode : store.modes()) {
        // The common instructions count towards each mode: 3 common ones and 7 of the mode's own
        // are compared with the limit as 10. The first mode in list order that reaches it is
        // named.
        if (common + mode.instructions.size() >= TextLimits::maxReachableInstructions) {
            name = mode.displayName(store.modePosition(mode.id));
            break;
        }
    }
    // The number is filled in first and the name last, so a mode name that contains a placeholder
    // is not formatted in turn.
    return LocalizedFormat::withString(
        LocalizedFormat::withInteger(tr("Le mode « %@ » a déjà %lld instructions, communes "
                                        "comprises."),
                                     TextLimits::maxReachableInstructions),
        name);
}

QList<SettingsViewModel::ModeChoice> SettingsViewModel::modeChoices() const {
    QList<ModeChoice> choices;
    for (const TranslationMode& mode : settings().modes())
        choices.append({mode.id, mode.displayName(settings().modePosition(mode.id))});
    return choices;
}

std::unique_ptr<TranslationSectionModel> SettingsViewModel::makeTranslationSection() const {
    return std::make_unique<TranslationSectionModel>(settings(), m_model.languageCatalog());
}

std::unique_ptr<ModesSectionModel> SettingsViewModel::makeModesSection() {
    // The section may outlive this object; its callback then does nothing. The application model
    // is held as a plain pointer and has to outlive the section.
    QPointer<SettingsViewModel> self(this);
    AppModel* model = &m_model;
    auto section = std::make_unique<ModesSectionModel>(
        settings(),
        [self](const QUuid& id) {
            if (self)
                self->setEditedModeID(id);
        },
        [model] { return model->shortcutDisplay(); });
    // Passes the shortcut's changes on to the section, which reads the new text through the
    // callback above.
    connect(model, &AppModel::shortcutDisplayChanged, section.get(),
            &ModesSectionModel::shortcutChanged);
    return section;
}

std::unique_ptr<InstructionsSectionModel> SettingsViewModel::makeCommonInstructionsSection() const {
    SettingsStore* store = &settings();
    InstructionsSectionModel::Texts texts;
    texts.header = tr("Instructions communes");
    texts.footer =
        tr("Appliquées dans tous les modes. Écrivez une consigne par ligne, de préférence en "
           "anglais, en disant quoi faire plutôt que quoi éviter, par exemple « Never use em "
           "dashes. Use commas instead. » ou « Write numbers as digits ».");
    QPointer<const SettingsViewModel> self(this);
    // Evaluated at each call, so the message names the mode that is at the limit at that moment.
    texts.limitMessage = [self] { return self ? self->commonLimitMessage() : QString(); };
    texts.fieldLabel = [](int position) {
        return LocalizedFormat::withInteger(tr("Instruction commune %lld"), position);
    };
    texts.deleteLabel = [](int position) {
        return LocalizedFormat::withInteger(tr("Supprimer l'instruction commune %lld"), position);
    };
    // The section gets functions and not a list: a read goes to the store as it is now, and a
    // write replaces the store's whole common list.
    auto section = std::make_unique<InstructionsSectionModel>(
        InstructionsSectionModel::Binding{
            [store] { return store->commonInstructions(); },
            [store](const QList<CustomInstruction>& list) { store->setCommonInstructions(list); }},
        [store] { return store->canAddCommonInstruction(); }, std::move(texts));
    followStore(*store, *section);
    return section;
}

std::unique_ptr<InstructionsSectionModel> SettingsViewModel::makeModeInstructionsSection() const {
    SettingsStore* store = &settings();
    // The id is fixed here and captured by the callbacks below. Editing another mode does not
    // redirect this section; a new one has to be made. If the mode is deleted meanwhile, reads
    // give an empty list, writes are ignored and the labels lose their mode name.
    const QUuid modeID = editedMode().id;
    InstructionsSectionModel::Texts texts;
    texts.header = tr("Instructions du mode");
    texts.footer = tr("Appliquées seulement dans ce mode, après les instructions communes.");
    texts.limitMessage = [] {
        return LocalizedFormat::withInteger(
            tr("%lld instructions au maximum, instructions communes comprises."),
            TextLimits::maxReachableInstructions);
    };
    // Looks the name up at each call, so a renamed or moved mode shows its current name.
    texts.fieldLabel = [store, modeID](int position) {
        return LocalizedFormat::withString(
            LocalizedFormat::withInteger(tr("Instruction %lld du mode %@"), position),
            displayNameOf(*store, modeID));
    };
    texts.deleteLabel = [store, modeID](int position) {
        return LocalizedFormat::withString(
            LocalizedFormat::withInteger(tr("Supprimer l'instruction %lld du mode %@"), position),
            displayNameOf(*store, modeID));
    };
    auto section = std::make_unique<InstructionsSectionModel>(
        InstructionsSectionModel::Binding{
            [store, modeID] { return modeInstructions(*store, modeID); },
            [store, modeID](const QList<CustomInstruction>& list) {
                setModeInstructions(*store, modeID, list);
            }},
        [store, modeID] { return store->canAddInstruction(modeID); }, std::move(texts));
    followStore(*store, *section);
    return section;
}
