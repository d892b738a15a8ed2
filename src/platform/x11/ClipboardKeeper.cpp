/*
 * Hands X selections from one process to another and implements both ends of the exchange. On the
 * sending side, encode() packs the selections, and KeeperLaunch spawns the program, feeds it the
 * bytes and reads a one-line answer, driven by socket notifiers or, when quitting, by a poll loop
 * of its own. On the receiving side, run() reads to the end of its input, decode() accepts that
 * whole or not at all, and an X11SelectionOwner per selection takes over. The receiver can decode
 * only after the sender has shut down its writing half, and handOver() reports success only after
 * the answer "ready".
 */
#include "ClipboardKeeper.h"

#include "Logging.h"
#include "X11SelectionOwner.h"
#include "X11SelectionPasteboard.h"
#include "X11Windows.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QSocketNotifier>
#include <QtEndian>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int readyTimeoutMs = 2000;
const QString keeperName = QStringLiteral("vernel-clipboard-keeper");
const QByteArray magic("VCK1");

QString& programOverride() {
    static QString program;
    return program;
}

QByteArray selectionName(ClipboardKeeper::Selection selection) {
    return selection == ClipboardKeeper::Selection::primary ? QByteArrayLiteral("PRIMARY")
                                                            : QByteArrayLiteral("CLIPBOARD");
}

// The byte order is fixed, so Reader::number() gets the same value back on any machine: 258 goes
// out as 02 01 00 00.
void appendNumber(QByteArray& bytes, quint32 number) {
    char little[4];
    qToLittleEndian(number, little);
    bytes.append(little, 4);
}

void appendBlock(QByteArray& bytes, const QByteArray& block) {
    appendNumber(bytes, quint32(block.size()));
    bytes.append(block);
}

// Reads the input front to back; every count and size is checked against what is left.
class Reader {
public:
    explicit Reader(QByteArrayView bytes)
        : m_left(bytes) {}

    qsizetype left() const { return m_left.size(); }

    // Hands out a view into the caller's bytes, not a copy, so the input must outlive it. When too
    // little is left, nothing is consumed.
    std::optional<QByteArrayView> take(qsizetype size) {
        if (size < 0 || size > m_left.size())
            return std::nullopt;
        const QByteArrayView taken = m_left.first(size);
        m_left = m_left.sliced(size);
        return taken;
    }
    std::optional<quint8> byte() {
        const auto taken = take(1);
        return taken ? std::optional<quint8>(quint8(taken->front())) : std::nullopt;
    }
    std::optional<quint32> number() {
        const auto taken = take(4);
        return taken ? std::optional<quint32>(qFromLittleEndian<quint32>(taken->data()))
                     : std::nullopt;
    }
    // A 32-bit size can turn negative where qsizetype is 32 bits wide; take() refuses that as well
    // as a size beyond the input.
    std::optional<QByteArrayView> block() {
        const auto size = number();
        return size ? take(qsizetype(*size)) : std::nullopt;
    }

private:
    QByteArrayView m_left;
};

std::optional<ClipboardKeeper::Kept> readKept(Reader& in) {
    const auto selection = in.byte();
    const auto time = in.number();
    const auto previousOwner = in.number();
    const auto count = in.number();
    if (!selection || !time || !previousOwner || !count || *selection > 1)
        return std::nullopt;
    // A target takes at least its two sizes.
    if (*count > quint32(in.left() / 8))
        return std::nullopt;
    ClipboardKeeper::Kept kept{ClipboardKeeper::Selection(*selection), *time, *previousOwner, {}};
    kept.targets.reserve(qsizetype(*count));
    for (quint32 i = 0; i < *count; ++i) {
        const auto name = in.block();
        // The data is read only after a name was, so a missing `data` covers both failures and
        // `name` can be dereferenced below.
        const auto data = name ? in.block() : std::nullopt;
        if (!data || name->isEmpty())
            return std::nullopt;
        kept.targets.append({QString::fromLatin1(*name), data->toByteArray()});
    }
    return kept;
}

