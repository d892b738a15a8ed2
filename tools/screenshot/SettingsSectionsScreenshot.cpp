// Shows the shortcut, DeepL key, taskbar, login, updates and permissions sections over stand-in
// services, one under the other at the Settings window's width, and saves them as a PNG.
//
//   settings_sections_screenshot OUTPUT.png [--dark] [--state=ready|attention|recording|refused]
//   settings_sections_screenshot --serve [--state=...]
//
// --serve saves nothing and stays on screen until it is ended, for the tests that read the
// sections over the accessibility bus; it writes a line on its standard output for each change of
// the three switched settings: "showsDockIcon=false", "launchAtLogin=true", "automaticUpdates=...".
// ready: a stored key at 90 % of its quota, everything allowed. attention: no key and a refused
// one, a shortcut that failed at launch beside a custom one, permissions to ask for, a login item
// waiting for approval with an error. recording: a shortcut being recorded with Ctrl and Maj held,
// and a new key being verified. refused: going back to Alt+T, which another application holds.

#include "APIKeySection.h"
#include "APIKeySectionModel.h"
#include "AppModel.h"
#include "AppUpdater.h"
#include "DockIconSection.h"
#include "FakeAppServices.h"
#include "FakeGate.h"
#include "FakeKeyEventMonitor.h"
#include "LaunchAtLogin.h"
#include "LaunchAtLoginSection.h"
#include "LaunchAtLoginSectionModel.h"
#include "PermissionsSection.h"
#include "PreviewPalette.h"
#include "SettingsStore.h"
#include "ShortcutRecorder.h"
#include "ShortcutSection.h"
#include "ShortcutSectionModel.h"
#include "UpdatesSection.h"

#include <QApplication>
#include <QStyleFactory>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

namespace {

QString argumentValue(const QStringList& arguments, const QString& name, const QString& fallback) {
    for (const QString& argument : arguments)
        if (argument.startsWith(name + QLatin1Char('=')))
            return argument.mid(name.size() + 1);
    return fallback;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Vernel"));
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: settings_sections_screenshot OUTPUT.png|--serve [--dark] "
                             "[--state=ready|attention|recording|refused]\n");
        return 2;
    }
    const QString output = arguments.at(1);
    const QString state =
        argumentValue(arguments, QStringLiteral("--state"), QStringLiteral("ready"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    if (arguments.contains(QStringLiteral("--dark")))
        QApplication::setPalette(previewDarkPalette());
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));

    using Modifiers = KeyCombination::Modifiers;
    using Status = NotificationCentering::AuthorizationStatus;
    const bool attention = state == QLatin1String("attention");
    const bool recording = state == QLatin1String("recording");
    const bool refused = state == QLatin1String("refused");
    FakeAppServices fakes;
    // Holds the verification of the recording state's new key.
    FakeGate verification;
    fakes.languageLister->hold();
    fakes.keyVerifier->result = DeepLUsage{450000, 500000};
    fakes.loginItem->currentStatus = LoginItemService::Status::enabled;
    fakes.accessibilityTrust->trusted = !attention;
    fakes.notificationCenter->status = attention ? Status::denied : Status::authorized;
    if (attention) {
        fakes.keyStore->key.reset();
        fakes.keyVerifier->result = fail(TranslationError(TranslationError::Kind::invalidAPIKey));
        const KeyCombination custom{17, Modifiers::control | Modifiers::option};
        fakes.defaults->setValue(SettingsStore::translateShortcutKey, custom.toJson());
        fakes.hotKeyCenter->refuse(custom, HotKeyError::alreadyTaken());
        fakes.loginItem->currentStatus = LoginItemService::Status::requiresApproval;
        fakes.loginItem->failureCode = 7;
    }
    if (refused) {
        const KeyCombination custom{17, Modifiers::control | Modifiers::option};
        fakes.defaults->setValue(SettingsStore::translateShortcutKey, custom.toJson());
        fakes.hotKeyCenter->refuse(KeyCombination::defaultShortcut(), HotKeyError::alreadyTaken());
    }
    if (recording) {
        fakes.keyStore->key.reset();
        verification.close();
        fakes.keyVerifier->gate = &verification;
    }
    AppModel model(fakes.take());
    model.start();
    FakeKeyEventMonitor monitor;

    QWidget window;
    window.setWindowTitle(QStringLiteral("Réglages"));
    window.setFixedWidth(500);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(20);
    auto* shortcut = new ShortcutSection(model, monitor, *fakes.keyboardLayout);
    auto* key = new APIKeySection(model, [](const QUrl&) {});
    auto* login = new LaunchAtLoginSection(model.launchAtLogin());
    layout->addWidget(shortcut);
    layout->addWidget(key);
    layout->addWidget(new DockIconSection(model));
    layout->addWidget(login);
    layout->addWidget(new UpdatesSection(model.updater()));
    layout->addWidget(
        new PermissionsSection(model.permission(), model.failureNotifier(), [](const QUrl&) {}));
    layout->addStretch(1);
    window.show();

    if (attention) {
        key->model().setDraftKey(QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0:fx"));
        key->model().save();
        login->model().setEnabled(true);
    }
    if (refused)
        shortcut->model().resetToDefault();
    if (recording) {
        key->model().setDraftKey(QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0:fx"));
        key->model().save();
        shortcut->model().recorder().begin();
        monitor.flagsChanged(Modifiers::command | Modifiers::shift);
    }

    if (output == QLatin1String("--serve")) {
        const auto report = [](const char* setting, bool on) {
            std::printf("%s=%s\n", setting, on ? "true" : "false");
            std::fflush(stdout);
        };
        QObject::connect(&model.settings(), &SettingsStore::showsDockIconChanged, &window,
                         [&] { report("showsDockIcon", model.settings().showsDockIcon()); });
        QObject::connect(&model.launchAtLogin(), &LaunchAtLogin::statusChanged, &window, [&] {
            report("launchAtLogin",
                   model.launchAtLogin().status() == LoginItemService::Status::enabled);
        });
        QObject::connect(&model.updater(), &AppUpdater::automaticallyChecksForUpdatesChanged,
                         &window, [&](bool on) { report("automaticUpdates", on); });
        window.activateWindow();
        const int status = QApplication::exec();
        verification.open();
        return status;
    }
    QTimer::singleShot(500, &window, [&] {
        const bool saved = window.grab().save(output);
        QApplication::exit(saved ? 0 : 1);
    });
    const int status = QApplication::exec();
    verification.open();
    return status;
}
