/*
 * Lays out the key page once with two alternative contents in a card, a row for a stored key and
 * an entry form, and later switches between them by visibility instead of rebuilding. Typing, the
 * verify button and Return feed the step model and its entry model. Their change signals come back
 * to refresh(), which rewrites the widgets from the models' state. keyCard() and helpBlock()
 * create the widgets that the connections and refresh() dereference, so both must run first. Show,
 * hide and application activation are passed to the model, which decides when to look for a stored
 * key again.
 */
#include "OnboardingAPIKeyStep.h"

#include "APIKeySetup.h"
#include "DeepLWebPages.h"
#include "LocalizedFormat.h"
#include "OnboardingAPIKeyStepModel.h"
#include "OnboardingButton.h"
#include "OnboardingCard.h"
#include "OnboardingIconTile.h"
#include "OnboardingLinkButton.h"
#include "OnboardingScrollArea.h"
#include "OnboardingStatusText.h"
#include "OnboardingStepLayout.h"
#include "OnboardingStyle.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

using OnboardingStyle::TextStyle;
using OnboardingStyle::Tone;

namespace {

// A stored key is good news whatever the accent colour is.
const QColor storedKeyGreen(0x2e, 0xa0, 0x43);

// A small turning arc, for a button whose action is under way.
class Spinner final : public QWidget {
public:
    // Lets clicks through to the button it lies on. The timer is only configured here and turns
    // the arc 30 degrees every 80 ms, so 12 ticks, or 0.96 seconds, make a full turn.
    explicit Spinner(QWidget* parent)
        : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_timer.setInterval(80);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 30) % 360;
            update();
        });
    }

protected:
    // Tying the timer to visibility means that showing or hiding the widget is all a caller does
    // to start or stop it; a hidden spinner causes no wake-ups.
    void showEvent(QShowEvent*) override { m_timer.start(); }
    void hideEvent(QHideEvent*) override { m_timer.stop(); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 2-pixel pen straddles the circle, reaching 1 pixel outside it. With a side of 16 the
        // circle is 13 wide and the stroke 15, so nothing is clipped.
        const qreal side = std::min(width(), height()) - 3;
        QRectF circle(0, 0, side, side);
        circle.moveCenter(QRectF(rect()).center());
        QPen pen(Qt::white, 2);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        // Qt counts arc angles in sixteenths of a degree, counterclockwise. The minus sign
        // therefore makes the growing angle turn clockwise, and 270 * 16 draws three quarters of
        // the circle.
        painter.drawArc(circle, -m_angle * 16, 270 * 16);
    }

private:
    QTimer m_timer;
    int m_angle = 0;
};

// The number of a help card in a filled circle of the accent colour, read as "Étape 1".
class StepNumber final : public QLabel {
public:
    explicit StepNumber(int number)
        : m_number(number) {
        setAccessibleName(
            LocalizedFormat::withInteger(OnboardingAPIKeyStep::tr("Étape %lld"), number));
        render();
    }

protected:
    // The badge is a finished pixmap with the tint painted into it, so it does not follow a
    // palette change by itself and has to be drawn again.
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            render();
    }

private:
    void render() {
        const QFont title2 = OnboardingStyle::font(TextStyle::title2);
        const int side = QFontMetrics(title2).height();
        const qreal ratio = devicePixelRatioF();
        // Sized in device pixels, then told its ratio so that the painting below can use logical
        // units: a side of 20 at ratio 2 gives a 40 by 40 image that still shows as 20 by 20.
        QPixmap image(QSize(side, side) * ratio);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(OnboardingStyle::tint(palette()));
        painter.drawEllipse(QRectF(0.5, 0.5, side - 1, side - 1));
        QFont digit = OnboardingStyle::font(TextStyle::callout, QFont::Bold);
        painter.setFont(digit);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, QString::number(m_number));
        // Painting has to be finished before the label takes its copy of the pixmap.
        painter.end();
        setPixmap(image);
        setFixedSize(side, side);
    }

    int m_number;
};

