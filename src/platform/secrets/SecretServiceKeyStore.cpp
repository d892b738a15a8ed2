/*
 * Keeps one key in the Secret Service, found by its service and account attributes, and bounds
 * each operation with a watchdog. Reading, saving and removing each start a deadline, run their
 * worker, and drop the kept connection and item if it failed. A read tries the item it found last
 * time, then searches over the kept connection or a new one. A change forgets that item, searches,
 * refuses if a match is locked, and then applies to the matches found. Library errors are reduced
 * to the status codes of the class on the way out.
 */
#include "SecretServiceKeyStore.h"

#include "Identity.h"
#include "Logging.h"

#include <QCoreApplication>
#include <QStringDecoder>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

// Cancels a GCancellable from a watchdog thread once the time is up, which ends the synchronous
// libsecret call under way (the calls run their own loop and honour cancellation) and makes every
// later call given it fail at once.
class SecretServiceKeyStore::Deadline {
public:
    explicit Deadline(std::chrono::milliseconds timeout)
        : m_cancellable(g_cancellable_new())
        , m_watchdog([this, timeout] {
            // The predicate is checked before waiting, so a call that finishes before this thread
            // gets going ends the wait at once. A false result means the time ran out with the
            // call still unfinished.
            std::unique_lock lock(m_mutex);
            if (!m_finished.wait_for(lock, timeout, [this] { return m_done; }))
                g_cancellable_cancel(m_cancellable);
        }) {}
    ~Deadline() {
        {
            // Set under the mutex, so the change cannot fall between the watchdog's check and its
            // wait, where the notification would be lost and the join would last until the
            // timeout.
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_finished.notify_one();
        // Joined before the unref, because the watchdog may still be cancelling this object.
        m_watchdog.join();
        g_object_unref(m_cancellable);
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    GCancellable* cancellable() const { return m_cancellable; }
    bool isPassed() const { return g_cancellable_is_cancelled(m_cancellable); }

private:
    GCancellable* m_cancellable;
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_done = false;
    // Must stay the last member: members are built in order of declaration, and the thread starts
    // using the mutex, the condition variable and the flag as soon as it exists.
    std::thread m_watchdog;
};

namespace {

struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template<typename T> using GObjectPtr = std::unique_ptr<T, ObjectUnref>;

// Owns the list and one reference to each item in it. Code that needs an item beyond the list's
// life must take its own reference.
struct ItemList {
    GList* items = nullptr;
    ~ItemList() { g_list_free_full(items, g_object_unref); }
    // An empty list counts as not locked, which lets a first save go on to create the item.
    bool anyLocked() const {
        for (auto* node = items; node; node = node->next)
            if (secret_item_get_locked(SECRET_ITEM(node->data)))
                return true;
        return false;
    }
};

const SecretSchema* genericSchema() {
    static const SecretSchema schema = [] {
        SecretSchema s{};
        s.name = "org.freedesktop.Secret.Generic";
        // Items stored by other tools (secret-tool) carry no schema attribute; find them too.
        s.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        // The entries after these two stay zeroed by the initialiser, and a null name ends the
        // attribute list.
        s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        s.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        return s;
    }();
    return &schema;
}

KeychainError statusError(qint32 status) {
    return KeychainError::unexpectedStatus(status);
}

// The domain is tested first, because an error code has a meaning only within its domain. Codes
// not singled out here end as statusOther; a refused D-Bus access, for example, gives
// statusRefused, -25293.
qint32 statusOf(const GError* error) {
    if (error->domain == G_IO_ERROR) // no bus, or cancelled by the deadline
        return SecretServiceKeyStore::statusNotAvailable;
    if (error->domain == SECRET_ERROR)
        return error->code == SECRET_ERROR_IS_LOCKED ? SecretServiceKeyStore::statusLocked
                                                     : SecretServiceKeyStore::statusOther;
    if (error->domain == G_DBUS_ERROR) {
        switch (error->code) {
        case G_DBUS_ERROR_ACCESS_DENIED:
        case G_DBUS_ERROR_AUTH_FAILED:
            return SecretServiceKeyStore::statusRefused;
        case G_DBUS_ERROR_SERVICE_UNKNOWN:
        case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
        case G_DBUS_ERROR_NO_REPLY:
        case G_DBUS_ERROR_TIMEOUT:
        case G_DBUS_ERROR_TIMED_OUT:
        case G_DBUS_ERROR_NO_SERVER:
        case G_DBUS_ERROR_DISCONNECTED:
        case G_DBUS_ERROR_SPAWN_FAILED:
        case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
        case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
        case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
        case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
            return SecretServiceKeyStore::statusNotAvailable;
        default:
            break;
        }
    }
    return SecretServiceKeyStore::statusOther;
}

// The service's own words go to the debug log only: the status tells the failure.
KeychainError errorFrom(GError* error) {
    // Takes ownership of the error, which must not be null. It is freed on return, after the
    // status has been worked out from it.
    std::unique_ptr<GError, decltype(&g_error_free)> owned(error, g_error_free);
    qCDebug(lcKeyStore).noquote() << "Secret Service:" << g_quark_to_string(error->domain)
                                  << error->code << error->message;
    return statusError(statusOf(error));
}

// One operation's connection to the service, with the items that name the key.
class Session {
public:
    // The table owns copies of its strings, since the UTF-8 buffers are gone at the end of each
    // statement. The cancellable is only borrowed, so the deadline must outlive the session.
    Session(const QString& service, const QString& account, GCancellable* cancellable)
        : m_cancellable(cancellable)
        , m_attributes(g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free),
                       g_hash_table_unref) {
        g_hash_table_insert(m_attributes.get(), g_strdup("service"),
                            g_strdup(service.toUtf8().constData()));
        g_hash_table_insert(m_attributes.get(), g_strdup("account"),
                            g_strdup(account.toUtf8().constData()));
    }

    GCancellable* cancellable() const { return m_cancellable; }
    SecretService* service() const { return m_service.get(); }
    GHashTable* attributes() const { return m_attributes.get(); }

    // Finds the items over the kept connection, or over a fresh one when there is none or the
    // kept one fails (the service went away and came back); a fresh one is kept for next time.
    std::optional<KeychainError> open(std::shared_ptr<void>& connection, ItemList& found) {
        if (connection) {
            // Takes a reference of its own, so that dropping the kept connection below does not
            // pull the service away from this session.
            m_service.reset(SECRET_SERVICE(g_object_ref(connection.get())));
            // No error means success, even when the search matched nothing.
            if (!search(found))
                return std::nullopt;
            connection.reset();
            // With the time up, a new connection would fail at once as well, so the retry is
            // skipped.
            if (g_cancellable_is_cancelled(cancellable()))
                return statusError(SecretServiceKeyStore::statusNotAvailable);
            qCDebug(lcKeyStore) << "The kept connection failed; opening a new one";
        }
        GError* error = nullptr;
        m_service.reset(secret_service_open_sync(
            SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, cancellable(), &error));
        if (!m_service)
            return errorFrom(error);
        if (auto failure = search(found))
            return failure;
        // Kept only after a search has worked over it. The extra reference belongs to the shared
        // pointer, whose deleter releases it without needing the object's type.
        connection.reset(g_object_ref(m_service.get()), g_object_unref);
        return std::nullopt;
    }

private:
    // Locked items are listed too, but never unlocked: that would mean prompting.
    std::optional<KeychainError> search(ItemList& found) {
        // Drops what an earlier attempt left. The pointer is cleared by the same step, so the
        // list's destructor cannot free it a second time.
        g_list_free_full(std::exchange(found.items, nullptr), g_object_unref);
        GError* error = nullptr;
        // Without SECRET_SEARCH_ALL the search would stop at one match, and a change would miss
        // duplicates of the key.
        found.items = secret_service_search_sync(service(), genericSchema(), attributes(),
                                                 SECRET_SEARCH_ALL, cancellable(), &error);
        // The error decides, not the list: a null list is also the normal answer when nothing
        // matches.
        if (error)
            return errorFrom(error);
        return std::nullopt;
    }

    GCancellable* m_cancellable;
    std::unique_ptr<GHashTable, decltype(&g_hash_table_unref)> m_attributes;
    GObjectPtr<SecretService> m_service;
};

struct ValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};

std::optional<KeychainError> createItem(Session& session, SecretValue* value) {
    GError* error = nullptr;
    GObjectPtr<SecretCollection> collection(
        secret_collection_for_alias_sync(session.service(), SECRET_COLLECTION_DEFAULT,
                                         SECRET_COLLECTION_NONE, session.cancellable(), &error));
    if (error)
        return errorFrom(error);
    // Null without an error means that the default alias points to no collection.
    if (!collection)
        return statusError(SecretServiceKeyStore::statusNoDefaultCollection);
    // Creating an item in a locked collection would need an unlock prompt, so it is refused
    // beforehand.
    if (secret_collection_get_locked(collection.get()))
        return statusError(SecretServiceKeyStore::statusLocked);
    // Searches go by attributes, so a label in another language does not keep the item from being
    // found.
    const auto label =
        QCoreApplication::translate("SecretServiceKeyStore", "Clé API DeepL de Vernel");
    // This mode does not replace an item with the same attributes. It fits here because the caller
    // comes only after a search that found none.
    GObjectPtr<SecretItem> item(secret_item_create_sync(
        collection.get(), genericSchema(), session.attributes(), label.toUtf8().constData(), value,
        SECRET_ITEM_CREATE_NONE, session.cancellable(), &error));
    if (!item)
        return errorFrom(error);
    return std::nullopt;
}

Result<std::optional<QString>, KeychainError> decoded(SecretValue* value) {
    if (!value)
        return fail(KeychainError::invalidData());
    // The length comes with the bytes, so the decoding does not depend on a terminating zero.
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    // Stateless makes a character cut off at the end an error instead of a state kept for more
    // input. Invalid bytes are reported rather than handed on as replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString key = decoder.decode(QByteArrayView(bytes, qsizetype(length)));
    if (decoder.hasError())
        return fail(KeychainError::invalidData());
    return std::optional<QString>(std::move(key));
}

// The items that name the key, for a change: one of them locked refuses the whole change.
std::optional<KeychainError> openForChange(Session& session, std::shared_ptr<void>& connection,
                                           ItemList& found) {
    // All the matches are checked before the first is touched, so a locked one cannot stop a
    // change halfway.
    if (auto error = session.open(connection, found))
        return error;
    if (found.anyLocked())
        return statusError(SecretServiceKeyStore::statusLocked);
    return std::nullopt;
}

} // namespace

