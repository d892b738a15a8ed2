#include "AtspiTextEdit.h"

#include "AtspiFocusedText.h"

#include <QDeadlineTimer>

#include <algorithm>
#include <initializer_list>

// libatspi's headers use `signals` as a name.
#undef signals
#include <atspi/atspi.h>

namespace {

constexpr const char* editableTextInterface = "org.a11y.atspi.EditableText";
constexpr const char* textInterface = "org.a11y.atspi.Text";

using Answer = SelectionSplice::Answer;

// One call, sent at construction and owned; cancelled if still unanswered when it goes away, so
// that a late answer is dropped.
class PendingCall {
public:
    PendingCall(DBusMessage* message, int timeoutMs) {
        if (!message)
            return;
        if (!dbus_connection_send_with_reply(atspi_get_a11y_bus(), message, &m_pending, timeoutMs))
            m_pending = nullptr;
        dbus_message_unref(message);
    }
    ~PendingCall() {
        if (m_reply)
            dbus_message_unref(m_reply);
        if (m_pending) {
            dbus_pending_call_cancel(m_pending);
            dbus_pending_call_unref(m_pending);
        }
    }
    PendingCall(const PendingCall&) = delete;
    PendingCall& operator=(const PendingCall&) = delete;

    // Sent and not yet answered.
    bool waiting() const { return m_pending && !dbus_pending_call_get_completed(m_pending); }

    // What the answer said, once awaited: late when none came in time (the request may still be
    // carried out), refused when the application said no or the call could not be sent.
    Answer answer() {
        if (!m_pending)
            return Answer::refused;
        DBusMessage* reply = this->reply();
        if (!reply || dbus_message_is_error(reply, DBUS_ERROR_NO_REPLY))
            return Answer::late;
        dbus_bool_t value = false;
        const bool answered =
            dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
            dbus_message_get_args(reply, nullptr, DBUS_TYPE_BOOLEAN, &value, DBUS_TYPE_INVALID);
        return answered && value ? Answer::done : Answer::refused;
    }

    // The string answered, once awaited.
    std::optional<QString> text() {
        DBusMessage* reply = m_pending ? this->reply() : nullptr;
        const char* chars = nullptr;
        if (!reply || dbus_message_get_type(reply) != DBUS_MESSAGE_TYPE_METHOD_RETURN ||
            !dbus_message_get_args(reply, nullptr, DBUS_TYPE_STRING, &chars, DBUS_TYPE_INVALID))
            return std::nullopt;
        return QString::fromUtf8(chars);
    }

private:
    DBusMessage* reply() {
        if (!m_reply && dbus_pending_call_get_completed(m_pending))
            m_reply = dbus_pending_call_steal_reply(m_pending);
        return m_reply;
    }

    DBusPendingCall* m_pending = nullptr;
    DBusMessage* m_reply = nullptr;
};

// Reads and dispatches the bus until every call is answered or `deadline` passes, as libatspi
// does while it waits. libdbus's own blocking wait would count each call's time-out from the
// start of its wait, not from its send.
void awaitAnswers(std::initializer_list<PendingCall*> calls, QDeadlineTimer deadline) {
    DBusConnection* bus = atspi_get_a11y_bus();
    const auto waiting = [&] {
        return std::any_of(calls.begin(), calls.end(),
                           [](const PendingCall* call) { return call->waiting(); });
    };
    while (waiting()) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0 || !dbus_connection_read_write_dispatch(bus, int(left)))
            return;
    }
}

DBusMessage* callOn(AtspiAccessible* object, const char* interface, const char* method) {
    const AtspiApplication* application = object->parent.app;
    if (!application || !application->bus_name || !object->parent.path)
        return nullptr;
    return dbus_message_new_method_call(application->bus_name, object->parent.path, interface,
                                        method);
}

// A call with two offsets as its arguments.
DBusMessage* rangeCall(AtspiAccessible* object, const char* interface, const char* method,
                       dbus_int32_t start, dbus_int32_t end) {
    DBusMessage* message = callOn(object, interface, method);
    if (message && !dbus_message_append_args(message, DBUS_TYPE_INT32, &start, DBUS_TYPE_INT32,
                                             &end, DBUS_TYPE_INVALID)) {
        dbus_message_unref(message);
        return nullptr;
    }
    return message;
}

DBusMessage* deleteCall(AtspiAccessible* object, dbus_int32_t start, dbus_int32_t end) {
    return rangeCall(object, editableTextInterface, "DeleteText", start, end);
}

// The length that goes with an inserted text counts bytes for GTK (whose bridge hands it to
// gtk_editable_insert_text) but UTF-16 units for Qt, which cuts or pads the text to that many
// units: a byte count would pad non-ASCII text with garbage there.
DBusMessage* insertCall(AtspiAccessible* object, dbus_int32_t position, const QString& text,
                        bool qt) {
    const QByteArray bytes = text.toUtf8();
    const char* utf8 = bytes.constData();
    const dbus_int32_t length = qt ? dbus_int32_t(text.size()) : dbus_int32_t(bytes.size());
    DBusMessage* message = callOn(object, editableTextInterface, "InsertText");
    if (message && !dbus_message_append_args(message, DBUS_TYPE_INT32, &position, DBUS_TYPE_STRING,
                                             &utf8, DBUS_TYPE_INT32, &length, DBUS_TYPE_INVALID)) {
        dbus_message_unref(message);
        return nullptr;
    }
    return message;
}

// One request, sent now and awaited from now.
Answer answerTo(DBusMessage* message) {
    const QDeadlineTimer deadline(AtspiFocusedText::timeoutMs);
    PendingCall call(message, AtspiFocusedText::timeoutMs);
    awaitAnswers({&call}, deadline);
    return call.answer();
}

} // namespace

AtspiTextEdit::AtspiTextEdit(AtspiAccessible* object, bool qt)
    : m_object(object)
    , m_qt(qt) {}

Answer AtspiTextEdit::insert(int position, const QString& text) const {
    return answerTo(insertCall(m_object, position, text, m_qt));
}

Answer AtspiTextEdit::remove(int start, int end) const {
    return answerTo(deleteCall(m_object, start, end));
}

SelectionSplice::Outcome AtspiTextEdit::removeAndInsert(int start, int end,
                                                        const QString& text) const {
    const QDeadlineTimer deadline(AtspiFocusedText::timeoutMs);
    PendingCall removal(deleteCall(m_object, start, end), AtspiFocusedText::timeoutMs);
    PendingCall insertion(insertCall(m_object, start, text, m_qt), AtspiFocusedText::timeoutMs);
    awaitAnswers({&removal, &insertion}, deadline);
    return {removal.answer(), insertion.answer()};
}

std::optional<QString> AtspiTextEdit::readBack(int start) const {
    const QDeadlineTimer deadline(readBackTimeoutMs);
    PendingCall read(rangeCall(m_object, textInterface, "GetText", start, -1), readBackTimeoutMs);
    awaitAnswers({&read}, deadline);
    return read.text();
}