// The widget has no parent yet: the caller must place it in a layout or container that takes it
// over. Callers cast its layout to QVBoxLayout without a check, so the layout's type must stay as
// it is.
QWidget* column(int spacing) {
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return widget;
}

OnboardingLinkButton* link(const QString& text, const QString& name) {
    auto* made = new OnboardingLinkButton(text, TextStyle::callout);
    made->setObjectName(name);
    return made;
}

} // namespace

// The model is created in the initialiser list because keyCard() installs this page as the field's
// event filter, and that filter reaches m_model. As a child of the page, the model is deleted with
// it.
OnboardingAPIKeyStep::OnboardingAPIKeyStep(APIKeySetup& setup, OpenURL openURL,
                                           std::function<void()> onSkip, QWidget* parent)
    : QWidget(parent)
    , m_model(new OnboardingAPIKeyStepModel(setup, this)) {
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    stack->addWidget(keyCard());
    stack->addWidget(helpBlock(openURL));
    m_skip = link(tr("Configurer plus tard"), QStringLiteral("skip"));
    auto* skipRow = new QVBoxLayout;
    skipRow->setContentsMargins(0, 2, 0, 0);
    skipRow->addWidget(m_skip, 0, Qt::AlignHCenter);
    stack->addLayout(skipRow);
    // The callback is called without a test, so `onSkip` must hold a function.
    connect(m_skip, &QAbstractButton::clicked, this, [onSkip = std::move(onSkip)] { onSkip(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new OnboardingScrollArea(
        new OnboardingStepLayout(tr("Relier votre compte DeepL"),
                                 tr("Votre clé API reste dans le trousseau de clés de votre "
                                    "session et n'est envoyée qu'à DeepL."),
                                 content)));

    APIKeyEntryModel& entry = m_model->entry();
    // textEdited reports the user's changes but not setText(), so the text that refresh() writes
    // into the field is not sent back to the entry model as a new draft.
    connect(m_keyField, &QLineEdit::textEdited, &entry, &APIKeyEntryModel::setDraftKey);
    connect(m_verify, &QAbstractButton::clicked, m_model, &OnboardingAPIKeyStepModel::verify);
    // The three signals share one signature and can go through one loop. refresh() reads the whole
    // state each time, so it does not matter in which order they arrive or whether several follow
    // one action.
    for (auto signal : {&APIKeyEntryModel::draftKeyChanged, &APIKeyEntryModel::isVerifyingChanged,
                        &APIKeyEntryModel::canSaveChanged})
        connect(&entry, signal, this, &OnboardingAPIKeyStep::refresh);
    connect(m_model, &OnboardingAPIKeyStepModel::hasStoredKeyChanged, this,
            &OnboardingAPIKeyStep::refresh);
    connect(m_model, &OnboardingAPIKeyStepModel::statusChanged, this,
            &OnboardingAPIKeyStep::refresh);
    // Someone may have been away in the browser or elsewhere and changed the stored key meanwhile.
    // The application object outlives the page, so passing `this` as context is what ends the
    // connection with the page.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    m_model->applicationBecameActive();
            });
    // No signal has fired yet, so this first call is what chooses between the stored row and the
    // entry form.
    refresh();
}

OnboardingAPIKeyStep::~OnboardingAPIKeyStep() = default;

