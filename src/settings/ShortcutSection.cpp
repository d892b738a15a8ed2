/*
 * Lays out the shortcut row and the reset row, and copies the state of a ShortcutSectionModel into
 * them. User actions go to the model or its recorder; the model's signals come back to
 * showShortcut and showFooter, which read the current values from the model again. Refusals take a
 * second path, from the model's announcement signal straight to the screen reader announcer.
 */
#include "ShortcutSection.h"

#include "ScreenReaderAnnouncer.h"
#include "SettingsGroup.h"
#include "ShortcutRecorderView.h"
#include "ShortcutSectionModel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// Member order matters here: the model has to exist before the view that refers to its recorder,
// and the reset row before the button that takes it as parent.
ShortcutSection::ShortcutSection(AppModel& model, KeyEventMonitoring& monitoring,
                                 const KeyboardLayoutProviding& layout, QWidget* parent)
    : QWidget(parent)
    , m_model(new ShortcutSectionModel(model, monitoring, layout, this))
    , m_group(new SettingsGroup(tr("Raccourci clavier"), this))
    , m_recorderView(new ShortcutRecorderView(m_model->recorder()))
    , m_resetRow(new QWidget)
    , m_reset(new QPushButton(tr("Rétablir Alt+T"), m_resetRow))
    , m_announcer(new ScreenReaderAnnouncer(this)) {
    setObjectName(QStringLiteral("shortcutSection"));
    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->setContentsMargins(0, 0, 0, 0);
    layoutBox->addWidget(m_group);

    m_group->addRow(tr("Traduire et remplacer la sélection"), m_recorderView);

    auto* resetLayout = new QHBoxLayout(m_resetRow);
    resetLayout->setContentsMargins(0, 0, 0, 0);
    resetLayout->addStretch(1);
    resetLayout->addWidget(m_reset);
    m_reset->setObjectName(QStringLiteral("resetShortcut"));
    m_reset->setAutoDefault(false);
    m_group->addRow(m_resetRow);

    connect(m_reset, &QPushButton::clicked, m_model, &ShortcutSectionModel::resetToDefault);
    connect(m_model, &ShortcutSectionModel::shortcutChanged, this, &ShortcutSection::showShortcut);
    connect(m_model, &ShortcutSectionModel::showsResetChanged, this,
            &ShortcutSection::showShortcut);
    connect(m_model, &ShortcutSectionModel::footerChanged, this, &ShortcutSection::showFooter);
    connect(m_model, &ShortcutSectionModel::announcement, m_announcer,
            &ScreenReaderAnnouncer::announce);
    showShortcut();
    showFooter();
}

ShortcutSection::~ShortcutSection() {
    // While the model, the view and this section are all still whole.
    m_model->recorder().end();
}

// Serves two signals. When the shortcut leaves its default, the model emits shortcutChanged before
// it updates showsReset, so the first call shows the new caption and the second reveals the reset
// row.
void ShortcutSection::showShortcut() {
    m_recorderView->setShortcut(m_model->shortcut(), m_model->spokenShortcut());
    m_resetRow->setVisible(m_model->showsReset());
}

void ShortcutSection::showFooter() {
    m_group->setFooter(m_model->footer());
    m_group->setMessage(m_model->message());
    // The model updates the footer before it emits an announcement, so this clears an outdated
    // text and not the one about to be read out.
    if (m_model->message().isEmpty())
        m_announcer->clear();
}
