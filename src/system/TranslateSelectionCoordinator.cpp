/*
 * Carries one press of the shortcut from the key check to the replaced text. The outer coroutine
 * refuses overlapping presses and looks after the activity, the alert and the key relay, while
 * perform reads, translates and replaces in that order and returns at the first failure. White
 * space around the selection is cut off before translation and put back around the result. The
 * activity doubles as the lock, since its translating state is what turns a second press away.
 */
#include "TranslateSelectionCoordinator.h"

#include "PressKeyRelay.h"

#include <QTextBoundaryFinder>

#include <unicode/uchar.h>
#include <vector>

namespace {

bool startsWithWhiteSpace(QStringView character) {
    // An empty view yields 0 here, which is not white space.
    const char32_t first = character.toUcs4().value(0);
    return u_isUWhiteSpace(UChar32(first));
}

} // namespace

TranslateSelectionCoordinator::TranslateSelectionCoordinator(
    TranslationService& translator, APIKeyStore& keyStore, SelectionReading& reader,
    TextReplacing& replacer, AccessibilityTrustChecking& accessibility, AlertPlayer playAlert,
    OptionsProvider options, PressKeyRelay* keyRelay, QObject* parent)
    : QObject(parent)
    , m_translator(translator)
    , m_keyStore(keyStore)
    , m_reader(reader)
    , m_replacer(replacer)
    , m_accessibility(accessibility)
    , m_playAlert(std::move(playAlert))
    , m_options(std::move(options))
    , m_keyRelay(keyRelay) {}

QCoro::Task<> TranslateSelectionCoordinator::translateSelection() {
    if (m_activity.isTranslating()) {
        // The activity is left alone, as it belongs to the cycle still running.
        m_playAlert();
        co_return;
    }
    // Synthetic copy and paste need no accessibility on X11: with the switch off, the press turns
    // it on and goes on by whichever road works (applications that have not noticed the switch
    // yet give their text by the clipboard).
    if (!m_accessibility.isGranted())
        m_accessibility.request();
    const Result<std::optional<QString>, KeychainError> key = usableKey();
    // There are two layers: the Result fails when the store could not be read, and the optional is
    // empty when it was read but holds no usable key.
    if (!key || !key->has_value()) {
        // A locked keyring or a missing Secret Service is no missing key: say what failed.
        setActivity(TranslationActivity::failed(
            key ? TranslationFailure(TranslationError(TranslationError::Kind::missingAPIKey))
                : TranslationFailure(key.error())));
        m_playAlert();
        co_return;
    }

    // Set before the first suspension: presses from here on are refused above.
    setActivity(TranslationActivity::translating());
    if (m_keyRelay)
        m_keyRelay->hold(**key);
    const Result<void, TranslationFailure> outcome = co_await perform();
    // Failures come back from perform as values, so the key is released after either outcome, and
    // before listeners hear of the new activity.
    if (m_keyRelay)
        m_keyRelay->release();
    if (outcome) {
        setActivity(TranslationActivity::idle());
    } else {
        setActivity(TranslationActivity::failed(outcome.error()));
        m_playAlert();
    }
}

Result<std::optional<QString>, KeychainError> TranslateSelectionCoordinator::usableKey() {
    Result<std::optional<QString>, KeychainError> key = m_keyStore.read();
    // An empty stored key is turned into no key, so the press ends with missingAPIKey before
    // anything is read or sent.
    if (key && key->has_value() && key->value().isEmpty())
        return std::optional<QString>();
    return key;
}

QCoro::Task<Result<void, TranslationFailure>> TranslateSelectionCoordinator::perform() {
    const Result<Selection, SelectionError> selection = co_await m_reader.read();
    if (!selection)
        co_return fail(TranslationFailure(selection.error()));

    const WhitespaceSplit parts = splitWhitespace(selection->text);
    // A blank selection stops here and costs no translation request.
    if (parts.core.isEmpty())
        co_return fail(TranslationFailure(SelectionError(SelectionError::Kind::noSelection)));

    // Read now, after the selection, so that a mode or language changed meanwhile applies.
    TranslationOptions options = m_options();
    const Result<Translation, TranslationError> translation =
        co_await m_translator.translate(parts.core, std::move(options));
    if (!translation)
        co_return fail(TranslationFailure(translation.error()));

    // The selection still covers its outer white space, so the new text must carry it too or the
    // neighbouring words and lines would run together.
    const Result<void, SelectionError> replaced =
        co_await m_replacer.replace(*selection, parts.leading + translation->text + parts.trailing);
    if (!replaced)
        co_return fail(TranslationFailure(replaced.error()));
    co_return Result<void, TranslationFailure>{};
}

TranslateSelectionCoordinator::WhitespaceSplit
TranslateSelectionCoordinator::splitWhitespace(const QString& text) {
    // Holds one more offset than there are characters: character i runs from boundaries[i] to
    // boundaries[i + 1]. The finder returns -1 at the end, which stops the loop. Empty text leaves
    // only the 0, so count is 0 and the all-white result is returned.
    std::vector<qsizetype> boundaries{0};
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary())
        boundaries.push_back(next);

    auto isWhite = [&](std::size_t character) {
        const qsizetype start = boundaries[character];
        return startsWithWhiteSpace(
            QStringView(text).mid(start, boundaries[character + 1] - start));
    };
    const std::size_t count = boundaries.size() - 1;
    std::size_t first = 0;
    while (first < count && isWhite(first))
        ++first;
    if (first == count)
        return {text, QString(), QString()};
    std::size_t last = count - 1;
    // Needs no lower bound, because the character at first is known not to be white space and
    // stops the loop.
    while (isWhite(last))
        --last;

    // For two spaces, "Hi" and a line feed, first is 2 and last is 3, so the core runs from offset
    // 2 to 4 and the line feed is trailing.
    const qsizetype coreStart = boundaries[first];
    const qsizetype coreEnd = boundaries[last + 1];
    return {text.left(coreStart), text.mid(coreStart, coreEnd - coreStart), text.mid(coreEnd)};
}

void TranslateSelectionCoordinator::setActivity(const TranslationActivity& activity) {
    // A repeated press that ends in an equal failure without translating emits no signal, though
    // the alert still sounds.
    if (m_activity == activity)
        return;
    m_activity = activity;
    emit activityChanged(m_activity);
}