SecretServiceKeyStore::SecretServiceKeyStore(QString service, QString account,
                                             std::chrono::milliseconds timeout)
    : m_service(std::move(service))
    , m_account(std::move(account))
    , m_timeout(timeout) {}

QString SecretServiceKeyStore::defaultService() {
    static const QString service =
        QLatin1String(Identity::bundleIdentifier) + QStringLiteral(".deepl");
    return service;
}

// A failure may come from a connection or an item that went stale: the next call starts afresh.
template<typename R> R SecretServiceKeyStore::forgettingOnFailure(const char* operation, R result) {
    // A key that is simply absent is a success holding an empty optional, so it keeps the
    // connection.
    if (!result) {
        qCWarning(lcKeyStore).noquote()
            << operation << "failed:" << result.error().caseName() << result.error().status();
        m_connection.reset();
        m_item.reset();
    }
    return result;
}

Result<std::optional<QString>, KeychainError> SecretServiceKeyStore::read() {
    // Started before the remembered item is tried, so that attempt and the search after it share
    // one time limit.
    const Deadline deadline(m_timeout);
    return forgettingOnFailure("Reading the key", readOnce(deadline));
}

// The item found last time is read again directly, in one round trip; when that does not give a
// secret (deleted, locked, the service restarted), the full search decides in the time left.
std::optional<Result<std::optional<QString>, KeychainError>>
SecretServiceKeyStore::readKnownItem(const Deadline& deadline) {
    // An empty outer optional means "search instead"; any value is the final answer of the read,
    // be it a key or a failure.
    if (!m_item)
        return std::nullopt;
    auto* item = SECRET_ITEM(m_item.get());
    GError* error = nullptr;
    const bool loaded = secret_item_load_secret_sync(item, deadline.cancellable(), &error);
    // Freed without being reported, because the search that follows gives the result that counts.
    if (error)
        g_error_free(error);
    if (loaded) {
        std::unique_ptr<SecretValue, ValueUnref> value(secret_item_get_secret(item));
        if (value)
            return decoded(value.get());
    }
    m_item.reset();
    // A search would fail at once after the deadline, so the timeout is reported here.
    if (deadline.isPassed())
        return fail(statusError(statusNotAvailable));
    qCDebug(lcKeyStore) << "The item read last time gave no secret; searching again";
    return std::nullopt;
}

