#pragma once

#include <QWidget>

// Reads a short notice out to screen readers: an invisible element with the notification role
// that comes on screen with the notice as its name, which the AT-SPI bridge reports and screen
// readers speak. It paints nothing and takes no focus.
class ScreenReaderAnnouncer final : public QWidget {
    Q_OBJECT

public:
    explicit ScreenReaderAnnouncer(QWidget* parent = nullptr);

    // Says `text` now; the same text again is said again.
    void announce(const QString& text);
    // Takes the last notice off the accessibility tree.
    void clear();
};
