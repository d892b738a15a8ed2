/*
 * Builds every row once, for both the stored and the missing key, then only shows or hides them.
 * Typing, Return and the buttons call the model; its change signals all lead to refresh(), which
 * reads the whole state again and updates the widgets from it. Showing, hiding and activation of
 * the application are passed on to the model as well. Deletion takes a detour through a
 * confirmation that does not block the event loop.
 */
#include "APIKeySection.h"

#include "APIKeySectionModel.h"
#include "DeepLWebPages.h"
#include "LinkButton.h"
#include "SettingsGroup.h"
#include "UsageGaugeView.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The format is set because a QLabel left on its default guesses whether its text is rich text and
// would render markup found in it.
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A row whose widgets sit at its trailing edge.
QWidget* trailingRow(std::initializer_list<QWidget*> leading, QWidget* trailing) {
    // The row is made without a parent and takes over the widgets through its layout, so the
    // caller must place it in a parent. With an empty `leading`, the stretch alone pushes
    // `trailing` to the edge.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : leading)
        layout->addWidget(widget);
    layout->addStretch(1);
    layout->addWidget(trailing);
    return row;
}

} // namespace

APIKeySection::APIKeySection(AppModel& model, OpenURL openURL, QWidget* parent)
    : QWidget(parent)
    , m_model(new APIKeySectionModel(model, this))
    , m_openURL(std::move(openURL))
    , m_group(new SettingsGroup(tr("DeepL"), this))
    , m_gauge(new UsageGaugeView)
    , m_delete(new QPushButton(tr("Supprimer la clé…")))
    , m_keyField(new QLineEdit)
    , m_busy(new QProgressBar)
    , m_verifying(plainLabel(tr("Vérification auprès de DeepL…")))
    , m_save(new QPushButton(tr("Enregistrer")))
    , m_keysLink(
          new LinkButton(tr("Gérer vos clés sur") + QLatin1Char(' ') + DeepLWebPages::host())) {
    setObjectName(QStringLiteral("apiKeySection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_group);

    m_group->addRow(tr("État"), plainLabel(tr("Clé enregistrée")));
    // The new row is looked up as the last one, so this must directly follow its addRow(). The
    // whole row is kept so that refresh() can hide the caption along with its value.
    m_stateRow = m_group->rowAt(m_group->rowCount() - 1);
    m_group->addRow(m_gauge);
    m_keysLink->setObjectName(QStringLiteral("keysLink"));
    m_delete->setObjectName(QStringLiteral("deleteKey"));
    // In a dialog, an auto-default button may answer Return. Return in the key field is already
    // connected to save().
    m_delete->setAutoDefault(false);
    m_deleteRow = trailingRow({}, m_delete);
    m_group->addRow(m_deleteRow);

    m_keyField->setObjectName(QStringLiteral("keyField"));
    m_keyField->setEchoMode(QLineEdit::Password);
    m_keyField->setPlaceholderText(tr("Collez votre clé DeepL"));
    m_keyField->setMinimumWidth(260);
    m_group->addRow(tr("Clé API"), m_keyField);
    m_keyRow = m_group->rowAt(m_group->rowCount() - 1);
    // An empty range turns the bar into a busy indicator without a percentage.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedSize(48, 8);
    m_busy->setAccessibleName(tr("Vérification auprès de DeepL…"));
    m_save->setObjectName(QStringLiteral("saveKey"));
    m_save->setAutoDefault(false);
    m_saveRow = trailingRow({m_busy, m_verifying}, m_save);
    m_group->addRow(m_saveRow);
    m_group->setFooter(tr("La clé est conservée dans le trousseau de clés de votre session."));
    // The link closes the footer, after the notes of the group, and comes last with Tab.
    auto* linkRow = new QHBoxLayout;
    linkRow->setContentsMargins(0, 0, 0, 0);
    linkRow->addWidget(m_keysLink);
    linkRow->addStretch(1);
    layout->addLayout(linkRow);

    // textEdited, unlike textChanged, stays silent on setText(), so the draft that refresh()
    // writes into the field is not sent back to the model.
    connect(m_keyField, &QLineEdit::textEdited, m_model, &APIKeySectionModel::setDraftKey);
    connect(m_keyField, &QLineEdit::returnPressed, m_model, &APIKeySectionModel::save);
    connect(m_save, &QPushButton::clicked, m_model, &APIKeySectionModel::save);
    connect(m_delete, &QPushButton::clicked, this, &APIKeySection::confirmDeletion);
    connect(m_keysLink, &QPushButton::clicked, this, [this] {
        if (m_openURL)
            m_openURL(DeepLWebPages::apiKeys());
    });
    // One operation can emit several of these signals, so refresh() may run several times in a row
    // and has to give the same result each time.
    for (auto signal :
         {&APIKeySectionModel::draftKeyChanged, &APIKeySectionModel::hasStoredKeyChanged,
          &APIKeySectionModel::isVerifyingChanged, &APIKeySectionModel::canSaveChanged,
          &APIKeySectionModel::messageChanged, &APIKeySectionModel::usageChanged})
        connect(m_model, signal, this, &APIKeySection::refresh);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    m_model->applicationBecameActive();
            });
    // Must stay last: refresh() uses the row pointers, which get their values only in the body
    // above.
    applyStyle();
    refresh();
}

