/*
 * Builds the closing page from two cards side by side: the first depends on whether a key is
 * stored, the second lists where to find the application and opens Settings. The shortcut and the
 * key flag are kept as members, and the texts and the first card are derived from them. A new
 * shortcut updates the existing key caps, whereas a change of the key flag replaces the first
 * card. Both setters then rewrite the title and the message, and both return early when nothing
 * changed.
 */
#include "OnboardingReadyStep.h"

#include "LocalizedFormat.h"
#include "OnboardingCard.h"
#include "OnboardingIconTile.h"
#include "OnboardingKeycaps.h"
#include "OnboardingRowButton.h"
#include "OnboardingStepLayout.h"
#include "OnboardingStyle.h"
#include "OnboardingSymbol.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using OnboardingStyle::TextStyle;
using OnboardingStyle::Tone;

namespace {

// A hairline across the card.
class Divider final : public QWidget {
public:
    // Fixes the height alone; the width comes from the layout.
    Divider() { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        // The colour is taken from the palette at each paint, so a palette change shows at the
        // next one.
        QPainter(this).fillRect(rect(), OnboardingStyle::separator(palette()));
    }
};

// A plain aggregate whose last field has a default, so a row without a chevron is written with
// three values.
struct Row {
    QString symbol;
    QString title;
    QString detail;
    bool chevron = false;
};

// The symbol in a column of its own, beside the title and the detail; padded on every edge.
QWidget* rowWidget(const Row& row, int iconWidth) {
    // Returned without a parent; the layout or the button that receives the row takes it over.
    auto* widget = new QWidget;
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);

    // The symbol's box is one line of the title high, so that the two share a line.
    const QFont headline = OnboardingStyle::font(TextStyle::headline);
    const int lineHeight = QFontMetrics(headline).height();
    // Drawn a little larger than the text's line, as symbols beside a title are.
    const int glyph = int(QFontMetrics(OnboardingStyle::font(TextStyle::title3)).height() * 1.2);
    auto* symbol = new OnboardingSymbol(row.symbol, std::min(glyph, iconWidth),
                                        OnboardingSymbol::Tint::accent);
    // The width is fixed so that the texts of both rows start at the same distance from the edge.
    // The height grows beyond the title's line when the symbol needs more, which keeps it from
    // being cut.
    symbol->setFixedSize(iconWidth, std::max(lineHeight, symbol->sizeHint().height()));
    layout->addWidget(symbol, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(4);
    // A title followed by a chevron keeps its own width, so that the chevron stays beside it;
    // otherwise it takes the whole line before it wraps.
    titleLine->addWidget(OnboardingStyle::label(row.title, TextStyle::headline),
                         row.chevron ? 0 : 1);
    if (row.chevron) {
        // Sized by the height of capital letters, as the chevron should match the letters beside
        // it and not the full line with its descenders.
        const QFont callout = OnboardingStyle::font(TextStyle::callout, QFont::DemiBold);
        auto* chevron = new OnboardingSymbol(QStringLiteral("chevron.forward"),
                                             QFontMetrics(callout).capHeight() + 2,
                                             OnboardingSymbol::Tint::secondary);
        // As high as the title's line, so the small chevron is placed against that line and not
        // against its own smaller height.
        chevron->setFixedHeight(lineHeight);
        titleLine->addWidget(chevron);
        // Takes the width the title gave up with its zero stretch; without it the free space would
        // be shared out and could part the chevron from the title.
        titleLine->addStretch(1);
    }
    texts->addLayout(titleLine);
    texts->addWidget(OnboardingStyle::label(row.detail, TextStyle::callout, Tone::secondary));
    layout->addLayout(texts, 1);
    return widget;
}

// Stacks the widgets in the order given, 6 apart, and takes ownership of them through the layout.
QWidget* column(std::initializer_list<QWidget*> widgets) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    for (QWidget* widget : widgets)
        layout->addWidget(widget);
    return content;
}

} // namespace