// One keeper on its way: its input goes over a socket that is also its standard output, where it
// answers; the socket never raises SIGPIPE on our side should the keeper die. The launch ends
// itself once the keeper has exited and been reaped; the keeper itself lives on after us.
class KeeperLaunch final : public QObject {
public:
    static KeeperLaunch* start(const QByteArray& input);
    ~KeeperLaunch() override;

    pid_t processId() const { return m_pid; }
    bool hasAnswered() const { return !m_answer.isEmpty(); }
    bool serves() const { return m_answer == "ready"; }
    // For quitting: sends what is left of the input and waits for the answer, until `deadline`.
    bool waitUntilServing(const QDeadlineTimer& deadline);

private:
    KeeperLaunch(pid_t pid, int socket, int exit, QByteArray input);
    void send();
    void receive();
    void reap();
    void endIfDone();

    pid_t m_pid;
    int m_socket;
    // A pidfd that turns readable when the keeper exits, or negative when none could be opened;
    // endIfDone() then reaps by process id alone.
    int m_exit;
    QByteArray m_input;
    qsizetype m_sent = 0;
    QByteArray m_received;
    QByteArray m_answer;
    bool m_socketOpen = true;
    bool m_reaped = false;
    // Doubles as the mark that input is still being sent: once it is null, send() does nothing
    // more.
    std::unique_ptr<QSocketNotifier> m_writable;
    std::unique_ptr<QSocketNotifier> m_readable;
    std::unique_ptr<QSocketNotifier> m_exited;
};

// Each entry turns null by itself when its launch is deleted, so readers have to check it.
QList<QPointer<KeeperLaunch>>& launches() {
    static QList<QPointer<KeeperLaunch>> all;
    return all;
}

