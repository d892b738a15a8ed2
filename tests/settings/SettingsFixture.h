#pragma once

#include "AppModel.h"
#include "FakeAppServices.h"
#include "SettingsStore.h"
#include "TranslationMode.h"

#include <QStringList>

#include <memory>

// A mode made of a name and instruction texts.
inline TranslationMode makeMode(const QString& name, const QStringList& instructions = {}) {
    TranslationMode mode;
    mode.name = name;
    for (const QString& text : instructions)
        mode.instructions.append({QUuid::createUuid(), text});
    return mode;
}

// `count` instruction texts "i1", "i2"...
inline QStringList someInstructions(int count) {
    QStringList texts;
    for (int i = 1; i <= count; ++i)
        texts << QStringLiteral("i%1").arg(i);
    return texts;
}

// The application model over fakes, with the settings stored before it is built.
struct SettingsFixture {
    FakeAppServices fakes;
    std::unique_ptr<AppModel> model;

    // Stores `modes`, the one at `active` active.
    void storeModes(const QList<TranslationMode>& modes, int active = 0) {
        fakes.defaults->setValue(SettingsStore::modesKey, TranslationMode::encodeList(modes));
        fakes.defaults->setValue(SettingsStore::activeModeIDKey,
                                 modes.at(active).id.toString(QUuid::WithoutBraces).toUpper());
    }
    void storeCommonInstructions(const QStringList& texts) {
        fakes.defaults->setValue(SettingsStore::commonInstructionsKey, texts);
    }
    AppModel& build() {
        model = std::make_unique<AppModel>(fakes.take());
        return *model;
    }
    SettingsStore& settings() const { return model->settings(); }
    const TranslationMode& modeAt(int index) const { return settings().modes().at(index); }
    // What the application does when it wants the Settings window shown.
    void requestSettings() {
        model->handleNotificationAction(FailureNotification::Action::openSettings);
    }
};