// Builds both contents of the card, each with its own status text. Neither is hidden here; that is
// left to refresh().
QWidget* OnboardingAPIKeyStep::keyCard() {
    QWidget* content = column(12);
    auto* layout = static_cast<QVBoxLayout*>(content->layout());

    m_storedRow = new QWidget;
    m_storedRow->setObjectName(QStringLiteral("storedKey"));
    auto* stored = new QHBoxLayout(m_storedRow);
    stored->setContentsMargins(0, 0, 0, 0);
    stored->setSpacing(16);
    auto* tile = new OnboardingIconTile(QStringLiteral("key.fill"));
    tile->setFill(storedKeyGreen);
    stored->addWidget(tile, 0, Qt::AlignVCenter);
    auto* storedTexts = new QVBoxLayout;
    storedTexts->setSpacing(4);
    auto* storedTitle = OnboardingStyle::label(tr("Clé enregistrée"), TextStyle::title3);
    storedTitle->setFont(OnboardingStyle::font(TextStyle::title3, QFont::Bold));
    storedTexts->addWidget(storedTitle);
    m_storedStatus = new OnboardingStatusText(TextStyle::callout);
    storedTexts->addWidget(m_storedStatus);
    stored->addLayout(storedTexts, 1);
    layout->addWidget(m_storedRow);

    m_entry = column(12);
    auto* entryRow = new QHBoxLayout;
    entryRow->setSpacing(12);
    m_keyField = new QLineEdit;
    m_keyField->setObjectName(QStringLiteral("keyField"));
    m_keyField->setEchoMode(QLineEdit::Password);
    m_keyField->setAccessibleName(tr("Clé API"));
    m_keyField->setPlaceholderText(tr("Collez votre clé DeepL"));
    m_keyField->setFont(OnboardingStyle::font(TextStyle::body));
    m_keyField->setMinimumHeight(OnboardingStyle::scaled(36));
    m_keyField->setTextMargins(6, 0, 6, 0);
    // Return verifies the key, and goes no further: never the assistant's primary button.
    m_keyField->installEventFilter(this);
    entryRow->addWidget(m_keyField, 1);
    m_verify = new OnboardingButton(tr("Vérifier"), OnboardingButton::Kind::prominent);
    m_verify->setObjectName(QStringLiteral("verify"));
    // As wide with the progress indicator as with its title.
    m_verify->setFixedWidth(m_verify->sizeHint().width());
    // A child of the button but in no layout, so it is centred by hand. The button has not been
    // laid out yet, hence its size hint instead of its size: a hint of 100 by 40 and a font height
    // of 20 put the spinner at (40, 10). The hint must be read while the title is still set, since
    // refresh() empties it during a verification.
    m_spinner = new Spinner(m_verify);
    const int spinnerSide = QFontMetrics(m_verify->font()).height();
    m_spinner->setGeometry((m_verify->sizeHint().width() - spinnerSide) / 2,
                           (m_verify->sizeHint().height() - spinnerSide) / 2, spinnerSide,
                           spinnerSide);
    entryRow->addWidget(m_verify, 0, Qt::AlignVCenter);
    static_cast<QVBoxLayout*>(m_entry->layout())->addLayout(entryRow);
    m_entryStatus = new OnboardingStatusText(TextStyle::callout);
    m_entry->layout()->addWidget(m_entryStatus);
    layout->addWidget(m_entry);

    return new OnboardingCard(20, content);
}

QWidget* OnboardingAPIKeyStep::helpBlock(const OpenURL& openURL) {
    m_help = column(10);
    m_help->setObjectName(QStringLiteral("help"));
    auto* heading = OnboardingStyle::label(tr("Pas encore de clé ?"), TextStyle::headline);
    heading->setContentsMargins(4, 0, 0, 0);
    m_help->layout()->addWidget(heading);

    struct Help {
        QString title;
        QString text;
        QString linkText;
        QUrl page;
    };
    // The last card has no link text and no page, and the test on linkText below then leaves out
    // its button.
    const Help cards[] = {
        {tr("Créer un compte"),
         tr("DeepL API Free est gratuit jusqu'à 500 000 caractères par mois. Une carte est "
            "demandée, jamais débitée."),
         DeepLWebPages::host(), DeepLWebPages::signUp()},
        {tr("Copier la clé"), tr("Dans votre compte DeepL, ouvrez l'onglet « Clés API »."),
         tr("Mes clés API"), DeepLWebPages::apiKeys()},
        {tr("La coller ici"), tr("Puis cliquez sur « Vérifier »."), {}, {}},
    };
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // Raised before use, so the badges read 1 to 3 and the links are named helpLink1 and
    // helpLink2.
    int number = 0;
    for (const Help& help : cards) {
        ++number;
        QWidget* content = column(4);
        auto* layout = static_cast<QVBoxLayout*>(content->layout());
        auto* badge = new StepNumber(number);
        layout->addWidget(badge);
        layout->addSpacing(4);
        layout->addWidget(OnboardingStyle::label(help.title, TextStyle::headline));
        layout->addWidget(OnboardingStyle::label(help.text, TextStyle::callout, Tone::secondary));
        // Takes up the spare height so that the link sits at the bottom. It works together with
        // setContentFillsHeight() below, without which the content would keep its own height and
        // the links would not line up.
        layout->addStretch(1);
        if (!help.linkText.isEmpty()) {
            OnboardingLinkButton* button =
                link(help.linkText, QStringLiteral("helpLink%1").arg(number));
            // Both values are copied into the closure: `openURL` is a reference to the
            // constructor's parameter and `help` belongs to a local array, and both are gone by
            // the time of a click.
            connect(button, &QAbstractButton::clicked, this,
                    [openURL, page = help.page] { openURL(page); });
            layout->addWidget(button, 0, Qt::AlignLeft);
        }
        auto* card = new OnboardingCard(14, content);
        card->setContentFillsHeight(true);
        row->addWidget(card, 1);
    }
    static_cast<QVBoxLayout*>(m_help->layout())->addLayout(row);
    return m_help;
}