OnboardingReadyStep::OnboardingReadyStep(Shortcut shortcut, bool hasAPIKey,
                                         std::function<void()> showSettings, qreal iconWidth,
                                         QWidget* parent)
    : QWidget(parent)
    , m_shortcut(std::move(shortcut))
    , m_hasAPIKey(hasAPIKey) {
    // The given width is for the default text size; scaling it once here gives both rows the same
    // column.
    const int symbolColumn = OnboardingStyle::scaled(iconWidth);
    auto* menu = new QWidget;
    auto* menuLayout = new QVBoxLayout(menu);
    menuLayout->setContentsMargins(0, 0, 0, 0);
    menuLayout->setSpacing(0);
    menuLayout->addWidget(
        rowWidget({QStringLiteral("character.bubble"), tr("Dans la zone de notification"),
                   tr("Le menu de Vernel donne accès aux Réglages et à cet assistant.")},
                  symbolColumn));
    auto* divider = new QHBoxLayout;
    // Inset by 20 at the left to match the rows' own padding, and running to the card's edge at
    // the right.
    divider->setContentsMargins(20, 0, 0, 0);
    divider->addWidget(new Divider);
    menuLayout->addLayout(divider);
    m_settingsRow = new OnboardingRowButton(
        rowWidget({QStringLiteral("gearshape"), tr("Réglages"),
                   tr("Langues, raccourci, instructions de traduction et présence dans la "
                      "barre des tâches."),
                   true},
                  symbolColumn),
        tr("Ouvrir les Réglages"));
    m_settingsRow->setObjectName(QStringLiteral("settingsRow"));
    // The callback is moved into the connection and lives as long as it does. It is called without
    // a check, so the caller must pass a real function.
    connect(m_settingsRow, &QAbstractButton::clicked, this,
            [showSettings = std::move(showSettings)] { showSettings(); });
    menuLayout->addWidget(m_settingsRow);

    // As tall as the taller card needs, and both cards that tall.
    auto* cards = new QWidget;
    m_cards = new QHBoxLayout(cards);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(16);
    // Relies on the shortcut and the key flag, which the initializer list has already set.
    m_firstCard = makeFirstCard();
    m_cards->addWidget(m_firstCard, 1);
    // No padding from the card, since the rows bring their own 20; the settings row can thus be
    // pressed right up to the card's edges.
    m_cards->addWidget(new OnboardingCard(0, menu), 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Created with empty texts; the two labels belong to this layout widget, and the kept pointers
    // let updateTexts fill them now and later.
    auto* step = new OnboardingStepLayout(QString(), QString(), cards);
    m_title = &step->title();
    m_message = &step->message();
    layout->addWidget(step);
    updateTexts();
}

void OnboardingReadyStep::setShortcut(const Shortcut& shortcut) {
    if (shortcut.caption == m_shortcut.caption && shortcut.caps == m_shortcut.caps)
        return;
    m_shortcut = shortcut;
    // The add-key card has no caps, so the search finds nothing there. The stored shortcut is then
    // used when the try-it card is built.
    if (auto* caps = m_firstCard->findChild<OnboardingKeycaps*>())
        caps->setKeys(m_shortcut.caps);
    updateTexts();
}

// Swaps the first card for the other kind. The old card is destroyed, so a reference obtained from
// firstCard() must not be kept across this call.
void OnboardingReadyStep::setHasAPIKey(bool hasAPIKey) {
    if (hasAPIKey == m_hasAPIKey)
        return;
    // Set before the new card is made, because makeFirstCard reads the flag to decide which one to
    // build.
    m_hasAPIKey = hasAPIKey;
    QWidget* card = makeFirstCard();
    m_cards->replaceWidget(m_firstCard, card);
    delete m_firstCard;
    m_firstCard = card;
    updateTexts();
}

// Derives both labels from the flag and the caption. Without a key the message doesn't mention the
// shortcut, so a new caption changes nothing visible in that state.
void OnboardingReadyStep::updateTexts() {
    if (m_hasAPIKey) {
        m_title->setText(tr("Vernel est prêt"));
        m_message->setText(LocalizedFormat::withString(
            tr("Sélectionnez un texte dans n'importe quelle app, puis appuyez sur %@."),
            m_shortcut.caption));
    } else {
        m_title->setText(tr("Il ne manque que la clé DeepL"));
        m_message->setText(
            tr("Ajoutez votre clé dans les Réglages de Vernel pour commencer à traduire."));
    }
}

// Builds the card for the current flag and leaves it to the caller to place it in the row of
// cards; the member pointer is not touched here.
QWidget* OnboardingReadyStep::makeFirstCard() const {
    QWidget* content = nullptr;
    if (m_hasAPIKey) {
        auto* caps = new OnboardingKeycaps(m_shortcut.caps, TextStyle::title);
        caps->setObjectName(QStringLiteral("keycaps"));
        // The box lets the caps have a margin of their own and stay at their natural width at the
        // left, instead of being stretched across the card.
        auto* capsBox = new QWidget;
        auto* capsLayout = new QVBoxLayout(capsBox);
        // Twelve above and below the caps, the room the caps keep for their shadows included.
        capsLayout->setContentsMargins(0, 8, 0, 0);
        capsLayout->addWidget(caps, 0, Qt::AlignLeft);
        content = column({OnboardingStyle::label(tr("Pour essayer"), TextStyle::headline), capsBox,
                          OnboardingStyle::label(tr("Écrivez une phrase dans un éditeur de "
                                                    "texte, sélectionnez-la, puis appuyez sur "
                                                    "le raccourci."),
                                                 TextStyle::callout, Tone::secondary)});
    } else {
        auto* tile = new OnboardingIconTile(QStringLiteral("key.fill"));
        tile->setObjectName(QStringLiteral("keyTile"));
        auto* tileBox = new QWidget;
        auto* tileLayout = new QVBoxLayout(tileBox);
        // These 8 add to the column's spacing of 6, which leaves 14 between the tile and the title
        // below it.
        tileLayout->setContentsMargins(0, 0, 0, 8);
        tileLayout->addWidget(tile, 0, Qt::AlignLeft);
        content = column({tileBox, OnboardingStyle::label(tr("Clé DeepL"), TextStyle::headline),
                          OnboardingStyle::label(tr("Collez-la dans la section DeepL des "
                                                    "Réglages. Vernel traduira dès qu'elle "
                                                    "sera enregistrée."),
                                                 TextStyle::callout, Tone::secondary)});
    }
    auto* card = new OnboardingCard(24, content);
    // The name differs with the content, so the card in place can be identified by its object
    // name.
    card->setObjectName(m_hasAPIKey ? QStringLiteral("tryItCard") : QStringLiteral("addKeyCard"));
    return card;
}
