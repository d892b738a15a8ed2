#include "ClipboardKeeper.h"

#include "Logging.h"
#include "X11SelectionOwner.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QtEndian>

#include <climits>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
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

// The keeper's input in pieces, the targets' data among them as they are, shared and not copied:
// the user's clipboard may be large. With `sized`, its size comes first.
QList<QByteArray> encodePieces(const QList<ClipboardKeeper::Kept>& kept, bool sized) {
    QList<QByteArray> pieces;
    QByteArray framing = sized ? QByteArray(4, '\0') : QByteArray();
    framing.append(magic);
    framing.append(char(kept.size()));
    for (const ClipboardKeeper::Kept& selection : kept) {
        framing.append(char(selection.selection));
        appendNumber(framing, selection.time);
        appendNumber(framing, selection.previousOwner);
        appendNumber(framing, quint32(selection.targets.size()));
        for (const PasteboardSnapshot::Entry& target : selection.targets) {
            appendBlock(framing, target.type.toLatin1());
            appendNumber(framing, quint32(target.data.size()));
            pieces << std::exchange(framing, QByteArray()) << target.data;
        }
    }
    pieces << framing;
    if (sized) {
        qsizetype size = -4;
        for (const QByteArray& piece : std::as_const(pieces))
            size += piece.size();
        qToLittleEndian(quint32(size), pieces.first().data());
    }
    return pieces;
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
// itself once the keeper has exited and been reaped, or with the application; the keeper itself
// lives on after us.
class KeeperLaunch final : public QObject {
public:
    // A keeper that takes its input over at once, or one that stands by until told.
    enum class Mode { takeOver, standBy };

    // `output` is what goes to the keeper, in pieces: its input, after its size for one standing
    // by.
    static KeeperLaunch* start(QList<QByteArray> output, Mode mode);
    static KeeperLaunch* find(qint64 processId);
    ~KeeperLaunch() override;

    pid_t processId() const { return m_pid; }
    // What is still to go: once the keeper has it, we keep no copy.
    qsizetype bytesHeld() const;
    bool hasAnswered() const { return !m_answer.isEmpty(); }
    bool serves() const { return m_answer == "ready"; }
    // Standing by, and not told anything yet: no answer is due.
    bool isStandingBy() const { return m_mode == Mode::standBy && !m_inputEnded; }
    // The last line of a standing-by keeper's input.
    void tell(const QByteArray& command);
    // For quitting: sends what is left of the input and waits for the answer, until `deadline`.
    bool waitUntilServing(const QDeadlineTimer& deadline);

private:
    KeeperLaunch(pid_t pid, int socket, int exit, QList<QByteArray> output, Mode mode);
    void send();
    void receive();
    void closeSocket();
    void reap();
    void endIfDone();

    pid_t m_pid;
    int m_socket;
    int m_exit;
    Mode m_mode;
    QList<QByteArray> m_output;
    // Of the first piece.
    qsizetype m_sent = 0;
    bool m_inputEnded = false;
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

KeeperLaunch* KeeperLaunch::start(QList<QByteArray> output, Mode mode) {
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        qCWarning(lcClipboard) << "No socket for the clipboard keeper:" << qt_error_string(errno);
        return nullptr;
    }
    // Room for the whole input, within what the system allows, so that it goes at once.
    qsizetype size = 0;
    for (const QByteArray& piece : std::as_const(output))
        size += piece.size();
    const int room = int(qMin<qsizetype>(size + 4096, 64 * 1024 * 1024));
    ::setsockopt(sockets[0], SOL_SOCKET, SO_SNDBUF, &room, sizeof room);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, sockets[1], STDOUT_FILENO);
    // It outlives us: of what we hold, it takes its socket and our standard error, nothing else
    // (a launcher's pipe left open in it would keep the launcher waiting on it).
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A session of its own, so that the signals of Vernel's terminal or process group are not
    // for it, and the signals Vernel handles back to their defaults.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGPIPE})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const QByteArray program = QFile::encodeName(ClipboardKeeper::program());
    char standByArgument[] = "--stand-by";
    char* arguments[] = {const_cast<char*>(program.constData()),
                         mode == Mode::standBy ? standByArgument : nullptr, nullptr};
    pid_t pid = 0;
    const int failed =
        ::posix_spawn(&pid, program.constData(), &actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(sockets[1]);
    if (failed != 0) {
        qCWarning(lcClipboard) << "The clipboard keeper did not start:" << qt_error_string(failed);
        ::close(sockets[0]);
        return nullptr;
    }
    ::fcntl(sockets[0], F_SETFL, ::fcntl(sockets[0], F_GETFL) | O_NONBLOCK);
    const int exit = int(::syscall(SYS_pidfd_open, pid, 0));
    auto* launch = new KeeperLaunch(pid, sockets[0], exit, std::move(output), mode);
    launches().removeIf([](const QPointer<KeeperLaunch>& ended) { return ended.isNull(); });
    launches().append(launch);
    return launch;
}

KeeperLaunch* KeeperLaunch::find(qint64 processId) {
    for (const QPointer<KeeperLaunch>& launch : std::as_const(launches())) {
        if (launch && processId != 0 && launch->processId() == processId)
            return launch;
    }
    return nullptr;
}

KeeperLaunch::KeeperLaunch(pid_t pid, int socket, int exit, QList<QByteArray> output, Mode mode)
    : QObject(QCoreApplication::instance())
    , m_pid(pid)
    , m_socket(socket)
    , m_exit(exit)
    , m_mode(mode)
    , m_output(std::move(output))
    , m_inputEnded(mode == Mode::takeOver) {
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
    m_exited.reset();
    if (m_socketOpen)
        closeSocket();
    if (m_exit >= 0)
        ::close(m_exit);
}

void KeeperLaunch::tell(const QByteArray& command) {
    if (!isStandingBy())
        return;
    m_output.append(command);
    m_inputEnded = true;
    send();
}

void KeeperLaunch::send() {
    if (!m_socketOpen)
        return;
    while (!m_output.isEmpty()) {
        // All the pieces in one call: each call of its own would take room in the socket's
        // buffer beyond its bytes.
        std::vector<iovec> pieces;
        for (qsizetype i = 0; i < m_output.size() && pieces.size() < IOV_MAX; ++i) {
            const qsizetype skip = i == 0 ? m_sent : 0;
            pieces.push_back({const_cast<char*>(m_output[i].constData()) + skip,
                              size_t(m_output[i].size() - skip)});
        }
        msghdr message = {};
        message.msg_iov = pieces.data();
        message.msg_iovlen = pieces.size();
        ssize_t sent = ::sendmsg(m_socket, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            m_writable->setEnabled(true);
            return;
        }
        if (sent < 0) {
            qCWarning(lcClipboard)
                << "The clipboard keeper took no input:" << qt_error_string(errno);
            m_inputEnded = true;
            break;
        }
        while (!m_output.isEmpty() && m_sent + sent >= m_output.constFirst().size()) {
            sent -= m_output.constFirst().size() - m_sent;
            m_output.removeFirst();
            m_sent = 0;
        }
        m_sent += sent;
    }
    m_output.clear();
    m_sent = 0;
    m_writable->setEnabled(false);
    // The end of the input is the keeper's cue.
    if (m_inputEnded)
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
        if (count <= 0) {
            closeSocket();
            break;
        }
        m_received.append(buffer, count);
    }
    for (qsizetype end; (end = m_received.indexOf('\n')) >= 0;) {
        const QByteArray line = m_received.left(end).trimmed();
        m_received.remove(0, end + 1);
        if (line == "standing by" || !m_answer.isEmpty())
            continue;
        m_answer = line;
        if (serves())
            qCDebug(lcClipboard) << "A clipboard keeper serves the clipboard, process" << m_pid;
        else
            qCDebug(lcClipboard) << "The clipboard went on before its keeper came, process"
                                 << m_pid;
    }
    endIfDone();
}

