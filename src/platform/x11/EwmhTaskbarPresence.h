#pragma once

#include <QObject>

class QWindow;

// Whether Vernel's windows show in the taskbar and the pager: the Dock icon's meaning on an X11
// desktop. Hidden windows carry _NET_WM_STATE_SKIP_TASKBAR and _SKIP_PAGER; windows shown later
// get the current choice too. Main thread only; does nothing without an X connection.
class EwmhTaskbarPresence final : public QObject {
    Q_OBJECT

public:
    explicit EwmhTaskbarPresence(QObject* parent = nullptr);
    ~EwmhTaskbarPresence() override;

    void setShown(bool shown);
    bool isShown() const { return m_shown; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(QWindow& window) const;

    bool m_shown = true;
};
