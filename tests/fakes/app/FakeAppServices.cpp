/*
 * Joins the fakes into the set of services that the model is built from. The set refers to objects
 * owned here, so what a test later changes on a fake shows through it. The update controller comes
 * later, when the model runs the factory.
 */
#include "FakeAppServices.h"

#include "LanguageCatalog.h"

FakeAppServices::FakeAppServices()
    // The default shortcut's key (t on a US layout).
    : keyboardLayout(std::make_unique<FakeKeyboardLayout>(
          QHash<quint32, QString>{{17, QStringLiteral("t")}})) {
    // Tests start with access granted and a key stored; one that needs the opposite changes these
    // before building the model.
    accessibilityTrust->trusted = true;
    keyStore->key = QStringLiteral("key");
}

AppServices FakeAppServices::take() {
    return AppServices{
        .loginItem = *loginItem,
        .accessibilityTrust = *accessibilityTrust,
        .keyStore = *keyStore,
        .translator = *translator,
        .keyVerifier = *keyVerifier,
        .languageLister = *languageLister,
        .keyRelay = keyRelay,
        .languageCachePath = cacheDir.filePath(QStringLiteral("deepl-languages.json")),
        .shippedLanguagesPath = LanguageCatalog::shippedListResourcePath(),
        .defaults = *defaults,
        .hotKeyCenter = *hotKeyCenter,
        .keyboardLayout = *keyboardLayout,
        .systemShortcuts = *systemShortcuts,
        .notificationCenter = *notificationCenter,
        .updateControllerFactory =
            [this](UpdatePresentationDelegate& delegate) {
                auto controller = std::make_unique<FakeUpdaterController>(&delegate);
                // Taken before the move below empties `controller`. The caller owns the object, so
                // this pointer is valid only as long as the caller keeps it.
                updaterController = controller.get();
                return std::unique_ptr<UpdaterControlling>(std::move(controller));
            },
        .selectionReader = *selectionReader,
        .textReplacer = *textReplacer,
        .desktop = desktop,
        .clock = clock,
    };
}