void KeeperLaunch::closeSocket() {
    m_readable.reset();
    m_writable.reset();
    ::close(m_socket);
    m_socketOpen = false;
    m_output.clear();
    m_sent = 0;
}

qsizetype KeeperLaunch::bytesHeld() const {
    qsizetype bytes = -m_sent;
    for (const QByteArray& piece : m_output)
        bytes += piece.size();
    return bytes;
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

bool KeeperLaunch::waitUntilServing(const QDeadlineTimer& deadline) {
    while (!hasAnswered() && m_socketOpen && !deadline.hasExpired()) {
        const short wanted = short(POLLIN | (bytesHeld() > 0 ? POLLOUT : 0));
        pollfd descriptor{m_socket, wanted, 0};
        if (::poll(&descriptor, 1, int(qMax<qint64>(deadline.remainingTime(), 0))) <= 0)
            continue;
        if (descriptor.revents & POLLOUT)
            send();
        if (descriptor.revents & (POLLIN | POLLHUP | POLLERR))
            receive();
    }
    return serves();
}

// Reads standard input until `size` bytes have come or it ends, without reserving anything
// for bytes that may never come.
std::optional<QByteArray> readInput(qsizetype size) {
    QByteArray input;
    char buffer[64 * 1024];
    while (input.size() < size) {
        const ssize_t count = ::read(STDIN_FILENO, buffer,
                                     size_t(qMin<qsizetype>(sizeof buffer, size - input.size())));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        input.append(buffer, count);
    }
    return input.size() == size || size == std::numeric_limits<qsizetype>::max()
               ? std::optional<QByteArray>(input)
               : std::nullopt;
}

// A keeper standing by reads its input by its stated size.
std::optional<QByteArray> readSizedInput() {
    const std::optional<QByteArray> size = readInput(4);
    if (!size)
        return std::nullopt;
    return readInput(qsizetype(qFromLittleEndian<quint32>(size->constData())));
}

// What Vernel tells a keeper standing by: its last line of input.
struct Order {
    enum class Kind { takeOver, leave, vernelGone } kind = Kind::vernelGone;
    quint32 time = 0;
    quint32 previousOwner = 0;
};

Order readOrder() {
    const std::optional<QByteArray> rest = readInput(std::numeric_limits<qsizetype>::max());
    const QList<QByteArray> words = rest ? rest->trimmed().split(' ') : QList<QByteArray>{};
    bool timeRead = false;
    bool ownerRead = false;
    if (words.size() == 3 && words[0] == "take") {
        const Order order{Order::Kind::takeOver, words[1].toUInt(&timeRead),
                          words[2].toUInt(&ownerRead)};
        if (timeRead && ownerRead)
            return order;
    }
    if (words.size() == 1 && words[0] == "leave")
        return {Order::Kind::leave};
    // Nothing said: Vernel has ended, whatever way.
    return {};
}

// Standard output is a socket here, so stdio buffers it in full; without the flush the answer
// would wait in the buffer while the sender's deadline runs out.
void say(const char* line) {
    std::fputs(line, stdout);
    std::fflush(stdout);
}

} // namespace

