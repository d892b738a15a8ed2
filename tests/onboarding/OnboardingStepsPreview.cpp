// Shows the assistant on its permissions, key or shortcut step in one of their states, over
// stand-in services, and saves it as a PNG, or stays on screen for the tests that read it over
// the accessibility bus.
//
//   onboarding_steps_preview OUTPUT.png|--serve --state=STATE [--dark]
//
// States: permissions (nothing granted yet), permissions-denied (access granted, notifications
// refused, opening at login on), permissions-approval (the login item waits for approval),
// permissions-error (switching opening at login on failed), key (no key yet), key-verifying,
// key-verified (a free key at 90 % of its quota), key-refused, key-quota, shortcut (Alt+T),
// shortcut-recording (Ctrl and Maj held), shortcut-custom (Ctrl+Maj+F5), shortcut-refused (going
// back to Alt+T, which another application holds).

#include "AppModel.h"
#include "FakeAppServices.h"
#include "FakeGate.h"
#include "OnboardingAPIKeyStep.h"
#include "OnboardingAPIKeyStepModel.h"
#include "OnboardingFlowModel.h"
#include "OnboardingPermissionsStep.h"
#include "OnboardingPermissionsStepModel.h"
#include "OnboardingShortcutStep.h"
#include "OnboardingShortcutStepModel.h"
#include "OnboardingWindow.h"
#include "PreviewPalette.h"
#include "SettingsStore.h"
#include "ShortcutRecorder.h"

#include <QApplication>
#include <QStyleFactory>
#include <QTimer>

#include <cstdio>

namespace {

using Modifiers = KeyCombination::Modifiers;
using Status = NotificationCentering::AuthorizationStatus;

const QString sampleKey = QStringLiteral("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0:fx");

QString argumentValue(const QStringList& arguments, const QString& name) {
    for (const QString& argument : arguments)
        if (argument.startsWith(name + QLatin1Char('=')))
            return argument.mid(name.size() + 1);
    return {};
}

// The services as the state needs them before the model is built.
void prepare(const QString& state, FakeAppServices& fakes, FakeGate& verification) {
    fakes.languageLister->hold();
    fakes.notificationCenter->status = Status::authorized;
    if (state.startsWith(QLatin1String("permissions"))) {
        // A key, so that the assistant opens on the permissions step.
        fakes.accessibilityTrust->trusted = state == QLatin1String("permissions-denied");
        if (state == QLatin1String("permissions"))
            fakes.notificationCenter->status = Status::notDetermined;
        if (state == QLatin1String("permissions-denied")) {
            fakes.notificationCenter->status = Status::denied;
            fakes.loginItem->currentStatus = LoginItemService::Status::enabled;
        }
        if (state == QLatin1String("permissions-approval"))
            fakes.loginItem->currentStatus = LoginItemService::Status::requiresApproval;
        if (state == QLatin1String("permissions-error"))
            fakes.loginItem->failureCode = 7;
    }
    if (state.startsWith(QLatin1String("key"))) {
        // Access granted and no key: the assistant opens on the key step.
        fakes.keyStore->key.reset();
        if (state == QLatin1String("key-verifying")) {
            verification.close();
            fakes.keyVerifier->gate = &verification;
        }
        if (state == QLatin1String("key-verified"))
            fakes.keyVerifier->result = DeepLUsage{450000, 500000};
        if (state == QLatin1String("key-refused"))
            fakes.keyVerifier->result =
                fail(TranslationError(TranslationError::Kind::invalidAPIKey));
        if (state == QLatin1String("key-quota"))
            fakes.keyVerifier->result =
                fail(TranslationError(TranslationError::Kind::quotaExceeded));
    }
    const KeyCombination custom{96, Modifiers::command | Modifiers::shift};
    if (state == QLatin1String("shortcut-custom") || state == QLatin1String("shortcut-refused"))
        fakes.defaults->setValue(SettingsStore::translateShortcutKey, custom.toJson());
    if (state == QLatin1String("shortcut-refused"))
        fakes.hotKeyCenter->refuse(KeyCombination::defaultShortcut(), HotKeyError::alreadyTaken());
}

// What the user did on the page before the picture.
void act(const QString& state, OnboardingWindow& window, FakeAppServices& fakes) {
    QWidget* page = window.page();
    if (state == QLatin1String("permissions-error"))
        static_cast<OnboardingPermissionsStep*>(page)->model().setLaunchesAtLogin(true);
    if (auto* key = qobject_cast<OnboardingAPIKeyStep*>(page)) {
        if (state != QLatin1String("key")) {
            key->model().entry().setDraftKey(sampleKey);
            key->model().verify();
        }
    }
    if (auto* shortcut = qobject_cast<OnboardingShortcutStep*>(page)) {
        if (state == QLatin1String("shortcut-recording")) {
            shortcut->model().toggleRecording();
            fakes.keyEvents.flagsChanged(Modifiers::command | Modifiers::shift);
        }
        if (state == QLatin1String("shortcut-refused"))
            shortcut->model().resetToDefault();
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    const QString state = argumentValue(arguments, QStringLiteral("--state"));
    if (arguments.size() < 2 || state.isEmpty()) {
        std::fprintf(stderr, "usage: onboarding_steps_preview OUTPUT.png|--serve --state=STATE "
                             "[--dark]\n");
        return 2;
    }
    const QString output = arguments.at(1);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    if (arguments.contains(QStringLiteral("--dark")))
        QApplication::setPalette(previewDarkPalette());
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));

    FakeAppServices fakes;
    FakeGate verification;
    prepare(state, fakes, verification);
    AppModel model(fakes.take());
    model.start();
    OnboardingWindow window(
        model, *fakes.keyboardLayout, fakes.keyEvents, [] { return true; }, [] {});
    window.show();
    const OnboardingStep step = state.startsWith(QLatin1String("permissions"))
                                    ? OnboardingStep::permissions
                                : state.startsWith(QLatin1String("key")) ? OnboardingStep::apiKey
                                                                         : OnboardingStep::shortcut;
    while (window.flow().step() < step)
        window.flow().advance();
    act(state, window, fakes);

    int status = 0;
    if (output == QLatin1String("--serve")) {
        status = QApplication::exec();
    } else {
        QTimer::singleShot(500, &window,
                           [&] { QApplication::exit(window.grab().save(output) ? 0 : 1); });
        status = QApplication::exec();
    }
    verification.open();
    return status;
}
