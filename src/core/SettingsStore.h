#pragma once

#include "CustomInstruction.h"
#include "DeepLLanguage.h"
#include "KeyCombination.h"
#include "SourceLanguage.h"
#include "TranslationMode.h"
#include "TranslationOptions.h"

#include <QList>
#include <QObject>
#include <QUuid>

#include <functional>

class UserDefaults;

// Every preference of the user, read once from the user defaults at construction (checked,
// repaired, the legacy instruction list migrated) and written back on every assignment. Main
// thread only. Setters notify only on a change, but always write back.
class SettingsStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(SourceLanguage sourceLanguage READ sourceLanguage WRITE setSourceLanguage NOTIFY
                   sourceLanguageChanged)
    Q_PROPERTY(QString targetLanguageCode READ targetLanguageCode WRITE setTargetLanguageCode NOTIFY
                   targetLanguageCodeChanged)
    Q_PROPERTY(QList<TranslationMode> modes READ modes WRITE setModes NOTIFY modesChanged)
    Q_PROPERTY(
        QUuid activeModeID READ activeModeID WRITE setActiveModeID NOTIFY activeModeIDChanged)
    Q_PROPERTY(QList<CustomInstruction> commonInstructions READ commonInstructions WRITE
                   setCommonInstructions NOTIFY commonInstructionsChanged)
    Q_PROPERTY(KeyCombination translateShortcut READ translateShortcut WRITE setTranslateShortcut
                   NOTIFY translateShortcutChanged)
    Q_PROPERTY(
        bool showsDockIcon READ showsDockIcon WRITE setShowsDockIcon NOTIFY showsDockIconChanged)

public:
    static inline const QString sourceLanguageKey = QStringLiteral("translation.sourceLanguage");
    static inline const QString targetLanguageKey = QStringLiteral("translation.targetLanguage");
    static inline const QString modesKey = QStringLiteral("translation.modes");
    static inline const QString activeModeIDKey = QStringLiteral("translation.activeModeID");
    static inline const QString commonInstructionsKey =
        QStringLiteral("translation.commonInstructions");
    static inline const QString legacyInstructionsKey =
        QStringLiteral("translation.customInstructions");
    static inline const QString translateShortcutKey =
        QStringLiteral("shortcut.translateAndReplace");
    static inline const QString showsDockIconKey = QStringLiteral("app.showsDockIcon");

    // The languages that stored codes are checked against. Only a list that DeepL itself gave
    // (fetched, or cached from a fetch) can refuse a code: the shipped or built-in list may lack a
    // language the user chose from a newer one. From the catalog:
    // {catalog.languages(), catalog.fetchedAt().has_value()}.
    struct KnownLanguages {
        QList<DeepLLanguage> languages;
        bool fetchedFromDeepL = false;
    };
    enum class LanguageRole { source, target };

    SettingsStore(UserDefaults& defaults, KnownLanguages knownLanguages,
                  std::function<bool(const KeyCombination&)> isShortcutAcceptable,
                  QObject* parent = nullptr);

    const SourceLanguage& sourceLanguage() const { return m_sourceLanguage; }
    void setSourceLanguage(const SourceLanguage& source);
    const QString& targetLanguageCode() const { return m_targetLanguageCode; }
    void setTargetLanguageCode(const QString& code);
    const QList<TranslationMode>& modes() const { return m_modes; }
    // An empty list becomes one mode named "Message"; an active mode that is gone moves to the
    // first.
    void setModes(const QList<TranslationMode>& modes);
    const QUuid& activeModeID() const { return m_activeModeID; }
    // An identifier that names no mode becomes the first mode's.
    void setActiveModeID(const QUuid& id);
    const QList<CustomInstruction>& commonInstructions() const { return m_commonInstructions; }
    void setCommonInstructions(const QList<CustomInstruction>& instructions);
    const KeyCombination& translateShortcut() const { return m_translateShortcut; }
    void setTranslateShortcut(const KeyCombination& shortcut);
    bool showsDockIcon() const { return m_showsDockIcon; }
    void setShowsDockIcon(bool shows);

    // The options of one request: the common instructions then the active mode's, normalised.
    TranslationOptions translationOptions() const;
    // The mode named by activeModeID, else the first.
    const TranslationMode& activeMode() const;

    // Appends a mode named "Mode <count + 1>" without instructions and returns it.
    TranslationMode addMode();
    // Removes every mode with `id`; does nothing while fewer than two modes exist.
    void deleteMode(const QUuid& id);
    // The 1-based position of the first mode with `id`; 1 when none has it.
    int modePosition(const QUuid& id) const;
    // Whether the mode may get one more instruction, common instructions included in the count.
    bool canAddInstruction(const QUuid& modeID) const;
    // Whether every mode leaves room for one more common instruction.
    bool canAddCommonInstruction() const;

    // The stored code in the list's own letter case, the code unchanged when the list cannot judge
    // it, or nullopt when refused (empty, or missing from a list DeepL gave).
    static std::optional<QString>
    validatedLanguageCode(const QString& code, const KnownLanguages& known, LanguageRole role);

signals:
    void sourceLanguageChanged();
    void targetLanguageCodeChanged();
    void modesChanged();
    void activeModeIDChanged();
    void commonInstructionsChanged();
    void translateShortcutChanged();
    void showsDockIconChanged();

private:
    void loadSourceLanguage(const KnownLanguages& known);
    void loadTargetLanguage(const KnownLanguages& known);
    void loadCommonInstructions();
    void loadModes();
    void loadActiveMode();
    void loadShortcut(const std::function<bool(const KeyCombination&)>& isShortcutAcceptable);
    void loadDockIcon();

    std::optional<QList<CustomInstruction>> readInstructionList(const QString& key);
    std::optional<QString> readLanguageCode(const QString& key, const KnownLanguages& known,
                                            LanguageRole role);
    void discard(const QString& key);
    void saveModes();
    bool namesAMode(const QUuid& id) const;
    static TranslationMode messageMode(QList<CustomInstruction> instructions = {});

    UserDefaults& m_defaults;
    SourceLanguage m_sourceLanguage;
    QString m_targetLanguageCode = QStringLiteral("en-US");
    QList<TranslationMode> m_modes;
    QUuid m_activeModeID;
    QList<CustomInstruction> m_commonInstructions;
    KeyCombination m_translateShortcut = KeyCombination::defaultShortcut();
    bool m_showsDockIcon = true;
};