QByteArray ClipboardKeeper::encode(const QList<Kept>& kept) {
    return encodePieces(kept, false).join();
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

void ClipboardKeeper::start(const QList<Kept>& kept) {
    if (!kept.isEmpty())
        KeeperLaunch::start(encodePieces(kept, false), KeeperLaunch::Mode::takeOver);
}

qint64 ClipboardKeeper::standBy(const Kept& kept) {
    // It reads its input by its size: the end of its input is its cue to act.
    KeeperLaunch* launch =
        KeeperLaunch::start(encodePieces({kept}, true), KeeperLaunch::Mode::standBy);
    return launch ? launch->processId() : 0;
}

void ClipboardKeeper::takeOverNow(qint64 keeper, quint32 time, quint32 previousOwner) {
    if (KeeperLaunch* launch = KeeperLaunch::find(keeper))
        launch->tell(QByteArrayLiteral("take ") + QByteArray::number(time) + ' ' +
                     QByteArray::number(previousOwner) + '\n');
}

void ClipboardKeeper::dismiss(qint64 keeper) {
    if (KeeperLaunch* launch = KeeperLaunch::find(keeper))
        launch->tell(QByteArrayLiteral("leave\n"));
}

qsizetype ClipboardKeeper::bytesOnTheirWay() {
    qsizetype bytes = 0;
    for (const QPointer<KeeperLaunch>& launch : std::as_const(launches())) {
        if (launch)
            bytes += launch->bytesHeld();
    }
    return bytes;
}

qint64 ClipboardKeeper::handOver(const QList<Kept>& held) {
    const QDeadlineTimer deadline(readyTimeoutMs);
    for (const QPointer<KeeperLaunch>& launch : QList(launches())) {
        if (!launch || launch->hasAnswered() || launch->isStandingBy())
            continue;
        launch->waitUntilServing(deadline);
        if (!launch->hasAnswered())
            qCWarning(lcClipboard) << "A clipboard keeper did not answer in time";
    }
    if (held.isEmpty())
        return 0;
    KeeperLaunch* launch =
        KeeperLaunch::start(encodePieces(held, false), KeeperLaunch::Mode::takeOver);
    if (!launch || !launch->waitUntilServing(deadline)) {
        qCWarning(lcClipboard) << "The clipboard keeper did not take the clipboard over";
        return 0;
    }
    return launch->processId();
}

int ClipboardKeeper::run(int argc, char* argv[]) {
    // Vernel may have gone by the time anyone reads our answer.
    std::signal(SIGPIPE, SIG_IGN);
    const pid_t vernel = ::getppid();
    const bool standingBy = argc > 1 && qstrcmp(argv[1], "--stand-by") == 0;
    QCoreApplication application(argc, argv);
    const std::optional<QByteArray> input =
        standingBy ? readSizedInput() : readInput(std::numeric_limits<qsizetype>::max());
    std::optional<QList<Kept>> kept = input ? decode(*input) : std::nullopt;
    if (!kept || (standingBy && kept->size() != 1)) {
        qCWarning(lcClipboard) << "The clipboard keeper refused its input";
        say("none\n");
        return 2;
    }

    Order order{Order::Kind::takeOver};
    if (standingBy) {
        say("standing by\n");
        order = readOrder();
        if (order.kind == Order::Kind::leave) {
            say("none\n");
            return 0;
        }
        kept->first().time = order.time;
        kept->first().previousOwner = order.previousOwner;
    }
    std::vector<std::unique_ptr<X11SelectionOwner>> owners;
    for (const Kept& selection : std::as_const(*kept)) {
        auto owner = std::make_unique<X11SelectionOwner>(selectionName(selection.selection), false);
        owner->markAsKeeperOf(vernel);
        const xcb_timestamp_t time = selection.time ? selection.time : owner->serverTime();
        // Once Vernel has gone, whatever its windows still hold is ours to carry on.
        const bool taken = order.kind == Order::Kind::vernelGone
                               ? owner->takeOverFromProcess(selection.targets, time, vernel)
                               : owner->takeOver(selection.targets, time, selection.previousOwner);
        if (taken)
            owners.push_back(std::move(owner));
    }
    if (owners.empty()) {
        say("none\n");
        return 0;
    }
    for (const auto& owner : owners) {
        QObject::connect(owner.get(), &X11SelectionOwner::lost, &application, [&owners] {
            if (std::none_of(owners.cbegin(), owners.cend(),
                             [](const auto& other) { return other->owns(); }))
                QCoreApplication::quit();
        });
    }
    say("ready\n");
    // From here on we outlive Vernel: hold on to nothing of the place it ran in, not even the
    // pipe its output may go to, which a reader would wait on until we end.
    if (const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC); null >= 0) {
        ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
    [[maybe_unused]] const int moved = ::chdir("/");
    return QCoreApplication::exec();
}