Result<std::optional<QString>, KeychainError>
SecretServiceKeyStore::readOnce(const Deadline& deadline) {
    if (auto known = readKnownItem(deadline))
        return *known;

    Session session(m_service, m_account, deadline.cancellable());
    ItemList found;
    if (auto error = session.open(m_connection, found))
        return fail(*error);

    SecretItem* item = nullptr;
    // Takes the first unlocked match: of a locked item followed by two unlocked ones, the second
    // in the list is read. Only when all the matches are locked does the read fail with
    // statusLocked.
    for (auto* node = found.items; node && !item; node = node->next)
        if (!secret_item_get_locked(SECRET_ITEM(node->data)))
            item = SECRET_ITEM(node->data);
    if (!item && found.items)
        return fail(statusError(statusLocked));
    if (!item)
        return std::optional<QString>();

    GError* error = nullptr;
    if (!secret_item_load_secret_sync(item, session.cancellable(), &error))
        return fail(errorFrom(error));
    std::unique_ptr<SecretValue, ValueUnref> value(secret_item_get_secret(item));
    auto key = decoded(value.get());
    // Remembered only once its secret has been decoded. The reference is needed because the list
    // releases its items on return.
    if (key)
        m_item.reset(g_object_ref(item), g_object_unref);
    return key;
}

