#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// Records every log message of a category while it lives, then hands each on to the previous
// handler (Qt Test's, so ignoreMessage and failOnWarning keep working). One at a time.
class LogRecorder {
public:
    struct Line {
        QtMsgType type;
        QString message;
        friend bool operator==(const Line&, const Line&) = default;
    };

    explicit LogRecorder(const char* category);
    ~LogRecorder();
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    const QList<Line>& lines() const { return m_lines; }

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QByteArray m_category;
    QList<Line> m_lines;
    QtMessageHandler m_previous;
};
