#include "ClipboardKeeper.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QTest>

#include <csignal>

namespace {

const QString binaryFormat = QStringLiteral("application/x-vernel-test");
const QByteArray binaryBytes("\x00\xff\x01\x7f", 4);

QByteArray xclipOut(const QString& selection, const QString& target) {
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                          selection, QStringLiteral("-t"), target});
    xclip.waitForFinished(5000);
    return xclip.readAllStandardOutput();
}

QString keeperProgram() {
    return qEnvironmentVariable("VERNEL_BINARY_DIR") +
           QStringLiteral("/src/vernel-clipboard-keeper");
}

bool isRunning(qint64 pid) {
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

} // namespace

// Quitting must leave the user's clipboard as it was: what Vernel holds lives on in the keeper.
class tst_ClipboardKeeper : public QObject {
    Q_OBJECT

private slots:
    void nothingOwned_handsNothingOver() {
        QProcess xclip;
        xclip.start(
            QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("printf other | xclip -selection clipboard")});
        QVERIFY(xclip.waitForFinished(5000));
        QTRY_VERIFY(!QGuiApplication::clipboard()->ownsClipboard());
        if (QGuiApplication::clipboard()->ownsSelection())
            QGuiApplication::clipboard()->clear(QClipboard::Selection);
        QCOMPARE(ClipboardKeeper::handOver(keeperProgram()), 0);
    }

    void ownedClipboard_servedByTheKeeperUntilAnotherOwner() {
        auto* data = new QMimeData;
        data->setText(QStringLiteral("user text é"));
        data->setData(binaryFormat, binaryBytes);
        QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
        QTRY_VERIFY(QGuiApplication::clipboard()->ownsClipboard());

        const qint64 keeper = ClipboardKeeper::handOver(keeperProgram());
        QVERIFY(keeper > 0);
        QTRY_VERIFY(!QGuiApplication::clipboard()->ownsClipboard());
        QCOMPARE(
            QString::fromUtf8(xclipOut(QStringLiteral("clipboard"), QStringLiteral("UTF8_STRING"))),
            QStringLiteral("user text é"));
        QCOMPARE(xclipOut(QStringLiteral("clipboard"), binaryFormat), binaryBytes);

        QProcess xclip;
        xclip.start(
            QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("printf new | xclip -selection clipboard")});
        QVERIFY(xclip.waitForFinished(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!isRunning(keeper), 5000);
        if (isRunning(keeper))
            ::kill(pid_t(keeper), SIGKILL);
    }
};

QTEST_MAIN(tst_ClipboardKeeper)
#include "tst_ClipboardKeeper.moc"
