/*
 * Draws a check mark beside a title and presents the pair to assistive technologies as a single
 * static text. The constructor registers an accessibility factory, which Qt consults when it needs
 * an interface for a widget. The mark is a pixmap, so it is rendered again whenever the palette or
 * font changes.
 */
#include "GrantedLabel.h"

#include "SymbolImage.h"

#include <QAccessibleWidget>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace {

QColor grantedGreen(const QPalette& palette) {
    // A window colour of #202020 has lightness 32 and gets the pale green; white has 255 and gets
    // the deep one.
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    return dark ? QColor(0x57, 0xe3, 0x89) : QColor(0x1c, 0x8a, 0x4b);
}

// One text, the title: the check mark only draws what the title says, and an image without a name
// would be read before it.
class GrantedLabelInterface final : public QAccessibleWidget {
public:
    explicit GrantedLabelInterface(GrantedLabel* label)
        : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name)
            return static_cast<GrantedLabel*>(widget())->title();
        return QAccessibleWidget::text(kind);
    }
    // Reporting no children keeps the two inner labels out of the accessible tree.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

QAccessibleInterface* grantedLabelFactory(const QString& className, QObject* object) {
    // The name check is what makes the cast valid. Null for other classes lets Qt go on looking
    // for an interface elsewhere.
    if (className == QLatin1String("GrantedLabel") && object && object->isWidgetType())
        return new GrantedLabelInterface(static_cast<GrantedLabel*>(object));
    return nullptr;
}

} // namespace

GrantedLabel::GrantedLabel(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_title(new QLabel(title, this)) {
    // The static initialiser runs once per process, however many labels are made, so the factory
    // is not installed again for each.
    static const bool installed = [] {
        QAccessible::installFactory(grantedLabelFactory);
        return true;
    }();
    Q_UNUSED(installed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_icon);
    layout->addWidget(m_title);
    m_title->setTextFormat(Qt::PlainText);
    applyStyle();
}

QString GrantedLabel::title() const {
    return m_title->text();
}

void GrantedLabel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        applyStyle();
}

void GrantedLabel::applyStyle() {
    const int size = fontMetrics().height();
    const QIcon icon =
        SymbolImage::icon(QStringLiteral("checkmark.circle.fill"), 0, grantedGreen(palette()));
    m_icon->setPixmap(icon.pixmap(size, size));
}
