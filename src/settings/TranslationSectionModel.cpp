/*
 * Builds picker rows from two sources, the catalog's language lists and the stored settings, and
 * writes choices back to the settings. Rows are not cached: each query builds them again, so an
 * index is meaningful only against the current lists, and choicesChanged tells the view to read
 * them anew. The refresh has its own cycle, in which sectionShown creates a cancellation source
 * and sectionHidden cancels and drops it.
 */
#include "TranslationSectionModel.h"

#include "LanguageCatalog.h"
#include "SettingsStore.h"

TranslationSectionModel::TranslationSectionModel(SettingsStore& settings, LanguageCatalog& catalog,
                                                 QLocale locale, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_catalog(catalog)
    , m_locale(std::move(locale)) {
    // A changed setting can change the rows as well as the selection, because a stored code absent
    // from the catalog is added as a row; hence one signal for both.
    connect(&catalog, &LanguageCatalog::languagesChanged, this,
            &TranslationSectionModel::choicesChanged);
    connect(&settings, &SettingsStore::sourceLanguageChanged, this,
            &TranslationSectionModel::choicesChanged);
    connect(&settings, &SettingsStore::targetLanguageCodeChanged, this,
            &TranslationSectionModel::choicesChanged);
    connect(&catalog, &LanguageCatalog::refreshFailedChanged, this,
            &TranslationSectionModel::footerChanged);
}

TranslationSectionModel::~TranslationSectionModel() {
    // Covers destruction while the section is still shown; after an ordinary hide there is nothing
    // left to cancel.
    sectionHidden();
}

QList<DeepLLanguage> TranslationSectionModel::languages(const std::optional<QString>& including,
                                                        const QList<DeepLLanguage>& list,
                                                        bool asSource) {
    if (!including)
        return list;
    const bool listed = std::any_of(list.begin(), list.end(), [&](const DeepLLanguage& language) {
        return language.code == *including;
    });
    if (listed)
        return list;
    QList<DeepLLanguage> extended = list;
    // The code doubles as the name, as nothing else is known about the language. With DE and FR
    // listed and XX stored, the rows are DE, FR, XX.
    extended.append({*including, *including, asSource, !asSource});
    return extended;
}

QList<TranslationSectionModel::Choice> TranslationSectionModel::sourceChoices() const {
    const SourceLanguage& source = m_settings.sourceLanguage();
    // Automatic detection has no code to look for, so nothing is appended for it.
    const std::optional<QString> current =
        source.isAutomatic() ? std::nullopt : std::optional(source.code());
    // The empty code marks this row; chooseSource relies on it to tell automatic detection from a
    // language.
    QList<Choice> choices{{QString(), tr("Détection automatique")}};
    choices += choicesOf(languages(current, m_catalog.sourceLanguages(), true));
    return choices;
}

QList<TranslationSectionModel::Choice> TranslationSectionModel::targetChoices() const {
    return choicesOf(
        languages(m_settings.targetLanguageCode(), m_catalog.targetLanguages(), false));
}

QList<TranslationSectionModel::Choice>
TranslationSectionModel::choicesOf(const QList<DeepLLanguage>& languages) const {
    QList<Choice> choices;
    choices.reserve(languages.size());
    for (const DeepLLanguage& language : languages)
        choices.append({language.code, language.displayName(m_locale)});
    return choices;
}

int TranslationSectionModel::sourceIndex() const {
    const SourceLanguage& source = m_settings.sourceLanguage();
    if (source.isAutomatic())
        return 0;
    const QList<Choice> choices = sourceChoices();
    // Starts at 1 because row 0 is automatic detection. The stored language is among the rows, as
    // sourceChoices appends it when the catalog lacks it.
    for (qsizetype i = 1; i < choices.size(); ++i)
        if (choices.at(i).code == source.code())
            return int(i);
    return 0;
}

int TranslationSectionModel::targetIndex() const {
    const QList<Choice> choices = targetChoices();
    for (qsizetype i = 0; i < choices.size(); ++i)
        if (choices.at(i).code == m_settings.targetLanguageCode())
            return int(i);
    // targetChoices holds the stored code, so a match is expected; -1 would leave a combo box
    // without a selection.
    return -1;
}

// An index outside the current rows is ignored. Row 0 has an empty code and stores automatic
// detection; another row stores its own code.
void TranslationSectionModel::chooseSource(int index) {
    const QList<Choice> choices = sourceChoices();
    if (index < 0 || index >= choices.size())
        return;
    const QString& code = choices.at(index).code;
    const SourceLanguage chosen =
        code.isEmpty() ? SourceLanguage::automatic() : SourceLanguage::language(code);
    // Picking the current language again writes nothing, so it sets off no change signal.
    if (chosen != m_settings.sourceLanguage())
        m_settings.setSourceLanguage(chosen);
}

void TranslationSectionModel::chooseTarget(int index) {
    // A local copy, so the code stays valid while the setter's signal makes the view ask for new
    // rows.
    const QList<Choice> choices = targetChoices();
    if (index < 0 || index >= choices.size())
        return;
    if (choices.at(index).code != m_settings.targetLanguageCode())
        m_settings.setTargetLanguageCode(choices.at(index).code);
}

QString TranslationSectionModel::footer() const {
    if (!m_catalog.refreshFailed())
        return {};
    return tr("Impossible de mettre à jour la liste des langues. La dernière liste connue est "
              "utilisée.");
}

void TranslationSectionModel::sectionShown() {
    // A request is left running only if this section made it and the catalog is still busy. A
    // refresh started by someone else does not count, since m_refresh is then null and the section
    // asks with its own token.
    if (m_refresh && !m_refresh->isCancelled() && m_catalog.isRefreshing())
        return;
    m_refresh = std::make_unique<CancellationSource>();
    // Not kept: the catalog outlives the section and ignores a cancelled fetch.
    m_catalog.refreshIfStale(m_refresh->token());
}

// May be called repeatedly. Dropping the source matters as well as cancelling it: the next showing
// then makes a new one, whose token is not yet cancelled.
void TranslationSectionModel::sectionHidden() {
    if (m_refresh)
        m_refresh->cancel();
    m_refresh.reset();
}