APIKeySection::~APIKeySection() = default;

void APIKeySection::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyStyle();
}

// The label's own WindowText colour no longer follows the inherited palette, so it is worked out
// again at each palette change.
void APIKeySection::applyStyle() {
    QPalette dim = m_verifying->palette();
    dim.setColor(QPalette::WindowText, SettingsGroup::secondaryTextColor(palette()));
    m_verifying->setPalette(dim);
}

void APIKeySection::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_model->setShown(true);
}

void APIKeySection::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_model->setShown(false);
}

QMessageBox* APIKeySection::deleteConfirmation() const {
    return m_confirmation;
}

void APIKeySection::confirmDeletion() {
    // A second request leaves the open box alone. The box deletes itself on closing, which clears
    // the QPointer and lets the next request through.
    if (m_confirmation)
        return;
    m_confirmation = new QMessageBox(QMessageBox::Warning, tr("Supprimer la clé DeepL ?"),
                                     tr("Supprimer la clé DeepL ?"), QMessageBox::NoButton, this);
    m_confirmation->setObjectName(QStringLiteral("deleteKeyConfirmation"));
    m_confirmation->setTextFormat(Qt::PlainText);
    m_confirmation->setInformativeText(
        tr("Vernel ne pourra plus traduire tant qu'une nouvelle clé n'aura pas été enregistrée."));
    QPushButton* remove = m_confirmation->addButton(tr("Supprimer"), QMessageBox::DestructiveRole);
    QPushButton* cancel = m_confirmation->addButton(tr("Annuler"), QMessageBox::RejectRole);
    // Return and Escape both land on the cancel button, so neither removes the key by accident.
    m_confirmation->setDefaultButton(cancel);
    m_confirmation->setEscapeButton(cancel);
    m_confirmation->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_confirmation, &QMessageBox::buttonClicked, this,
            [this, remove](QAbstractButton* clicked) {
                if (clicked == remove)
                    m_model->deleteKey();
            });
    // Returns at once, with the box modal to its window; the answer arrives later through
    // buttonClicked.
    m_confirmation->open();
}

void APIKeySection::refresh() {
    const bool stored = m_model->hasStoredKey();
    const bool verifying = m_model->isVerifying();
    // Disabled, the field and its button would hand the keyboard on to the link to DeepL's pages.
    // The field stays where it is, read-only while its key is verified, and takes the keyboard
    // back from the button that started the verification; once the key is saved the keyboard goes
    // to what takes the entry's place.
    const bool entryHadFocus = m_keyField->hasFocus() || m_save->hasFocus();
    // Focus was read above, before any row changes, because hiding a focused widget moves the
    // focus away.
    m_stateRow->setVisible(stored);
    const auto& usage = m_model->usage();
    if (usage)
        m_gauge->setUsage(*usage);
    m_gauge->setVisible(stored && usage.has_value());
    m_deleteRow->setVisible(stored);
    // Runs after the delete row is shown, so that its button can take the focus, and before the
    // entry rows are hidden or the save button is disabled, either of which would send the focus
    // elsewhere. A stored key wins over a running verification.
    if (entryHadFocus && stored)
        m_delete->setFocus(Qt::OtherFocusReason);
    else if (entryHadFocus && verifying)
        m_keyField->setFocus(Qt::OtherFocusReason);

    m_keyRow->setVisible(!stored);
    m_saveRow->setVisible(!stored);
    // setText() moves the cursor to the end and drops the undo history, so it is skipped when the
    // texts agree, as they do when the user's own typing comes back. A draft emptied after saving
    // differs and clears the field.
    if (m_keyField->text() != m_model->draftKey())
        m_keyField->setText(m_model->draftKey());
    m_keyField->setReadOnly(verifying);
    m_busy->setVisible(verifying);
    m_verifying->setVisible(verifying);
    m_save->setEnabled(m_model->canSave());
    m_group->setMessage(m_model->message());
}