KeeperLaunch* KeeperLaunch::start(const QByteArray& input) {
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        qCWarning(lcClipboard) << "No socket for the clipboard keeper:" << qt_error_string(errno);
        return nullptr;
    }
    // Room for the whole input, within what the system allows, so that it goes at once.
    const int room = int(qMin<qsizetype>(input.size() + 4096, 64 * 1024 * 1024));
    ::setsockopt(sockets[0], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made by dup2 stay open across exec, while both original descriptors are
    // close-on-exec and vanish from the keeper.
    posix_spawn_file_actions_adddup2(&actions, sockets[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own, so that the signals of Vernel's terminal or process group are not
    // for it, and the signals Vernel handles back to their defaults.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE})
        sigaddset(&defaults, signal);
    // A spawned process inherits the caller's blocked signals, and ignored ones stay ignored
    // across exec; the empty mask and the default set undo both. Neither has an effect without its
    // flag below.
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const QByteArray program = QFile::encodeName(ClipboardKeeper::program());
    char* arguments[] = {const_cast<char*>(program.constData()), nullptr};
    pid_t pid = 0;
    const int failed =
        ::posix_spawn(&pid, program.constData(), &actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(sockets[1]);
    // posix_spawn returns its error number instead of setting errno. Our copy of the keeper's end
    // is closed by now; while it stayed open, receive() would not see the end of the stream when
    // the keeper exits.
    if (failed != 0) {
        qCWarning(lcClipboard) << "The clipboard keeper did not start:" << qt_error_string(failed);
        ::close(sockets[0]);
        return nullptr;
    }
    ::fcntl(sockets[0], F_SETFL, ::fcntl(sockets[0], F_GETFL) | O_NONBLOCK);
    const int exit = int(::syscall(SYS_pidfd_open, pid, 0));
    // Has no parent and belongs to nobody: endIfDone() deletes it. The constructor already sends
    // as much of the input as the socket takes.
    auto* launch = new KeeperLaunch(pid, sockets[0], exit, input);
    launches().append(launch);
    return launch;
}

KeeperLaunch::KeeperLaunch(pid_t pid, int socket, int exit, QByteArray input)
    : m_pid(pid)
    , m_socket(socket)
    , m_exit(exit)
    , m_input(std::move(input)) {
    // The notifiers have to exist before send() runs, since send() takes a null m_writable to mean
    // that the input has ended.
    m_writable = std::make_unique<QSocketNotifier>(m_socket, QSocketNotifier::Write);
    connect(m_writable.get(), &QSocketNotifier::activated, this, &KeeperLaunch::send);
    m_readable = std::make_unique<QSocketNotifier>(m_socket, QSocketNotifier::Read);
    connect(m_readable.get(), &QSocketNotifier::activated, this, &KeeperLaunch::receive);
    if (m_exit >= 0) {
        m_exited = std::make_unique<QSocketNotifier>(m_exit, QSocketNotifier::Read);
        connect(m_exited.get(), &QSocketNotifier::activated, this, &KeeperLaunch::reap);
    }
    send();
}

KeeperLaunch::~KeeperLaunch() {
    // A notifier must not outlive the descriptor it watches, so all three go before the closes.
    m_writable.reset();
    m_readable.reset();
    m_exited.reset();
    if (m_socketOpen)
        ::close(m_socket);
    if (m_exit >= 0)
        ::close(m_exit);
}

// Continues at m_sent, so it can be called again after each partial write: if 60,000 of 100,000
// bytes went out before the socket filled up, the next call starts at offset 60,000.
void KeeperLaunch::send() {
    while (m_writable && m_sent < m_input.size()) {
        const ssize_t sent = ::send(m_socket, m_input.constData() + m_sent,
                                    size_t(m_input.size() - m_sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno == EINTR)
            continue;
        // The socket is full. m_writable stays in place and brings us back here once there is
        // room.
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (sent < 0) {
            qCWarning(lcClipboard)
                << "The clipboard keeper took no input:" << qt_error_string(errno);
            break;
        }
        m_sent += sent;
    }
    // Reached a second time, or after receive() has closed the socket, this must not shut down a
    // descriptor that may no longer be ours.
    if (!m_writable)
        return;
    // The end of the input is the keeper's cue.
    m_writable.reset();
    ::shutdown(m_socket, SHUT_WR);
}

void KeeperLaunch::receive() {
    char buffer[64];
    for (;;) {
        const ssize_t count = ::recv(m_socket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // Zero is the end of the stream, and other errors are treated alike. Both notifiers go
        // before the close, which also keeps send() away from the closed descriptor.
        if (count <= 0) {
            m_readable.reset();
            m_writable.reset();
            ::close(m_socket);
            m_socketOpen = false;
            break;
        }
        m_received.append(buffer, count);
    }
    // The answer may come in pieces, such as "rea" and then "dy\n", so it counts only once its
    // newline is there. The first answer stands; later lines do not change it.
    if (const qsizetype end = m_received.indexOf('\n'); end >= 0 && m_answer.isEmpty()) {
        m_answer = m_received.left(end).trimmed();
        if (serves())
            qCDebug(lcClipboard) << "A clipboard keeper serves the clipboard, process" << m_pid;
        else
            qCDebug(lcClipboard) << "The clipboard went on before its keeper came, process"
                                 << m_pid;
    }
    endIfDone();
}

void KeeperLaunch::reap() {
    m_exited.reset();
    int status = 0;
    // The pidfd has reported the exit, so the status is there to collect and WNOHANG keeps the
    // event loop from blocking in any case.
    m_reaped = ::waitpid(m_pid, &status, WNOHANG) == m_pid;
    if (m_reaped && m_answer.isEmpty())
        qCWarning(lcClipboard) << "The clipboard keeper ended without an answer, status" << status;
    endIfDone();
}

void KeeperLaunch::endIfDone() {
    // Without a pidfd the keeper is reaped once its socket closes, which it does as it ends.
    if (m_exit < 0 && !m_socketOpen && !m_reaped)
        m_reaped = ::waitpid(m_pid, nullptr, 0) == m_pid;
    // The exit and the closing of the socket can be noticed in either order; whichever comes
    // second ends the launch. The deletion is deferred because our callers, among them notifier
    // slots and waitUntilServing(), still use the object.
    if (m_reaped && !m_socketOpen)
        deleteLater();
}

// Runs without the event loop, so the notifiers cannot fire meanwhile and this loop calls send()
// and receive() itself. Returns false on a timeout, on a closed socket and on any answer but
// "ready".
bool KeeperLaunch::waitUntilServing(const QDeadlineTimer& deadline) {
    while (!hasAnswered() && m_socketOpen && !deadline.hasExpired()) {
        // POLLOUT is asked for only while input is left; an idle socket is nearly always writable
        // and would turn the wait into a busy loop.
        const short wanted = short(POLLIN | (m_writable ? POLLOUT : 0));
        pollfd descriptor{m_socket, wanted, 0};
        if (::poll(&descriptor, 1, int(qMax<qint64>(deadline.remainingTime(), 0))) <= 0)
            continue;
        if (descriptor.revents & POLLOUT)
            send();
        // A hang-up or an error has to reach receive() too, since that is where m_socketOpen is
        // cleared and this loop ends.
        if (descriptor.revents & (POLLIN | POLLHUP | POLLERR))
            receive();
    }
    return serves();
}

std::optional<ClipboardKeeper::Kept> heldByQt(QClipboard::Mode mode) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    const bool owned =
        mode == QClipboard::Clipboard ? clipboard->ownsClipboard() : clipboard->ownsSelection();
    const QMimeData* data = owned ? clipboard->mimeData(mode) : nullptr;
    xcb_connection_t* c = X11Windows::connection();
    if (!data || !c)
        return std::nullopt;
    const auto selection = mode == QClipboard::Selection ? ClipboardKeeper::Selection::primary
                                                         : ClipboardKeeper::Selection::clipboard;
    const xcb_atom_t atom = X11Windows::atom(selectionName(selection).constData());
    // Asks the server which window owns the selection now, because the keeper is to take it from
    // exactly that window. A failed request counts as no owner, and the selection is then not
    // handed over.
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom), nullptr), &std::free);
    // The ownership time is left at 0, which makes run() ask the server for its own.
    ClipboardKeeper::Kept kept{selection, 0, owner ? owner->owner : 0u,
                               X11SelectionPasteboard::targetsOf(*data)};
    if (kept.targets.isEmpty() || kept.previousOwner == 0)
        return std::nullopt;
    return kept;
}

// Standard output is a socket here, so stdio buffers it in full; without the flush the answer
// would wait in the buffer while the sender's deadline runs out.
void say(const char* line) {
    std::fputs(line, stdout);
    std::fflush(stdout);
}

} // namespace

