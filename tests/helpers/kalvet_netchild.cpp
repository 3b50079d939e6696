// The connection check and the connection monitor in a process of their own, for a test that
// runs it in a private network namespace (unshare -n) and changes that namespace's links and
// routes through it. One command a line on standard input, one answer a line:
//   ip ARGS...   runs ip(8) with ARGS in this namespace: "ok", or "failed" and its message
//   state        "SOURCE 1" or "SOURCE 0": what answers (networkmanager, interfaces), connected
//   tick         one poll of the connection monitor: what its status line shows ("Offline", or
//                "Connected" while its animation runs)
// The first argument is the folder for the monitor's connection log.
#include "dialogs/ConnectionTimeLog.h"
#include "dialogs/FrmLinkmeter.h"
#include "platform/netstate.h"

#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString logFolder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : ConnectionLogFolder();
    QTextStream in(stdin);
    const auto answer = [](const QString &text) {
        std::printf("%s\n", text.toLocal8Bit().constData());
        std::fflush(stdout);
    };
    FrmLinkmeter *monitor = nullptr;
    QString line;
    while (in.readLineInto(&line)) {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        if (words.first() == QLatin1String("ip")) {
            QProcess ip;
            ip.start(QStringLiteral("ip"), words.mid(1));
            const bool ok = ip.waitForFinished(10000) && ip.exitStatus() == QProcess::NormalExit && ip.exitCode() == 0;
            answer(ok ? QStringLiteral("ok")
                      : QStringLiteral("failed ") + QString::fromLocal8Bit(ip.readAllStandardError()).simplified());
        } else if (words.first() == QLatin1String("state")) {
            answer(netstate::SourceName()
                   + (netstate::InternetConnected() ? QStringLiteral(" 1") : QStringLiteral(" 0")));
        } else if (words.first() == QLatin1String("tick")) {
            if (!monitor) {
                monitor = FrmLinkmeter::instance(logFolder);
                monitor->findChild<QTimer *>(QStringLiteral("TmrConnectedTimer"))->stop();
            }
            // One tick of the poll, as when its second has run out.
            QMetaObject::invokeMethod(monitor->findChild<QTimer *>(QStringLiteral("TmrConnectedTimer")), "timeout");
            // While connected the status line runs its "Connected" animation.
            answer(monitor->findChild<QTimer *>(QStringLiteral("TmrStupid"))->isActive()
                       ? QStringLiteral("Connected")
                       : monitor->findChild<QLabel *>(QStringLiteral("LblFancy"))->text());
        } else {
            answer(QStringLiteral("unknown"));
        }
    }
    delete monitor;
    return 0;
}
