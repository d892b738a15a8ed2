#pragma once

#include "CancellationToken.h"
#include "DeepLLanguage.h"
#include "SourceLanguage.h"

#include <QList>
#include <QLocale>
#include <QObject>

#include <memory>
#include <optional>

class LanguageCatalog;
class SettingsStore;

// The view state of the language section: the rows of the source and target pickers (the stored
// choice always among them), the footer of a failed refresh, and the refresh asked for each time
// the section is shown, cancelled when it is hidden or goes away. Main thread only.
class TranslationSectionModel : public QObject {
    Q_OBJECT

public:
    struct Choice {
        // The picker's tag: empty for automatic detection.
        QString code;
        QString title;
    };

    TranslationSectionModel(SettingsStore& settings, LanguageCatalog& catalog,
                            QLocale locale = QLocale(), QObject* parent = nullptr);
    ~TranslationSectionModel() override;

    // The list a picker shows: `list` unchanged when there is no current code or the list holds it
    // (exact, case-sensitive), else `list` with a language of that code appended.
    static QList<DeepLLanguage> languages(const std::optional<QString>& including,
                                          const QList<DeepLLanguage>& list, bool asSource);

    // Automatic detection first (a divider follows it), then the source languages.
    QList<Choice> sourceChoices() const;
    QList<Choice> targetChoices() const;
    // Positions of the stored choices among the rows above.
    int sourceIndex() const;
    int targetIndex() const;
    // The user picked the row at `index`: stored when it differs from the current choice.
    void chooseSource(int index);
    void chooseTarget(int index);

    // Empty unless the last refresh of the list failed.
    QString footer() const;

    // Refreshes the list when it is stale; a refresh still running from an earlier showing is
    // left alone.
    void sectionShown();
    // Cancels what the section started.
    void sectionHidden();

signals:
    void choicesChanged();
    void footerChanged();

private:
    QList<Choice> choicesOf(const QList<DeepLLanguage>& languages) const;

    SettingsStore& m_settings;
    LanguageCatalog& m_catalog;
    QLocale m_locale;
    std::unique_ptr<CancellationSource> m_refresh;
};