Result<void, KeychainError> SecretServiceKeyStore::save(const QString& key) {
    // Forgotten whatever the outcome, so the next read searches again instead of relying on an
    // item from before the change.
    m_item.reset();
    const Deadline deadline(m_timeout);
    return forgettingOnFailure("Saving the key", saveOnce(key, deadline));
}

Result<void, KeychainError> SecretServiceKeyStore::saveOnce(const QString& key,
                                                            const Deadline& deadline) {
    Session session(m_service, m_account, deadline.cancellable());
    ItemList found;
    if (auto error = openForChange(session, m_connection, found))
        return fail(*error);

    const QByteArray utf8 = key.toUtf8();
    std::unique_ptr<SecretValue, ValueUnref> value(
        secret_value_new(utf8.constData(), utf8.size(), "text/plain"));
    if (!found.items) {
        if (auto error = createItem(session, value.get()))
            return fail(*error);
        return {};
    }
    // Every item that names the key gets the new value, so no stale copy is left to read.
    for (auto* node = found.items; node; node = node->next) {
        GError* error = nullptr;
        // The first failure ends the loop, and items already updated keep the new value.
        if (!secret_item_set_secret_sync(SECRET_ITEM(node->data), value.get(),
                                         session.cancellable(), &error))
            return fail(errorFrom(error));
    }
    return {};
}

Result<void, KeychainError> SecretServiceKeyStore::remove() {
    m_item.reset();
    const Deadline deadline(m_timeout);
    return forgettingOnFailure("Deleting the key", removeOnce(deadline));
}

Result<void, KeychainError> SecretServiceKeyStore::removeOnce(const Deadline& deadline) {
    Session session(m_service, m_account, deadline.cancellable());
    ItemList found;
    if (auto error = openForChange(session, m_connection, found))
        return fail(*error);
    // With no match the loop does not run, so removing an absent key succeeds. After a failure the
    // items already deleted stay deleted, and another call searches for the rest.
    for (auto* node = found.items; node; node = node->next) {
        GError* error = nullptr;
        if (!secret_item_delete_sync(SECRET_ITEM(node->data), session.cancellable(), &error))
            return fail(errorFrom(error));
    }
    return {};
}
