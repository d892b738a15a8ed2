/*
 * Shows the accessibility and notification permissions as two rows, each with several alternative
 * contents of which one is visible. The buttons send requests to the model, and its `changed`
 * signal runs refresh(), which asks accessibilityContent() and notificationsContent() for the
 * content that fits and hides the others. The model is also told when the section is shown or
 * hidden and when the application becomes active, for instance on the user's return from the
 * desktop's settings.
 */
#include "PermissionsSection.h"

#include "GrantedLabel.h"
#include "PermissionsSectionModel.h"
#include "SettingsGroup.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* button(const QString& text, const QString& name, const QString& row) {
    // Made without a parent; the layout it is added to gives it one, and with it an owner.
    auto* made = new QPushButton(text);
    made->setObjectName(name);
    made->setAutoDefault(false);
    // Both rows have an "Autoriser…": the row tells them apart.
    made->setAccessibleDescription(row);
    return made;
}

// The content of a row: its alternatives side by side, of which only one is shown at a time.
QWidget* alternatives(std::initializer_list<QWidget*> widgets) {
    auto* content = new QWidget;
    auto* layout = new QHBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding a widget to the layout makes it a child of `content`, so the alternatives are deleted
    // with their row.
    for (QWidget* widget : widgets)
        layout->addWidget(widget, 0, Qt::AlignVCenter);
    return content;
}

} // namespace

PermissionsSection::PermissionsSection(AccessibilityPermission& permission,
                                       FailureNotifier& notifier, OpenURL openURL, QWidget* parent)
    : QWidget(parent)
    , m_model(new PermissionsSectionModel(permission, notifier, std::move(openURL), this))
    , m_group(new SettingsGroup(tr("Autorisations"), this))
    , m_accessibilityGranted(new GrantedLabel(tr("Autorisée")))
    , m_allowAccessibility(
          button(tr("Autoriser…"), QStringLiteral("allowAccessibility"), tr("Accessibilité")))
    , m_notificationsGranted(new GrantedLabel(tr("Autorisée")))
    , m_notificationsDenied(new QWidget)
    , m_allowNotifications(
          button(tr("Autoriser…"), QStringLiteral("allowNotifications"), tr("Notifications"))) {
    setObjectName(QStringLiteral("permissionsSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_group);

    // Both alternatives go into the row here and stay there; later changes only alter which one is
    // visible.
    m_group->addRow(tr("Accessibilité"),
                    alternatives({m_accessibilityGranted, m_allowAccessibility}));

    // The label and the button beside it need no members: they appear and disappear with
    // `m_notificationsDenied`, which holds them.
    auto* off = new QLabel(tr("Désactivées"));
    off->setTextFormat(Qt::PlainText);
    QPushButton* openSettings =
        button(tr("Ouvrir les paramètres du système…"), QStringLiteral("openNotificationSettings"),
               tr("Notifications"));
    auto* deniedLayout = new QHBoxLayout(m_notificationsDenied);
    deniedLayout->setContentsMargins(0, 0, 0, 0);
    deniedLayout->addWidget(off, 0, Qt::AlignVCenter);
    deniedLayout->addWidget(openSettings, 0, Qt::AlignVCenter);
    m_group->addRow(
        tr("Notifications"),
        alternatives({m_notificationsGranted, m_notificationsDenied, m_allowNotifications}));
    // Set once, as this text does not depend on either permission.
    m_group->setFooter(tr("Les notifications signalent les traductions qui échouent."));

    connect(m_allowAccessibility, &QPushButton::clicked, m_model,
            &PermissionsSectionModel::requestAccessibility);
    connect(m_allowNotifications, &QPushButton::clicked, m_model,
            &PermissionsSectionModel::requestNotifications);
    connect(openSettings, &QPushButton::clicked, m_model,
            &PermissionsSectionModel::openNotificationSettings);
    connect(m_model, &PermissionsSectionModel::changed, this, &PermissionsSection::refresh);
    // The section is the context object, so the lambda, which uses `m_model`, is not called after
    // the section is gone.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    m_model->applicationBecameActive();
            });
    // Until this first call no alternative has been hidden, and a row would show all of its
    // contents together.
    refresh();
}

PermissionsSection::~PermissionsSection() = default;

QWidget* PermissionsSection::accessibilityContent() const {
    // The two widgets have different classes, so one is cast for the conditional to have a common
    // type.
    return m_model->accessibilityGranted() ? static_cast<QWidget*>(m_accessibilityGranted)
                                           : m_allowAccessibility;
}

QWidget* PermissionsSection::notificationsContent() const {
    // There is no default case, so a compiler can warn when a new state is added to the enum.
    // `askable` leaves the switch for the return below, which also gives the function a result on
    // every path.
    switch (m_model->notificationRow()) {
    case PermissionsSectionModel::NotificationRow::granted:
        return m_notificationsGranted;
    case PermissionsSectionModel::NotificationRow::denied:
        return m_notificationsDenied;
    case PermissionsSectionModel::NotificationRow::askable:
        break;
    }
    return m_allowNotifications;
}

void PermissionsSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Told after the base class has handled the event; hideEvent() keeps the same order.
    m_model->setShown(true);
}

void PermissionsSection::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_model->setShown(false);
}

void PermissionsSection::refresh() {
    // Each widget is compared with the one that fits, so exactly one of the two is left visible.
    // Without the permission, the label is hidden and the button shown.
    for (QWidget* content : {static_cast<QWidget*>(m_accessibilityGranted),
                             static_cast<QWidget*>(m_allowAccessibility)})
        content->setVisible(content == accessibilityContent());
    // The same for three contents: when notifications are denied, the "Désactivées" group stays
    // and both the granted label and "Autoriser…" are hidden. The casts give the list one element
    // type, which its deduction needs.
    for (QWidget* content : {static_cast<QWidget*>(m_notificationsGranted), m_notificationsDenied,
                             static_cast<QWidget*>(m_allowNotifications)})
        content->setVisible(content == notificationsContent());
}
