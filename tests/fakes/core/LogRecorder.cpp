/*
 * Installs a static Qt message handler that finds the living recorder through a file-level
 * pointer, since a plain function pointer carries no object.
 */
#include "LogRecorder.h"

namespace {
LogRecorder* current = nullptr;
QtMessageHandler previousHandler = nullptr;
} // namespace

LogRecorder::LogRecorder(const char* category)
    : m_category(category) {
    Q_ASSERT(!current);
    current = this;
    m_previous = qInstallMessageHandler(&LogRecorder::handle);
    previousHandler = m_previous;
}

LogRecorder::~LogRecorder() {
    qInstallMessageHandler(m_previous);
    current = nullptr;
}

void LogRecorder::handle(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
    // QByteArray compares by content, so equal category names at different addresses match.
    if (current && context.category && current->m_category == context.category)
        current->m_lines.append({type, message});
    if (previousHandler)
        previousHandler(type, context, message);
}