QByteArray ClipboardKeeper::encode(const QList<Kept>& kept) {
    QByteArray bytes = magic;
    // The count is a single byte and decode() accepts at most 2, one for each selection.
    bytes.append(char(kept.size()));
    for (const Kept& selection : kept) {
        bytes.append(char(selection.selection));
        appendNumber(bytes, selection.time);
        appendNumber(bytes, selection.previousOwner);
        appendNumber(bytes, quint32(selection.targets.size()));
        // Each target is two size-prefixed blocks, so its data may hold any bytes, zeros included.
        // One selection with the target "UTF8_STRING" and the data "hi" makes 39 bytes: 5 of
        // header, 13 for the selection, 4 + 11 for the name and 4 + 2 for the data.
        for (const PasteboardSnapshot::Entry& target : selection.targets) {
            appendBlock(bytes, target.type.toLatin1());
            appendBlock(bytes, target.data);
        }
    }
    return bytes;
}

std::optional<QList<ClipboardKeeper::Kept>> ClipboardKeeper::decode(QByteArrayView bytes) {
    Reader in(bytes);
    const auto header = in.take(magic.size());
    const auto count = in.byte();
    if (!header || *header != magic || !count || *count > 2)
        return std::nullopt;
    QList<Kept> kept;
    for (quint8 i = 0; i < *count; ++i) {
        std::optional<Kept> selection = readKept(in);
        if (!selection)
            return std::nullopt;
        for (const Kept& earlier : std::as_const(kept)) {
            if (earlier.selection == selection->selection)
                return std::nullopt;
        }
        kept.append(std::move(*selection));
    }
    if (in.left() != 0)
        return std::nullopt;
    return kept;
}

QString ClipboardKeeper::program() {
    if (!programOverride().isEmpty())
        return programOverride();
    return QDir(QCoreApplication::applicationDirPath()).filePath(keeperName);
}

