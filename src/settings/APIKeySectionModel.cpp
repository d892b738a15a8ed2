/*
 * Joins the key workflow and the draft entry into one set of signals, and looks after the usage
 * figures of the stored key. Every load is started and stopped through stopUsageLoad(), which
 * cancels the token and advances a revision. loadUsage() checks both after its wait, so an
 * overtaken answer is dropped. What remains reaches the view through setUsage().
 */
#include "APIKeySectionModel.h"

#include "AppModel.h"
#include "LanguageCatalog.h"

APIKeySectionModel::APIKeySectionModel(AppModel& model, QObject* parent)
    : QObject(parent)
    , m_store(model.apiKeyStore())
    , m_verifier(model.keyVerifier())
    , m_setup(model.apiKeyStore(), model.keyVerifier(), [&catalog = model.languageCatalog()] {
        // Not kept: its outcome shows through the catalog.
        catalog.refresh();
    }) {
    connect(&m_setup, &APIKeySetup::hasStoredKeyChanged, this,
            &APIKeySectionModel::storedKeyChanged);
    connect(&m_entry, &APIKeyEntryModel::draftKeyChanged, this,
            &APIKeySectionModel::draftKeyChanged);
    connect(&m_entry, &APIKeyEntryModel::isVerifyingChanged, this,
            &APIKeySectionModel::isVerifyingChanged);
    connect(&m_entry, &APIKeyEntryModel::canSaveChanged, this, &APIKeySectionModel::canSaveChanged);
    connect(&m_entry, &APIKeyEntryModel::messageChanged, this, &APIKeySectionModel::messageChanged);
    connect(&m_entry, &APIKeyEntryModel::saved, this, &APIKeySectionModel::keySaved);
}

APIKeySectionModel::~APIKeySectionModel() {
    m_usageLoad.cancel();
}

void APIKeySectionModel::keySaved() {
    const APIKeySetup::State state = m_setup.state();
    if (state.kind() == APIKeySetup::State::Kind::saved) {
        // The new key's own figures: whatever an older load brings back is stale now.
        stopUsageLoad();
        setUsage(state.usage());
    } else {
        // No figures came with the save, so they are fetched with whatever key the store now
        // holds.
        reloadUsage();
    }
}

void APIKeySectionModel::deleteKey() {
    m_setup.deleteKey();
    // storedKeyChanged() may already have done both steps. Repeating them is harmless: the
    // revision moves on once more and setUsage() stays silent on an equal value.
    stopUsageLoad();
    setUsage(std::nullopt);
}

void APIKeySectionModel::setShown(bool shown) {
    if (shown == m_isShown)
        return;
    m_isShown = shown;
    if (!shown) {
        stopUsageLoad();
        return;
    }
    // The refresh comes first: if it finds the key gone, storedKeyChanged() stops the running
    // load, which would otherwise be the one just started.
    m_setup.refresh();
    reloadUsage();
}

void APIKeySectionModel::applicationBecameActive() {
    if (!m_isShown)
        return;
    m_setup.refresh();
    reloadUsage();
}

void APIKeySectionModel::reloadUsage() {
    stopUsageLoad();
    // The returned task is dropped on purpose: a QCoro task starts at once and runs to its end
    // without an owner.
    loadUsage(this, m_usageRevision, m_usageLoad.token());
}

// Static, with its arguments copied into the coroutine, so that it can outlive the object and
// notice that through `self`.
QCoro::Task<> APIKeySectionModel::loadUsage(QPointer<APIKeySectionModel> self, int revision,
                                            CancellationToken token) {
    // Everything up to the co_await runs inside reloadUsage(), so `self` cannot be null yet.
    const auto key = self->m_store.read();
    if (!key || !key->has_value()) {
        self->setUsage(std::nullopt);
        co_return;
    }
    const auto outcome = co_await self->m_verifier.fetchUsage(**key, token);
    // `self` is tested first because the revision is read through it. An empty outcome leaves the
    // known usage alone, while a failed one clears it below.
    if (!self || token.isCancelled() || revision != self->m_usageRevision || !outcome)
        co_return;
    self->setUsage(outcome->hasValue() ? std::optional(outcome->value()) : std::nullopt);
}

void APIKeySectionModel::stopUsageLoad() {
    m_usageLoad.cancel();
    // A cancelled source stays cancelled, so the next load needs a fresh one. A load started at
    // revision 3 finds 4 here and discards its answer.
    m_usageLoad = CancellationSource();
    ++m_usageRevision;
}

void APIKeySectionModel::setUsage(const std::optional<DeepLUsage>& usage) {
    if (usage == m_usage)
        return;
    m_usage = usage;
    emit usageChanged();
}

void APIKeySectionModel::storedKeyChanged() {
    // Whatever was known or is being fetched belonged to a key that is gone.
    if (!m_setup.hasStoredKey()) {
        stopUsageLoad();
        setUsage(std::nullopt);
    }
    emit hasStoredKeyChanged();
}
