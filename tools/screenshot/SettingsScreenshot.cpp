// Shows the Settings window over stand-in services, at its default size, and saves it as a PNG.
//
//   settings_screenshot OUTPUT.png [--dark] [--scroll=N] [--full]
//
// --dark draws it in a dark palette; --scroll=N scrolls the form N pixels down first; --full fills
// it with more: a long common instruction, a third mode, the second mode's instructions edited.

#include "AppModel.h"
#include "FakeAppServices.h"
#include "SettingsStore.h"
#include "SettingsViewModel.h"
#include "SettingsWindow.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QTimer>

#include <cstdio>

namespace {

// Fixed colors, so the picture does not depend on the desktop's theme. Tooltip colors are set
// here, while the link color stays that of a default QPalette.
QPalette darkPalette() {
    QPalette palette;
    const QColor window(0x2d, 0x2d, 0x2d);
    const QColor base(0x1f, 0x1f, 0x1f);
    const QColor text(0xee, 0xee, 0xee);
    const QColor dimmed(0x80, 0x80, 0x80);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, window);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, dimmed);
    palette.setColor(QPalette::Light, QColor(0x4a, 0x4a, 0x4a));
    palette.setColor(QPalette::Midlight, QColor(0x40, 0x40, 0x40));
    palette.setColor(QPalette::Mid, QColor(0x25, 0x25, 0x25));
    palette.setColor(QPalette::Dark, QColor(0x1a, 0x1a, 0x1a));
    palette.setColor(QPalette::Shadow, Qt::black);
    // Has to follow the calls above, which set the same roles for all groups, disabled included.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, dimmed);
    return palette;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Vernel"));
    const QStringList arguments = QApplication::arguments();
    // The list starts with the program's name, so fewer than two entries means that no output was
    // given.
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: settings_screenshot OUTPUT.png [--dark] [--scroll=N]\n");
        return 2;
    }
    // The path is taken by position: it has to come before the options.
    const QString output = arguments.at(1);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    if (arguments.contains(QStringLiteral("--dark")))
        QApplication::setPalette(darkPalette());
    int scroll = 0;
    // "--scroll=" is 9 characters long, so "--scroll=120" leaves "120". Text that is not a number
    // gives 0, the top of the form, and the last such option wins.
    for (const QString& argument : arguments)
        if (argument.startsWith(QLatin1String("--scroll=")))
            scroll = argument.mid(9).toInt();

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
    // Stored before the model is built over these services, so the window finds the instructions
    // in place when it opens.
    fakes.defaults->setValue(SettingsStore::commonInstructionsKey, common);
    AppModel model(fakes.take());
    SettingsWindow window(model);
    if (full) {
        TranslationMode added = model.settings().addMode();
        // The name holds <, > and &, which rich text and mnemonics treat specially, so the picture
        // shows how the window draws them.
        added.name = QStringLiteral("Courriels <pro> & co");
        // Edits a copy of the list and hands it back whole. Replacing the last entry counts on
        // addMode() having put the new mode at the end.
        QList<TranslationMode> modes = model.settings().modes();
        modes.last() = added;
        model.settings().setModes(modes);
        // Index 1 is the second mode, so the list needs at least two entries here.
        window.viewModel().setEditedModeID(modes.at(1).id);
    }
    window.show();

    // Runs only once exec() below has started the event loop, which gives the window half a second
    // to lay out. The scroll bar needs that: it limits the value to its range, and the range is
    // known only after layout.
    QTimer::singleShot(500, &window, [&] {
        window.scrollArea()->verticalScrollBar()->setValue(scroll);
        // A second, shorter wait lets the scrolled form repaint before it is captured.
        QTimer::singleShot(200, &window, [&] {
            const bool saved = window.grab().save(output);
            // Ends the event loop, and main() returns this code: 1 when the picture could not be
            // written.
            QApplication::exit(saved ? 0 : 1);
        });
    });
    return QApplication::exec();
}
