// Shows the Settings window over stand-in services, at its default size.
//
//   settings_preview [--screenshot=OUTPUT.png] [--dark] [--scroll=N] [--full]
//
// With --screenshot it saves the window as a PNG and quits; otherwise it prints {"ready": true}
// once the window shows, and quits when its standard input closes. --dark draws it in a dark
// palette; --scroll=N scrolls the form N pixels down; --full fills it with more: a long common
// instruction, a third mode, the second mode's instructions edited.

#include "AppModel.h"
#include "FakeAppServices.h"
#include "PreviewPalette.h"
#include "SettingsStore.h"
#include "SettingsViewModel.h"
#include "SettingsWindow.h"

#include <QApplication>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Vernel"));
    const QStringList arguments = QApplication::arguments();
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    if (arguments.contains(QStringLiteral("--dark")))
        QApplication::setPalette(previewDarkPalette());
    int scroll = 0;
    QString screenshot;
    for (const QString& argument : arguments) {
        if (argument.startsWith(QLatin1String("--scroll=")))
            scroll = argument.mid(9).toInt();
        else if (argument.startsWith(QLatin1String("--screenshot=")))
            screenshot = argument.mid(13);
    }

    const bool full = arguments.contains(QStringLiteral("--full"));

    FakeAppServices fakes;
    // The list refresh never answers: the pictures show no failure footer.
    fakes.languageLister->hold();
    QStringList common{QStringLiteral("Never use em dashes. Use commas instead.")};
    if (full)
        common << QStringLiteral("Keep the tone of the original: a casual message stays casual, a "
                                 "formal letter stays formal, and greetings or sign-offs are "
                                 "translated with the customs of the target language rather than "
                                 "word for word. Keep names, brands & product terms unchanged, "
                                 "and leave URLs and e-mail addresses alone.");
    fakes.defaults->setValue(SettingsStore::commonInstructionsKey, common);
    AppModel model(fakes.take());
    SettingsWindow window(model, fakes.keyEvents);
    if (full) {
        TranslationMode added = model.settings().addMode();
        added.name = QStringLiteral("Courriels <pro> & co");
        QList<TranslationMode> modes = model.settings().modes();
        modes.last() = added;
        model.settings().setModes(modes);
        window.viewModel().setEditedModeID(modes.at(1).id);
    }
    window.show();

    QTimer::singleShot(500, &window, [&] {
        window.scrollArea()->verticalScrollBar()->setValue(scroll);
        QTimer::singleShot(200, &window, [&] {
            if (!screenshot.isEmpty()) {
                QApplication::exit(window.grab().save(screenshot) ? 0 : 1);
                return;
            }
            std::printf("{\"ready\": true}\n");
            std::fflush(stdout);
        });
    });
    QSocketNotifier input(0, QSocketNotifier::Read);
    input.setEnabled(screenshot.isEmpty());
    QObject::connect(&input, &QSocketNotifier::activated, &application, [&input] {
        char buffer[256];
        if (::read(0, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            QApplication::quit();
        }
    });
    return QApplication::exec();
}
