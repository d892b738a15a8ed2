/*
 * Turns Unix signals into Qt signals through a pipe. The handler writes the signal number as one
 * byte, the notifier wakes the event loop, and the reading side emits one quit request per byte.
 * The global write end also marks the signals as taken, so a second instance stays inactive.
 */
#include "UnixQuitSignals.h"

#include "Logging.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The pipe's write end, for the handler: a signal handler may do little more than write(2).
std::atomic<int> signalPipe{-1};

void noteSignal(int signalNumber) {
    // The handler may interrupt code that is about to read errno after a failed call.
    const int savedErrno = errno;
    const auto number = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a request to quit: dropping this one loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe.load(), &number, 1);
    errno = savedErrno;
}

} // namespace

const QList<int> UnixQuitSignals::handled = {SIGTERM, SIGINT, SIGHUP};

UnixQuitSignals::UnixQuitSignals(QObject* parent)
    : QObject(parent) {
    if (signalPipe.load() >= 0) {
        qCWarning(lcApp) << "The quit signals are taken already";
        return;
    }
    // Non-blocking at both ends: the handler cannot hang on a full pipe, and the read loop stops
    // on an empty one.
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qCWarning(lcApp) << "No pipe for the quit signals:" << qt_error_string(errno);
        return;
    }
    // Set before the handlers are installed, so they find a valid descriptor.
    signalPipe.store(m_pipe[1]);
    m_notifier = std::make_unique<QSocketNotifier>(m_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &UnixQuitSignals::readSignals);

    struct sigaction action = {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : handled) {
        struct sigaction previous = {};
        ::sigaction(signalNumber, &action, &previous);
        m_previous.append(previous);
    }
}

UnixQuitSignals::~UnixQuitSignals() {
    if (!m_notifier)
        return;
    // Handlers go first, while the pipe they write to is still open.
    for (qsizetype i = 0; i < handled.size(); ++i)
        ::sigaction(handled[i], &m_previous[i], nullptr);
    signalPipe.store(-1);
    m_notifier.reset();
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void UnixQuitSignals::readSignals() {
    unsigned char numbers[64];
    for (;;) {
        const ssize_t count = ::read(m_pipe[0], numbers, sizeof numbers);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        for (ssize_t i = 0; i < count; ++i) {
            qCDebug(lcApp) << "Asked to quit by signal" << numbers[i];
            emit quitRequested(numbers[i]);
        }
    }
}
