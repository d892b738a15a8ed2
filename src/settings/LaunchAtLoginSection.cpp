/*
 * Builds the login section as a group of two rows, a switch and a trailing button, and mirrors its
 * model into them. A flip or a click calls the model, and the model's changed() signal runs
 * refresh(), which copies the model's values into the widgets. Show, hide and activation events
 * are passed on to the model, which keeps the state.
 */
#include "LaunchAtLoginSection.h"

#include "FormSwitch.h"
#include "LaunchAtLoginSectionModel.h"
#include "SettingsGroup.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

LaunchAtLoginSection::LaunchAtLoginSection(LaunchAtLogin& launchAtLogin, QWidget* parent)
    : QWidget(parent)
    , m_model(new LaunchAtLoginSectionModel(launchAtLogin, this))
    , m_group(new SettingsGroup(tr("Ouverture de session"), this))
    , m_toggle(new FormSwitch(tr("Ouvrir Vernel à l'ouverture de session")))
    , m_approvalRow(new QWidget)
    , m_approval(new QPushButton(tr("Ouvrir les paramètres du système…"), m_approvalRow)) {
    setObjectName(QStringLiteral("launchAtLoginSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_group);

    m_toggle->setObjectName(QStringLiteral("launchAtLogin"));
    m_group->addRow(m_toggle);
    auto* approvalLayout = new QHBoxLayout(m_approvalRow);
    approvalLayout->setContentsMargins(0, 0, 0, 0);
    approvalLayout->addStretch(1);
    approvalLayout->addWidget(m_approval);
    m_approval->setObjectName(QStringLiteral("openLoginSettings"));
    // Inside a QDialog a push button is auto-default, so Enter could otherwise press it.
    m_approval->setAutoDefault(false);
    m_group->addRow(m_approvalRow);

    // Only the user's flips change the login item; the status shown follows what it reports,
    // also when a change fails and leaves it as it was.
    connect(m_toggle, &FormSwitch::flipped, this, [this](bool enabled) {
        m_model->setEnabled(enabled);
        // The switch has already moved when this runs; reading isOn() back corrects it even if no
        // changed() arrives.
        m_toggle->showState(m_model->isOn());
    });
    connect(m_approval, &QPushButton::clicked, m_model,
            &LaunchAtLoginSectionModel::openSystemSettings);
    connect(m_model, &LaunchAtLoginSectionModel::changed, this, &LaunchAtLoginSection::refresh);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    m_model->applicationBecameActive();
            });
    // Fills the widgets once, as no changed() has reached the section yet.
    refresh();
}

LaunchAtLoginSection::~LaunchAtLoginSection() = default;

void LaunchAtLoginSection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_model->setShown(true);
}

void LaunchAtLoginSection::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_model->setShown(false);
}

void LaunchAtLoginSection::refresh() {
    m_toggle->showState(m_model->isOn());
    // Hiding the whole row, not just its button, also removes the hairline the group draws for it.
    m_approvalRow->setVisible(m_model->showsApproval());
    m_group->setFooter(m_model->footer());
    m_group->setMessage(m_model->message());
}
