#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class OnboardingRowButton;
class QHBoxLayout;
class QLabel;

// The last page. With a key stored: Vernel is ready, and how to make a first translation, the
// shortcut drawn as key caps. Without one: only the key is missing, and where to add it. Both show
// where Vernel lives afterwards, with a row that opens Settings.
class OnboardingReadyStep final : public QWidget {
    Q_OBJECT

public:
    struct Shortcut {
        QString caption;  // "Alt+T"
        QStringList caps; // {"Alt", "T"}
    };

    // `showSettings` opens the Settings window and brings it to the front; `iconWidth` is the
    // width of the rows' symbol column at the default text size.
    OnboardingReadyStep(Shortcut shortcut, bool hasAPIKey, std::function<void()> showSettings,
                        qreal iconWidth = 24, QWidget* parent = nullptr);

    void setShortcut(const Shortcut& shortcut);
    void setHasAPIKey(bool hasAPIKey);

    QLabel& title() const { return *m_title; }
    QLabel& message() const { return *m_message; }
    // The try-it card with the key caps, or the add-key card.
    QWidget& firstCard() const { return *m_firstCard; }
    OnboardingRowButton& settingsRow() const { return *m_settingsRow; }

private:
    void updateTexts();
    QWidget* makeFirstCard() const;

    Shortcut m_shortcut;
    bool m_hasAPIKey;
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    QHBoxLayout* m_cards = nullptr;
    QWidget* m_firstCard = nullptr;
    OnboardingRowButton* m_settingsRow = nullptr;
};
