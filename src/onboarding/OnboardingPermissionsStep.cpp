/*
 * Builds the permissions page and keeps its widgets in step with the model. The constructor first
 * creates the cards and the footer, which fill the member pointers, then connects the model's
 * change signal to the refresh and runs that refresh once by hand. Clicks go straight to the
 * model; its answer comes back through the same signal, and the refresh picks which of the
 * alternative controls is visible. Show and hide events tell the model whether the page is on
 * screen, and the application becoming active makes it read the system's state again.
 */
#include "OnboardingPermissionsStep.h"

#include "GrantedLabel.h"
#include "LocalizedFormat.h"
#include "OnboardingButton.h"
#include "OnboardingCard.h"
#include "OnboardingIconTile.h"
#include "OnboardingLinkButton.h"
#include "OnboardingPermissionsStepModel.h"
#include "OnboardingScrollArea.h"
#include "OnboardingStatusText.h"
#include "OnboardingStepLayout.h"
#include "OnboardingStyle.h"
#include "OnboardingSwitch.h"
#include "OnboardingSymbol.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QVBoxLayout>

using OnboardingStyle::TextStyle;
using OnboardingStyle::Tone;

namespace {

// Puts the caption in place of %@ in the translated sentence, so a translation may move the
// placeholder: with "Alt+T" the French text reads "vous appuyez sur Alt+T".
QString accessibilityText(const QString& shortcut) {
    return LocalizedFormat::withString(
        OnboardingPermissionsStep::tr("Obligatoire. Vernel ne lit la sélection qu'au moment où "
                                      "vous appuyez sur %@, et ne l'envoie qu'à DeepL."),
        shortcut);
}

// The button has no parent yet; the caller must put it in a layout installed on a widget, which
// then owns it.
OnboardingButton* button(const QString& title, OnboardingButton::Kind kind, const QString& name,
                         const QString& card) {
    auto* made = new OnboardingButton(title, kind);
    made->setObjectName(name);
    // Two cards have an "Autoriser…": the card tells them apart.
    made->setAccessibleDescription(card);
    // The description is the card's title, such as "Notifications", and is for screen readers; the
    // visible text stays the same.
    return made;
}

// A small card: its symbol and its control on one line, then its title and what it is for.
QWidget* smallCard(const QString& symbolName, const QString& title, const QString& description,
                   std::initializer_list<QWidget*> controls, QWidget* footer = nullptr) {
    // Nothing here is given a parent at creation: a widget added to a layout becomes a child of
    // the widget carrying that layout, so the card's pieces are deleted along with their
    // container.
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    auto* headerRow = new QWidget;
    auto* header = new QHBoxLayout(headerRow);
    header->setContentsMargins(0, 0, 0, 6);
    // As tall whichever control it holds, so that the titles of the two cards line up.
    const OnboardingButton tallest(QStringLiteral("…"), OnboardingButton::Kind::standard);
    // The 6 added is the row's bottom margin, which the layout takes out of the row's height. With
    // a button hint of 28 the row is at least 34 high, and the control keeps its full 28.
    headerRow->setMinimumHeight(tallest.sizeHint().height() + 6);
    // Measured from the font and not fixed in pixels, so the symbol keeps its proportion to the
    // text when the font changes.
    const int glyph = QFontMetrics(OnboardingStyle::font(TextStyle::title2)).height();
    header->addWidget(new OnboardingSymbol(symbolName, glyph, OnboardingSymbol::Tint::accent), 0,
                      Qt::AlignVCenter);
    // Takes up the free width, which pushes the controls to the right edge.
    header->addStretch(1);
    // A card may pass several alternatives here. A hidden widget takes no room in a box layout, so
    // the visible one sits at the edge whatever its place in the list.
    for (QWidget* control : controls)
        header->addWidget(control, 0, Qt::AlignVCenter);
    layout->addWidget(headerRow);
    layout->addWidget(OnboardingStyle::label(title, TextStyle::headline));
    layout->addWidget(OnboardingStyle::label(description, TextStyle::callout, Tone::secondary));
    // Without a footer the card ends with its description; the login card is built that way.
    if (footer)
        layout->addWidget(footer, 0, Qt::AlignLeft);
    return new OnboardingCard(20, content);
}

} // namespace