// Uses the same condition as refresh() does for visibility, so the text returned belongs to the
// content on display.
OnboardingStatusText& OnboardingAPIKeyStep::status() const {
    return m_model->hasStoredKey() ? *m_storedStatus : *m_entryStatus;
}

// Returning true keeps Return and keypad Enter from the field and from whatever would handle them
// after it, even when the draft is blank and verify() does nothing. Other keys take the normal
// path.
bool OnboardingAPIKeyStep::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_keyField && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            m_model->verify();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Spontaneous events come from the window system, for example when a minimised window is restored.
// They are ignored, so the model hears about the page being shown or hidden by the application
// itself.
void OnboardingAPIKeyStep::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        m_model->setShown(true);
}

void OnboardingAPIKeyStep::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_model->setShown(false);
}

// Brings every state-dependent widget in line with the model. It can be called at any time and
// repeated without harm.
void OnboardingAPIKeyStep::refresh() {
    const bool stored = m_model->hasStoredKey();
    m_storedRow->setVisible(stored);
    m_entry->setVisible(!stored);
    m_help->setVisible(!stored);
    m_skip->setVisible(!stored);

    const APIKeyEntryModel& entry = m_model->entry();
    // Writing the text moves the cursor to the end and drops the undo history. While the user
    // types in the middle of a key, field and draft already agree and the field is left alone.
    if (m_keyField->text() != entry.draftKey())
        m_keyField->setText(entry.draftKey());
    const bool verifying = entry.isVerifying();
    // Disabled, the field and its button would hand the keyboard on to the links to DeepL's
    // pages. The field keeps it, read-only while its key is verified, and takes it back from the
    // button that started the verification: a refused key is corrected where it was typed.
    if (verifying && m_verify->hasFocus())
        m_keyField->setFocus(Qt::OtherFocusReason);
    m_keyField->setReadOnly(verifying);
    // Must stay after the focus move above: once the focused button is disabled, Qt has already
    // passed the focus to another widget.
    m_verify->setEnabled(entry.canSave());
    // The title makes way for the spinner, and the fixed width keeps the button from shrinking.
    // With no title to read out, the accessible name speaks for the button; clearing it afterwards
    // lets the title serve again.
    m_verify->setText(verifying ? QString() : tr("Vérifier"));
    m_verify->setAccessibleName(verifying ? tr("Vérification auprès de DeepL…") : QString());
    m_spinner->setVisible(verifying);

    // A used-up quota is not shown as an error: the key was stored, so its message keeps the
    // secondary tone.
    const auto tone = m_model->status() == OnboardingAPIKeyStepModel::Status::failed
                          ? OnboardingStatusText::Tone::error
                          : OnboardingStatusText::Tone::secondary;
    const QString lines = m_model->statusLines().join(QLatin1Char('\n'));
    // Both texts are written, including the hidden one, so the right message is already in place
    // when the content switches.
    m_storedStatus->setStatus(lines, tone);
    m_entryStatus->setStatus(lines, tone);
}
