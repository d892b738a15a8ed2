#pragma once

#include <QWidget>

class AppModel;
class KeyEventMonitoring;
class KeyboardLayoutProviding;
class QPushButton;
class ScreenReaderAnnouncer;
class SettingsGroup;
class ShortcutRecorderView;
class ShortcutSectionModel;

// The "Raccourci clavier" section: the recorder control of the one global shortcut, the way back
// to Alt+T, and a footer that says what is happening. A refused combination is also read out.
class ShortcutSection final : public QWidget {
    Q_OBJECT

public:
    // `monitoring` gives the recorder the application's key events; `layout` is the keyboard
    // layout the model captions the shortcut with. All three must outlive the section.
    ShortcutSection(AppModel& model, KeyEventMonitoring& monitoring,
                    const KeyboardLayoutProviding& layout, QWidget* parent = nullptr);
    ~ShortcutSection() override;

    ShortcutSectionModel& model() const { return *m_model; }
    ShortcutRecorderView* recorderView() const { return m_recorderView; }
    QPushButton* resetButton() const { return m_reset; }
    SettingsGroup* group() const { return m_group; }

private:
    void showShortcut();
    void showFooter();

    ShortcutSectionModel* m_model;
    SettingsGroup* m_group;
    ShortcutRecorderView* m_recorderView;
    QWidget* m_resetRow;
    QPushButton* m_reset;
    ScreenReaderAnnouncer* m_announcer;
};
