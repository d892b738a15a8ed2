#pragma once

#include <QHash>
#include <QSet>
#include <QUuid>
#include <QWidget>

class QFrame;
class QLabel;
class QVBoxLayout;

// One group of the Settings form: a bold header, its rows in one rounded panel drawn in the
// palette's base colour with hairlines between the rows, then an optional message from a service
// in the palette's error colour and an optional footer in a smaller, dimmer font. Every text is
// plain text, shown as it is (no markup, no mnemonics). Follows palette and font changes.
class SettingsGroup : public QWidget {
    Q_OBJECT

public:
    explicit SettingsGroup(const QString& header, QWidget* parent = nullptr);

    // Appends a row that spans the panel's width. The group takes ownership.
    void addRow(QWidget* row);
    // Appends a row with `label` on the left and `field` on the right; the label is the field's
    // buddy and its accessible name (kept when the field already has one; a QLabel field keeps
    // its own text).
    void addRow(const QString& label, QWidget* field);
    // Puts `row` at `index` among the rows (at the end when out of range); a row already in the
    // group moves there.
    void insertRow(int index, QWidget* row);
    // Takes `row` out of the group without deleting it; the caller owns it again.
    void removeRow(QWidget* row);
    int rowCount() const;
    QWidget* rowAt(int index) const;
    // Takes out and deletes the rows of `rows` whose id is not in `kept`. Deleted later: a row's
    // delete button may be the sender of the click being handled.
    template<typename Row> void removeRowsNotIn(QHash<QUuid, Row*>& rows, const QSet<QUuid>& kept) {
        for (auto it = rows.begin(); it != rows.end();) {
            if (kept.contains(it.key())) {
                ++it;
                continue;
            }
            removeRow(it.value());
            it.value()->deleteLater();
            it = rows.erase(it);
        }
    }
    // The rows of type `Row`, in their order.
    template<typename Row> QList<Row*> rowsOf() const {
        QList<Row*> rows;
        for (int i = 0; i < rowCount(); ++i) {
            if (auto* row = qobject_cast<Row*>(rowAt(i)))
                rows.append(row);
        }
        return rows;
    }

    // Empty hides it.
    void setFooter(const QString& text);
    // A service's own message, shown unchanged. Empty hides it.
    void setMessage(const QString& text);

    QLabel* headerLabel() const { return m_header; }
    QLabel* footerLabel() const { return m_footer; }
    QLabel* messageLabel() const { return m_message; }

    // The colour of messages that come from a service, readable on the palette's window colour.
    static QColor errorColor(const QPalette& palette);
    // The dimmer text colour of footers and side notes.
    static QColor secondaryTextColor(const QPalette& palette);
    // The font of footers: the given font one point smaller.
    static QFont footnoteFont(const QFont& font);
    // A row with `label` on the left and `field` on the right, as addRow(label, field) makes it.
    static QWidget* labelledRow(const QString& label, QWidget* field);

signals:
    // A row was added, moved or removed: what Tab walks through may have changed.
    void rowsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyStyle();

    QLabel* m_header = nullptr;
    QFrame* m_panel = nullptr;
    QVBoxLayout* m_rows = nullptr;
    QLabel* m_footer = nullptr;
    QLabel* m_message = nullptr;
};
