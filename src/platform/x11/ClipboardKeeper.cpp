#include "ClipboardKeeper.h"

#include "Logging.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QSocketNotifier>

#include <csignal>
#include <unistd.h>

namespace {

constexpr int readyTimeoutMs = 2000;
const QString keeperProgram = QStringLiteral("vernel-clipboard-keeper");

struct Held {
    int mode = 0; // QClipboard::Mode
    QList<QPair<QString, QByteArray>> formats;
};

QList<Held> ownedSelections() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    QList<Held> held;
    for (const QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
        const bool owned =
            mode == QClipboard::Clipboard ? clipboard->ownsClipboard() : clipboard->ownsSelection();
        const QMimeData* data = owned ? clipboard->mimeData(mode) : nullptr;
        if (!data)
            continue;
        Held entry{int(mode), {}};
        for (const QString& format : data->formats())
            entry.formats.append({format, data->data(format)});
        if (!entry.formats.isEmpty())
            held.append(entry);
    }
    return held;
}

QByteArray encode(const QList<Held>& held) {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint32(held.size());
    for (const Held& entry : held)
        out << qint32(entry.mode) << entry.formats;
    return bytes;
}

QList<Held> decode(const QByteArray& bytes) {
    QDataStream in(bytes);
    qint32 count = 0;
    in >> count;
    QList<Held> held;
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok && i < 2; ++i) {
        qint32 mode = 0;
        Held entry;
        in >> mode >> entry.formats;
        entry.mode = mode;
        if (in.status() == QDataStream::Ok)
            held.append(entry);
    }
    return held;
}

} // namespace

qint64 ClipboardKeeper::handOver(const QString& program) {
    const QList<Held> held = ownedSelections();
    if (held.isEmpty())
        return 0;

    // Never deleted: the keeper must outlive this process, and QProcess ends its child when it
    // goes.
    auto* keeper = new QProcess;
    keeper->setProgram(program.isEmpty()
                           ? QDir(QCoreApplication::applicationDirPath()).filePath(keeperProgram)
                           : program);
    keeper->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    keeper->start();
    if (!keeper->waitForStarted(readyTimeoutMs)) {
        qCWarning(lcApp) << "The clipboard keeper did not start:" << keeper->errorString();
        return 0;
    }
    keeper->write(encode(held));
    keeper->closeWriteChannel();
    while (!keeper->canReadLine() && keeper->waitForReadyRead(readyTimeoutMs)) {
    }
    if (keeper->readLine().trimmed() != "ready") {
        qCWarning(lcApp) << "The clipboard keeper did not take the clipboard over";
        return 0;
    }
    return keeper->processId();
}

int ClipboardKeeper::run(int argc, char* argv[]) {
    // Vernel has gone by the time anyone reads our output.
    std::signal(SIGPIPE, SIG_IGN);
    QGuiApplication application(argc, argv);
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return 1;
    const QList<Held> held = decode(input.readAll());
    if (held.isEmpty())
        return 0;

    QClipboard* clipboard = QGuiApplication::clipboard();
    for (const Held& entry : held) {
        auto* data = new QMimeData;
        for (const auto& [format, bytes] : entry.formats)
            data->setData(format, bytes);
        clipboard->setMimeData(data, QClipboard::Mode(entry.mode));
    }
    const auto ownsAny = [clipboard] {
        return clipboard->ownsClipboard() || clipboard->ownsSelection();
    };
    QObject::connect(clipboard, &QClipboard::changed, &application, [&] {
        if (!ownsAny())
            QCoreApplication::quit();
    });
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    if (!ownsAny())
        return 0;
    return QGuiApplication::exec();
}
