/*
 * Shows the view-model's language choices in two pickers and passes the user's picks back to it.
 * Data flows one way through fillPickers, which runs at construction and on each choicesChanged,
 * and the other way through the choose lambdas. The source picker's divider counts as an item, so
 * its indexes are converted in both directions. Showing and hiding the section tell the view-model
 * when to start and stop its refresh.
 */
#include "TranslationSection.h"

#include "FormPicker.h"
#include "ListSelectionChoice.h"
#include "TranslationSectionModel.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <QStringList>

namespace {

// Whether `box` already shows `choices` (with the divider the source picker has).
bool shows(const QComboBox* box, const QList<TranslationSectionModel::Choice>& choices,
           bool dividerAfterFirst) {
    QStringList texts;
    QStringList codes;
    for (int i = 0; i < box->count(); ++i) {
        // Item 1 is the separator, which matches no choice.
        if (dividerAfterFirst && i == 1)
            continue;
        texts << box->itemText(i);
        codes << box->itemData(i).toString();
    }
    if (texts.size() != choices.size())
        return false;
    for (qsizetype i = 0; i < choices.size(); ++i)
        if (texts.at(i) != choices.at(i).title || codes.at(i) != choices.at(i).code)
            return false;
    return true;
}

void fill(QComboBox* box, const QList<TranslationSectionModel::Choice>& choices, int selected,
          bool dividerAfterFirst) {
    // Keeps the index changes of clear, addItem and setCurrentIndex from reaching the box's
    // listeners.
    const QSignalBlocker quiet(box);
    // With the same rows only the selection moves, and the items are not torn down and rebuilt.
    if (shows(box, choices, dividerAfterFirst)) {
        box->setCurrentIndex(selected);
        return;
    }
    box->clear();
    for (qsizetype i = 0; i < choices.size(); ++i) {
        box->addItem(choices.at(i).title, choices.at(i).code);
        if (i == 0 && dividerAfterFirst)
            box->insertSeparator(1);
    }
    // Needed even for the first row chosen, as adding to an emptied box selects an item by itself.
    box->setCurrentIndex(selected);
}

// The separator takes a place among the source picker's items.
int sourceChoiceAt(int itemIndex) {
    // Item 2, the first after the divider, is choice 1; items 0 and 1 and the "no item" index -1
    // give choice 0.
    return itemIndex <= 0 ? 0 : itemIndex - 1;
}

// The inverse for real rows: choice 0 stays at item 0, choice 1 goes to item 2.
int sourceItemAt(int choiceIndex) {
    return choiceIndex <= 0 ? 0 : choiceIndex + 1;
}

} // namespace

TranslationSection::TranslationSection(std::unique_ptr<TranslationSectionModel> model,
                                       QWidget* parent)
    : SettingsGroup(tr("Traduction"), parent)
    , m_model(std::move(model)) {
    m_source = new FormPicker;
    m_target = new FormPicker;
    addRow(tr("Langue source"), m_source);
    addRow(tr("Langue cible"), m_target);

    // Only the user's choice writes: `activated` or an assistive technology's selection, never
    // the index changes of a refill.
    const auto chooseSource = [this](int index) { m_model->chooseSource(sourceChoiceAt(index)); };
    // The target picker has no divider, so item and choice indexes are the same.
    const auto chooseTarget = [this](int index) { m_model->chooseTarget(index); };
    connect(m_source, &QComboBox::activated, this, chooseSource);
    connect(m_target, &QComboBox::activated, this, chooseTarget);
    chooseOnListSelection(*m_source, chooseSource);
    chooseOnListSelection(*m_target, chooseTarget);
    connect(m_model.get(), &TranslationSectionModel::choicesChanged, this,
            &TranslationSection::fillPickers);
    connect(m_model.get(), &TranslationSectionModel::footerChanged, this,
            [this] { setFooter(m_model->footer()); });
    // The signals tell of later changes only; the present state is drawn here, once both pickers
    // exist.
    fillPickers();
    setFooter(m_model->footer());
}

// Defined here because the unique_ptr needs the complete view-model type to delete it, and the
// header only declares it.
TranslationSection::~TranslationSection() = default;

void TranslationSection::fillPickers() {
    fill(m_source, m_model->sourceChoices(), sourceItemAt(m_model->sourceIndex()), true);
    fill(m_target, m_model->targetChoices(), m_model->targetIndex(), false);
}

void TranslationSection::showEvent(QShowEvent* event) {
    SettingsGroup::showEvent(event);
    m_model->sectionShown();
}

void TranslationSection::hideEvent(QHideEvent* event) {
    SettingsGroup::hideEvent(event);
    m_model->sectionHidden();
}