OnboardingPermissionsStep::OnboardingPermissionsStep(AppModel& model, const QString& shortcut,
                                                     QWidget* parent)
    : QWidget(parent)
    , m_model(new OnboardingPermissionsStepModel(model, this)) {
    // The card methods must run before the shortcut is set and before the first refresh, because
    // both use widget pointers that are null until then.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(accessibilityCard());
    auto* optional = new QHBoxLayout;
    optional->setSpacing(16);
    // Equal stretch factors share the spare width evenly between the two optional cards, while the
    // accessibility card above spans the full column.
    optional->addWidget(notificationCard(), 1);
    optional->addWidget(loginCard(), 1);
    column->addLayout(optional);
    column->addWidget(footerBlock());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new OnboardingScrollArea(new OnboardingStepLayout(
        tr("Autoriser Vernel"),
        tr("Un seul accès est indispensable pour lire votre sélection et la remplacer."),
        content)));

    // The model has already emitted its first change from its own constructor, before this
    // connection existed, hence the explicit refresh at the end.
    connect(m_model, &OnboardingPermissionsStepModel::changed, this,
            &OnboardingPermissionsStep::refresh);
    // The application object outlives the page; passing this as context ends the connection when
    // the page is destroyed, so the lambda never runs on a dead page.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                // Other states, such as inactive, are ignored. The model also ignores the call
                // while the page is hidden.
                if (state == Qt::ApplicationActive)
                    m_model->applicationBecameActive();
            });
    setShortcut(shortcut);
    // Must come after the widgets have joined their layouts: making a widget visible while it has
    // no parent would open it as a window of its own.
    refresh();
}

// The model and the widgets are children in the object tree, so the base class deletes them and
// nothing is freed by hand.
OnboardingPermissionsStep::~OnboardingPermissionsStep() = default;

// Replaces the text alone; the shortcut is neither kept here nor passed to the model, so a caller
// has to call this again whenever it changes.
void OnboardingPermissionsStep::setShortcut(const QString& shortcut) {
    m_accessibilityDescription->setText(accessibilityText(shortcut));
}

// Creates both outcomes of the accessibility row, the granted label and the button, side by side.
// The refresh shows one and hides the other, so no widget is rebuilt when access changes.
QWidget* OnboardingPermissionsStep::accessibilityCard() {
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    row->addWidget(new OnboardingIconTile(QStringLiteral("accessibility")), 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = OnboardingStyle::label(tr("Accessibilité"), TextStyle::title3);
    // Sets the font again because the label helper is called with a text style and no weight, and
    // this title has to be bold.
    title->setFont(OnboardingStyle::font(TextStyle::title3, QFont::Bold));
    texts->addWidget(title);
    // Left empty here, since the sentence needs the shortcut; the constructor fills it through
    // setShortcut.
    m_accessibilityDescription =
        OnboardingStyle::label(QString(), TextStyle::body, Tone::secondary);
    m_accessibilityDescription->setObjectName(QStringLiteral("accessibilityDescription"));
    texts->addWidget(m_accessibilityDescription);
    // The stretch goes to the texts, so the description uses the free width and the control keeps
    // its own size at the right.
    row->addLayout(texts, 1);
    row->addSpacing(12);

    m_accessibilityGranted = new GrantedLabel(tr("Autorisée"));
    m_accessibilityGranted->setFont(OnboardingStyle::font(TextStyle::title3));
    m_allowAccessibility = button(tr("Autoriser…"), OnboardingButton::Kind::prominent,
                                  QStringLiteral("allowAccessibility"), tr("Accessibilité"));
    row->addWidget(m_accessibilityGranted, 0, Qt::AlignVCenter);
    row->addWidget(m_allowAccessibility, 0, Qt::AlignVCenter);
    // The click asks and nothing more. The button is replaced by the label once the model reports
    // the access as granted, not because it was pressed.
    connect(m_allowAccessibility, &QAbstractButton::clicked, m_model,
            &OnboardingPermissionsStepModel::requestAccessibility);
    return new OnboardingCard(20, content);
}

// Creates the widgets for three states: granted shows a label; denied shows "Désactivées" beside
// the symbol and a settings link below; otherwise the button is offered. They exist from the start
// and the refresh chooses among them.
QWidget* OnboardingPermissionsStep::notificationCard() {
    const QString title = tr("Notifications");
    m_notificationsGranted = new GrantedLabel(tr("Autorisée"));
    m_notificationsDenied =
        OnboardingStyle::label(tr("Désactivées"), TextStyle::body, Tone::secondary);
    // Too long for a button beside the symbol: a link under the description.
    m_openNotificationSettings =
        new OnboardingLinkButton(tr("Ouvrir les paramètres du système…"), TextStyle::callout);
    m_openNotificationSettings->setObjectName(QStringLiteral("openNotificationSettings"));
    m_openNotificationSettings->setAccessibleDescription(title);
    m_allowNotifications = button(tr("Autoriser…"), OnboardingButton::Kind::standard,
                                  QStringLiteral("allowNotifications"), title);
    connect(m_openNotificationSettings, &QAbstractButton::clicked, m_model,
            &OnboardingPermissionsStepModel::openNotificationSettings);
    connect(m_allowNotifications, &QAbstractButton::clicked, m_model,
            &OnboardingPermissionsStepModel::requestNotifications);
    // The link goes in as the footer and the other three as header controls, so the denied state
    // uses both places at once.
    return smallCard(QStringLiteral("bell.badge.fill"), title,
                     tr("Signalent une traduction qui échoue, par exemple sans connexion."),
                     {m_notificationsGranted, m_notificationsDenied, m_allowNotifications},
                     m_openNotificationSettings);
}

QWidget* OnboardingPermissionsStep::loginCard() {
    const QString title = tr("Ouverture de session");
    m_loginSwitch = new OnboardingSwitch(title);
    m_loginSwitch->setObjectName(QStringLiteral("loginSwitch"));
    // Listens to clicked and not toggled: clicked is not emitted by setChecked, so the refresh can
    // correct the switch without sending a new request to the model.
    connect(m_loginSwitch, &QAbstractButton::clicked, this, [this](bool checked) {
        m_model->setLaunchesAtLogin(checked);
        // The switch shows what the login item became, which may not be what was asked.
        refresh();
    });
    return smallCard(QStringLiteral("power"), title,
                     tr("Vernel s'ouvre avec votre session et reste dans la zone de notification."),
                     {m_loginSwitch});
}

// Builds a status line and a link under it, both without content of their own: the refresh writes
// the line and shows the link when the login item awaits approval.
QWidget* OnboardingPermissionsStep::footerBlock() {
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(6);
    m_footer = new OnboardingStatusText(TextStyle::callout, Qt::AlignHCenter);
    m_footer->setObjectName(QStringLiteral("footer"));
    layout->addWidget(m_footer);
    m_footerButton =
        new OnboardingLinkButton(tr("Ouvrir les paramètres du système…"), TextStyle::callout);
    m_footerButton->setObjectName(QStringLiteral("openLoginItemsSettings"));
    layout->addWidget(m_footerButton, 0, Qt::AlignHCenter);
    connect(m_footerButton, &QAbstractButton::clicked, m_model,
            &OnboardingPermissionsStepModel::openLoginItemsSettings);
    return block;
}

// The cast gives the conditional one common type, as the label and the button are of different
// classes.
QWidget* OnboardingPermissionsStep::accessibilityControl() const {
    return m_model->accessibilityGranted() ? static_cast<QWidget*>(m_accessibilityGranted)
                                           : m_allowAccessibility;
}

// Names the widget the user can act on or read as the result. For a denied state that is the link,
// not the "Désactivées" label, which the refresh handles separately.
QWidget* OnboardingPermissionsStep::notificationControl() const {
    using Control = OnboardingPermissionsStepModel::NotificationControl;
    switch (m_model->notificationControl()) {
    case Control::granted:
        return m_notificationsGranted;
    case Control::denied:
        return m_openNotificationSettings;
    case Control::askable:
        // Leaves the switch for the final return, which also gives the function a result after the
        // last case.
        break;
    }
    return m_allowNotifications;
}

// Entering the page marks it as shown, which makes the model read the permissions again; the
// result arrives through the refresh.
void OnboardingPermissionsStep::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window shown again from the taskbar is the same visit.
    if (!event->spontaneous())
        m_model->setShown(true);
}

