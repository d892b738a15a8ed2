#include "AtspiTextEdit.h"

#include "AtspiFocusedText.h"

// libatspi's headers use `signals` as a name.
#undef signals
#include <atspi/atspi.h>

namespace {

constexpr const char* editableTextInterface = "org.a11y.atspi.EditableText";

// One unanswered call, owned.
class PendingCall {
public:
    explicit PendingCall(DBusMessage* message) {
        if (!message)
            return;
        if (!dbus_connection_send_with_reply(atspi_get_a11y_bus(), message, &m_pending,
                                             AtspiFocusedText::timeoutMs))
            m_pending = nullptr;
        dbus_message_unref(message);
    }
    ~PendingCall() {
        if (m_pending)
            dbus_pending_call_unref(m_pending);
    }
    PendingCall(const PendingCall&) = delete;
    PendingCall& operator=(const PendingCall&) = delete;

    // Waits for the answer (an error once the time-out has passed): true when it is a true.
    bool answeredTrue() {
        if (!m_pending)
            return false;
        dbus_pending_call_block(m_pending);
        DBusMessage* reply = dbus_pending_call_steal_reply(m_pending);
        if (!reply)
            return false;
        dbus_bool_t value = false;
        const bool answered =
            dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN &&
            dbus_message_get_args(reply, nullptr, DBUS_TYPE_BOOLEAN, &value, DBUS_TYPE_INVALID);
        dbus_message_unref(reply);
        return answered && value;
    }

private:
    DBusPendingCall* m_pending = nullptr;
};

DBusMessage* callOn(AtspiAccessible* object, const char* method) {
    const AtspiApplication* application = object->parent.app;
    if (!application || !application->bus_name || !object->parent.path)
        return nullptr;
    return dbus_message_new_method_call(application->bus_name, object->parent.path,
                                        editableTextInterface, method);
}

DBusMessage* deleteCall(AtspiAccessible* object, dbus_int32_t start, dbus_int32_t end) {
    DBusMessage* message = callOn(object, "DeleteText");
    if (message && !dbus_message_append_args(message, DBUS_TYPE_INT32, &start, DBUS_TYPE_INT32,
                                             &end, DBUS_TYPE_INVALID)) {
        dbus_message_unref(message);
        return nullptr;
    }
    return message;
}

// The length that goes with an inserted text counts bytes for GTK (whose bridge hands it to
// gtk_editable_insert_text) but UTF-16 units for Qt, which cuts or pads the text to that many
// units: a byte count would pad non-ASCII text with garbage there.
DBusMessage* insertCall(AtspiAccessible* object, dbus_int32_t position, const QString& text,
                        bool qt) {
    const QByteArray bytes = text.toUtf8();
    const char* utf8 = bytes.constData();
    const dbus_int32_t length = qt ? dbus_int32_t(text.size()) : dbus_int32_t(bytes.size());
    DBusMessage* message = callOn(object, "InsertText");
    if (message && !dbus_message_append_args(message, DBUS_TYPE_INT32, &position, DBUS_TYPE_STRING,
                                             &utf8, DBUS_TYPE_INT32, &length, DBUS_TYPE_INVALID)) {
        dbus_message_unref(message);
        return nullptr;
    }
    return message;
}

} // namespace

AtspiTextEdit::AtspiTextEdit(AtspiAccessible* object, bool qt)
    : m_object(object)
    , m_qt(qt) {}

bool AtspiTextEdit::insert(int position, const QString& text) const {
    return PendingCall(insertCall(m_object, position, text, m_qt)).answeredTrue();
}

bool AtspiTextEdit::remove(int start, int end) const {
    return PendingCall(deleteCall(m_object, start, end)).answeredTrue();
}

SelectionSplice::Outcome AtspiTextEdit::removeAndInsert(int start, int end,
                                                        const QString& text) const {
    PendingCall removal(deleteCall(m_object, start, end));
    PendingCall insertion(insertCall(m_object, start, text, m_qt));
    const bool removed = removal.answeredTrue();
    return {removed, insertion.answeredTrue()};
}
