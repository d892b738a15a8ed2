// Shows each page of the first-run assistant over stand-in services and saves it as
// assistant-<page>.png in the folder given: the pictures of docs/ and the check of how the
// assistant looks, light or dark (--dark), at another text size (--font-size POINTS).

#include "AppModel.h"
#include "FakeAppServices.h"
#include "FakeKeyEventMonitor.h"
#include "OnboardingFlowModel.h"
#include "OnboardingWindow.h"
#include "PreviewPalette.h"
#include "WindowPresenter.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QStyleFactory>
#include <QTest>

#include <cstdio>
#include <functional>

namespace {

// One picture to take: the state the services start in, and the steps that bring the flow from its
// opening page to the one wanted.
struct Page {
    QString name;
    bool trusted;
    bool hasKey;
    std::function<void(OnboardingFlowModel&)> reach;
};

// Builds new services, a new model and a new window for each page, so nothing done for one picture
// carries into the next. Returns false when the window never shows or the file cannot be written.
bool save(const Page& page, const QString& folder) {
    FakeAppServices fakes;
    // Trust and key are set before the model is built over the services, so the flow opens in the
    // state the page asks for.
    fakes.accessibilityTrust->trusted = page.trusted;
    if (!page.hasKey)
        fakes.keyStore->key.reset();
    AppModel model(fakes.take());
    FakeKeyEventMonitor keyEvents;
    OnboardingWindow window(
        model, *fakes.keyboardLayout, keyEvents, [] { return true; }, [] {});
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    // Runs once the window is on screen, so the steps act on a flow that is already displayed.
    page.reach(window.flow());
    // Lets the pages lay out and the fades settle.
    QTest::qWait(400);
    const QString path = QDir(folder).filePath(QStringLiteral("assistant-%1.png").arg(page.name));
    if (!window.grab().save(path))
        return false;
    std::printf("%s\n", qPrintable(path));
    return true;
}

void advance(OnboardingFlowModel& flow, int times) {
    for (int i = 0; i < times; ++i)
        flow.advance();
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption dark(QStringLiteral("dark"), QStringLiteral("Dark palette."));
    const QCommandLineOption fontSize(QStringLiteral("font-size"),
                                      QStringLiteral("Application font size in points."),
                                      QStringLiteral("points"));
    parser.addOption(dark);
    parser.addOption(fontSize);
    parser.addPositionalArgument(QStringLiteral("folder"), QStringLiteral("Where to save."));
    parser.process(application);
    // showHelp() ends the process with code 2, so below this point there is exactly one folder.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);

    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    if (parser.isSet(dark))
        QApplication::setPalette(previewDarkPalette());
    if (parser.isSet(fontSize)) {
        // Starts from the current font, so only the size changes; fractions such as 10.5 are kept.
        QFont font = QApplication::font();
        font.setPointSizeF(parser.value(fontSize).toDouble());
        QApplication::setFont(font);
    }
    // Goes to stderr, which leaves stdout with nothing but the paths of the saved pictures.
    std::fprintf(stderr, "font: %s\n", qPrintable(QApplication::font().toString()));

    // An empty step list relies on where the flow opens by itself: with trust and a key for the
    // welcome page, with trust but no key for the key page.
    const QList<Page> pages{
        {QStringLiteral("welcome"), true, true, [](OnboardingFlowModel&) {}},
        {QStringLiteral("permissions"), false, false,
         [](OnboardingFlowModel& flow) { advance(flow, 1); }},
        {QStringLiteral("api-key"), true, false, [](OnboardingFlowModel&) {}},
        {QStringLiteral("shortcut"), true, true,
         [](OnboardingFlowModel& flow) { advance(flow, 3); }},
        {QStringLiteral("ready"), true, true, [](OnboardingFlowModel& flow) { advance(flow, 4); }},
        {QStringLiteral("ready-without-key"), true, false,
         [](OnboardingFlowModel& flow) {
             // With no key stored, the key page is passed by skipping it rather than by advancing.
             flow.skipAPIKey();
             flow.advance();
         }},
    };
    const QString folder = parser.positionalArguments().constFirst();
    // Creates missing parent folders too, and accepts a folder that already exists.
    QDir().mkpath(folder);
    for (const Page& page : pages) {
        // Stops at the first failure; the pictures saved before it stay in the folder.
        if (!save(page, folder)) {
            std::fprintf(stderr, "could not save %s\n", qPrintable(page.name));
            return 1;
        }
    }
    return 0;
}
