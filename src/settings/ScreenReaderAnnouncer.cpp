/*
 * Speaks a notice by hiding a one-pixel widget, renaming it and showing it again. An accessibility
 * factory, installed with the first announcer, gives the widget its notification role.
 */
#include "ScreenReaderAnnouncer.h"

#include <QAccessibleWidget>

namespace {

class AnnouncementAccessible final : public QAccessibleWidget {
public:
    explicit AnnouncementAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Notification) {}
};

QAccessibleInterface* announcementFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("ScreenReaderAnnouncer") && object && object->isWidgetType())
        return new AnnouncementAccessible(static_cast<QWidget*>(object));
    // Null lets Qt go on to the other installed factories.
    return nullptr;
}

} // namespace

ScreenReaderAnnouncer::ScreenReaderAnnouncer(QWidget* parent)
    : QWidget(parent) {
    // The static runs its initializer once per process, so further announcers do not install the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(announcementFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(1, 1);
    hide();
}

void ScreenReaderAnnouncer::announce(const QString& text) {
    // Coming on screen is what screen readers speak a notification for.
    hide();
    // The name is set while hidden, so the widget appears with the new text already in place.
    setAccessibleName(text);
    show();
}

void ScreenReaderAnnouncer::clear() {
    hide();
    setAccessibleName({});
}