void ClipboardKeeper::setProgram(const QString& program) {
    programOverride() = program;
}

// The launch pointer is dropped on purpose: the object looks after itself through the event loop,
// and a failure shows only in the log.
void ClipboardKeeper::start(const QList<Kept>& kept) {
    if (!kept.isEmpty())
        KeeperLaunch::start(encode(kept));
}

qint64 ClipboardKeeper::handOver() {
    // One deadline covers all the waits below: if earlier keepers use up 1,500 ms, the new one has
    // 500 ms left.
    const QDeadlineTimer deadline(readyTimeoutMs);
    for (const QPointer<KeeperLaunch>& launch : QList(launches())) {
        // Launches that have been deleted or have already answered, whatever the answer, cost no
        // time here.
        if (launch && !launch->hasAnswered() && !launch->waitUntilServing(deadline))
            qCWarning(lcClipboard) << "A clipboard keeper did not answer in time";
    }

    QList<Kept> held;
    for (const QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
        if (std::optional<Kept> kept = heldByQt(mode))
            held.append(std::move(*kept));
    }
    if (held.isEmpty())
        return 0;
    KeeperLaunch* launch = KeeperLaunch::start(encode(held));
    // Zero is also returned for a launch that failed or ran late. A late keeper is not stopped by
    // this.
    if (!launch || !launch->waitUntilServing(deadline)) {
        qCWarning(lcClipboard) << "The clipboard keeper did not take the clipboard over";
        return 0;
    }
    // Even if the launch has scheduled its own deletion by now, that waits for the event loop, so
    // the pointer still holds.
    return launch->processId();
}

int ClipboardKeeper::run(int argc, char* argv[]) {
    // Vernel may have gone by the time anyone reads our answer.
    std::signal(SIGPIPE, SIG_IGN);
    // Taken before anything slow, since getppid() names another process once the parent has
    // exited.
    const pid_t vernel = ::getppid();
    QCoreApplication application(argc, argv);
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 1;
    // Blocks until the sender shuts down its writing half, which KeeperLaunch::send() does after
    // the last byte.
    const std::optional<QList<Kept>> kept = decode(input.readAll());
    if (!kept) {
        qCWarning(lcClipboard) << "The clipboard keeper refused its input";
        say("none\n");
        return 2;
    }

    std::vector<std::unique_ptr<X11SelectionOwner>> owners;
    for (const Kept& selection : *kept) {
        auto owner = std::make_unique<X11SelectionOwner>(selectionName(selection.selection), false);
        owner->markAsKeeperOf(vernel);
        const xcb_timestamp_t time = selection.time ? selection.time : owner->serverTime();
        // One selection out of two is enough to go on. An owner that fails here is destroyed at
        // the end of its turn.
        if (owner->takeOver(selection.targets, time, selection.previousOwner))
            owners.push_back(std::move(owner));
    }
    // Having nothing to serve is a normal outcome, hence exit code 0, unlike 1 for unreadable and
    // 2 for refused input.
    if (owners.empty()) {
        say("none\n");
        return 0;
    }
    for (const auto& owner : owners) {
        // The lambda refers to the local vector, which lives until exec() returns. With two
        // owners, losing the first leaves the process running; losing the second ends it.
        QObject::connect(owner.get(), &X11SelectionOwner::lost, &application, [&owners] {
            if (std::none_of(owners.cbegin(), owners.cend(),
                             [](const auto& other) { return other->owns(); }))
                QCoreApplication::quit();
        });
    }
    // Said only once the selections are owned and their loss is watched, because the sender may
    // quit as soon as it reads this. Standard input and output stay on the socket, so its closing
    // still tells a living sender that we ended.
    say("ready\n");
    // From here on we outlive Vernel: hold on to nothing of the place it ran in, not even the
    // pipe its output may go to, which a reader would wait on until we end.
    if (const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC); null >= 0) {
        ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
    // Staying in the inherited working directory would keep its file system from being unmounted.
    // A failure is ignored, as serving does not depend on it.
    [[maybe_unused]] const int moved = ::chdir("/");
    return QCoreApplication::exec();
}