void OnboardingPermissionsStep::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Minimized, the assistant still comes back to the front when access is granted.
    if (!event->spontaneous())
        m_model->setShown(false);
}

// Copies the model's whole state into the widgets and can be run any number of times. It changes
// nothing in the model, so it may be called from the model's own signal.
void OnboardingPermissionsStep::refresh() {
    // The casts give the list a single element type. Comparing each pointer with the chosen
    // control leaves exactly one of the two visible.
    for (QWidget* control : {static_cast<QWidget*>(m_accessibilityGranted),
                             static_cast<QWidget*>(m_allowAccessibility)})
        control->setVisible(control == accessibilityControl());
    // When notifications are denied, for example, the link matches and is shown, while the granted
    // label and the button are hidden.
    for (QWidget* control : {static_cast<QWidget*>(m_notificationsGranted),
                             static_cast<QWidget*>(m_openNotificationSettings),
                             static_cast<QWidget*>(m_allowNotifications)})
        control->setVisible(control == notificationControl());
    // This label accompanies the link instead of replacing it, so it can't be part of the loop
    // above, which would hide it.
    m_notificationsDenied->setVisible(notificationControl() == m_openNotificationSettings);
    m_loginSwitch->setChecked(m_model->launchesAtLogin());

    using Footer = OnboardingPermissionsStepModel::Footer;
    const Footer footer = m_model->footer();
    // An error is coloured as such; the approval request, the accessibility hint and the empty
    // text share the secondary tone.
    m_footer->setStatus(m_model->footerText(), footer == Footer::loginError
                                                   ? OnboardingStatusText::Tone::error
                                                   : OnboardingStatusText::Tone::secondary);
    m_footerButton->setVisible(footer == Footer::loginApproval);
}
