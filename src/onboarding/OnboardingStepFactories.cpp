#include "OnboardingStepFactories.h"

#include "APIKeySetup.h"
#include "AccessibilityPermission.h"
#include "AppModel.h"
#include "OnboardingButton.h"
#include "OnboardingFlowModel.h"
#include "OnboardingReadyStep.h"
#include "OnboardingStepContext.h"
#include "OnboardingStepLayout.h"
#include "OnboardingWelcomeStep.h"

#include <QCoreApplication>
#include <QHBoxLayout>

namespace {

OnboardingReadyStep::Shortcut readyShortcut(const OnboardingStepContext& context) {
    return {context.model.shortcutDisplay(), context.shortcutCaps()};
}

// A page with only its header and, below it, one centred button.
QWidget* headerWithButton(const QString& title, const QString& message, OnboardingButton* button) {
    QWidget* content = nullptr;
    if (button) {
        content = new QWidget;
        auto* layout = new QHBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(button, 0, Qt::AlignHCenter);
    }
    return new OnboardingStepLayout(title, message, content);
}

} // namespace

QWidget* OnboardingStepFactories::build(OnboardingStep step, const OnboardingStepContext& context) {
    switch (step) {
    case OnboardingStep::welcome:
        return welcome(context);
    case OnboardingStep::permissions:
        return permissions(context);
    case OnboardingStep::apiKey:
        return apiKey(context);
    case OnboardingStep::shortcut:
        return shortcut(context);
    case OnboardingStep::ready:
        break;
    }
    return ready(context);
}

QWidget* OnboardingStepFactories::welcome(const OnboardingStepContext& context) {
    OnboardingFlowModel* flow = &context.flow;
    auto* page =
        new OnboardingWelcomeStep(context.model.shortcutDisplay(), [flow] { flow->advance(); });
    AppModel* model = &context.model;
    QObject::connect(model, &AppModel::shortcutDisplayChanged, page,
                     [page, model] { page->setShortcut(model->shortcutDisplay()); });
    return page;
}

// Until the permission card and its optional companions are built here: the header, and the
// request, so that the assistant can be walked through.
QWidget* OnboardingStepFactories::permissions(const OnboardingStepContext& context) {
    AppModel* model = &context.model;
    auto* request =
        new OnboardingButton(QCoreApplication::translate("OnboardingStepFactories", "Autoriser…"),
                             OnboardingButton::Kind::prominent);
    QObject::connect(request, &QAbstractButton::clicked, request, [model] {
        model->permission().request();
        if (const QUrl& settings = AccessibilityPermission::settingsURL(); !settings.isEmpty())
            model->openURL(settings);
    });
    model->permission().startMonitoring();
    return headerWithButton(
        QCoreApplication::translate("OnboardingStepFactories", "Autoriser Vernel"),
        QCoreApplication::translate(
            "OnboardingStepFactories",
            "Un seul accès est indispensable pour lire votre sélection et la remplacer."),
        request);
}

// Until the key card and the help cards are built here: the header, and the way past the step.
QWidget* OnboardingStepFactories::apiKey(const OnboardingStepContext& context) {
    OnboardingFlowModel* flow = &context.flow;
    auto* later = new OnboardingButton(
        QCoreApplication::translate("OnboardingStepFactories", "Configurer plus tard"),
        OnboardingButton::Kind::standard);
    QObject::connect(later, &QAbstractButton::clicked, later, [flow] { flow->skipAPIKey(); });
    return headerWithButton(
        QCoreApplication::translate("OnboardingStepFactories", "Relier votre compte DeepL"),
        QCoreApplication::translate(
            "OnboardingStepFactories",
            "Votre clé API reste dans le trousseau de clés de votre session et n'est "
            "envoyée qu'à DeepL."),
        flow->keySetup().hasStoredKey() ? nullptr : later);
}

// Until the recorder's card is built here: the header.
QWidget* OnboardingStepFactories::shortcut(const OnboardingStepContext&) {
    return headerWithButton(
        QCoreApplication::translate("OnboardingStepFactories", "Votre raccourci"),
        QCoreApplication::translate(
            "OnboardingStepFactories",
            "Sélectionnez un texte dans n'importe quelle app, puis appuyez sur ce "
            "raccourci : il est aussitôt remplacé par sa traduction."),
        nullptr);
}

QWidget* OnboardingStepFactories::ready(const OnboardingStepContext& context) {
    const APIKeySetup& keySetup = context.flow.keySetup();
    auto* page = new OnboardingReadyStep(readyShortcut(context), keySetup.hasStoredKey(),
                                         [context] { context.showSettings(); });
    QObject::connect(&context.model, &AppModel::shortcutDisplayChanged, page,
                     [page, context] { page->setShortcut(readyShortcut(context)); });
    QObject::connect(&keySetup, &APIKeySetup::hasStoredKeyChanged, page,
                     [page, &keySetup] { page->setHasAPIKey(keySetup.hasStoredKey()); });
    return page;
}
