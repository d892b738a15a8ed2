/*
 * Supplies Qt with accessible interfaces for the assistant's own widgets, chosen by class name.
 * install() registers one factory; Qt calls it when it needs an interface for an object, and a
 * null answer leaves the object to Qt's other factories. The interfaces change only role, name,
 * state, children or actions, and leave the rest to QAccessibleWidget.
 */
#include "OnboardingAccessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>

namespace {

class HeadingInterface final : public QAccessibleWidget {
public:
    explicit HeadingInterface(QLabel* label)
        : QAccessibleWidget(label, QAccessible::Heading) {}

    // The name is read from the label at each request, so it follows a changed title. Other kinds
    // of text come from the base class.
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name)
            return static_cast<QLabel*>(widget())->text();
        return QAccessibleWidget::text(kind);
    }
};

// Left out of what a screen reader presents, with everything it may contain.
class DecorationInterface final : public QAccessibleWidget {
public:
    explicit DecorationInterface(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Client) {}

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
    // The three child functions must agree: with a count of 0, no child may be returned or found.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

class StaticTextInterface final : public QAccessibleWidget {
public:
    explicit StaticTextInterface(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::StaticText) {}
};

// A button whose face is made of labels and symbols: read as one button with its own name.
class CompositeButtonInterface final : public QAccessibleWidget {
public:
    explicit CompositeButtonInterface(QAbstractButton* button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    // Hides the labels and symbols inside, so that they are not read a second time after the
    // button.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    // The press action comes first, ahead of what the base class offers, such as taking the focus.
    QStringList actionNames() const override {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        // click() acts like a real click: it emits clicked, and does nothing on a disabled button.
        if (action == pressAction())
            static_cast<QAbstractButton*>(widget())->click();
        else
            QAccessibleWidget::doAction(action);
    }
};

// Qt also tries the names of an object's base classes, so a subclass of a listed widget gets the
// same interface. Each new interface is handed to Qt, which owns it.
QAccessibleInterface* onboardingInterface(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    // A plain widget that is a window reads as a mere pane otherwise.
    if (className == QLatin1String("OnboardingWindow"))
        return new QAccessibleWidget(widget, QAccessible::Window);
    // The cast relies on the class name alone, so a class of this name must derive from QLabel;
    // the row button below must likewise derive from QAbstractButton.
    if (className == QLatin1String("OnboardingHeading"))
        return new HeadingInterface(static_cast<QLabel*>(widget));
    if (className == QLatin1String("OnboardingSymbol") ||
        className == QLatin1String("OnboardingIconTile") ||
        className == QLatin1String("OnboardingKeycaps"))
        return new DecorationInterface(widget);
    if (className == QLatin1String("OnboardingPageIndicator"))
        return new StaticTextInterface(widget);
    if (className == QLatin1String("OnboardingRowButton"))
        return new CompositeButtonInterface(static_cast<QAbstractButton*>(widget));
    return nullptr;
}

} // namespace

void OnboardingAccessibility::install() {
    // The static local runs its initialiser once, so further calls do not register the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(&onboardingInterface);
        return true;
    }();
    Q_UNUSED(installed);
}
