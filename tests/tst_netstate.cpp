// The connection check as a desktop without NetworkManager meets it: the real check and the real
// connection monitor in a private network namespace whose link and route the test takes away
// and gives back. Needs unshare(1) with the right to make a network namespace (root); skips
// without it.
#include "support/testmain.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

// The child in its own namespace, one command and one answer at a time.
class NetChild {
public:
    explicit NetChild(const QString &logFolder)
    {
        m_process.setProgram(QStringLiteral("unshare"));
        m_process.setArguments({QStringLiteral("-n"), QStringLiteral(KALVET_NETCHILD), logFolder});
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
    }
    ~NetChild()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
        m_process.waitForFinished(10000);
    }
    bool started() { return m_process.waitForStarted(10000); }
    QString ask(const QString &command)
    {
        m_process.write(command.toLocal8Bit() + '\n');
        QDeadlineTimer deadline(20000);
        while (!m_process.canReadLine() && !deadline.hasExpired()) {
            if (!m_process.waitForReadyRead(int(deadline.remainingTime())) && m_process.state() != QProcess::Running)
                break;
        }
        return QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    // Asks "state" until it answers `expected`, within a deadline (a link's carrier follows a
    // moment after the command); returns the last answer.
    QString waitForState(const QString &expected)
    {
        QDeadlineTimer deadline(10000);
        QString state;
        do {
            state = ask(QStringLiteral("state"));
            if (state == expected || state.isEmpty())
                break;
            QThread::msleep(50);
        } while (!deadline.hasExpired());
        return state;
    }

private:
    QProcess m_process;
};

// A link of this namespace's own: a veth pair with a documentation address on one end.
const QStringList kLinkUp = {"ip link add v0 type veth peer name v1", "ip addr add 192.0.2.1/24 dev v0",
                             "ip link set v1 up", "ip link set v0 up"};

} // namespace

class TestNetState : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QProcess probe;
        probe.start(QStringLiteral("unshare"), {QStringLiteral("-n"), QStringLiteral("true")});
        if (!probe.waitForFinished(10000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            QSKIP("no private network namespace here (unshare -n needs root)");
    }

    // Started offline the check says so; once a link comes up it sees it, and each way of
    // losing the connection again is seen at the next question, by the check and the monitor.
    void linkGoesAndComes_data()
    {
        QTest::addColumn<QStringList>("lose");
        QTest::addColumn<QStringList>("regain");
        QTest::newRow("own end down") << QStringList{"ip link set v0 down"} << QStringList{"ip link set v0 up"};
        QTest::newRow("peer down, no carrier")
            << QStringList{"ip link set v1 down"} << QStringList{"ip link set v1 up"};
        QTest::newRow("route gone") << QStringList{"ip route flush dev v0"}
                                    << QStringList{"ip route add 192.0.2.0/24 dev v0"};
        QTest::newRow("address gone") << QStringList{"ip addr flush dev v0"}
                                      << QStringList{"ip addr add 192.0.2.1/24 dev v0"};
        QTest::newRow("link deleted") << QStringList{"ip link del v0"} << kLinkUp;
    }
    void linkGoesAndComes()
    {
        QFETCH(QStringList, lose);
        QFETCH(QStringList, regain);
        QTemporaryDir logs;
        NetChild child(logs.path());
        QVERIFY(child.started());
        const QString offline = child.waitForState(QStringLiteral("interfaces 0"));
        if (offline.startsWith(QLatin1String("networkmanager")))
            QSKIP("NetworkManager answers here, for the whole machine");
        QCOMPARE(offline, QStringLiteral("interfaces 0"));
        QCOMPARE(child.ask(QStringLiteral("tick")), QStringLiteral("Offline"));

        for (const QString &command : kLinkUp)
            QCOMPARE(child.ask(command), QStringLiteral("ok"));
        QCOMPARE(child.waitForState(QStringLiteral("interfaces 1")), QStringLiteral("interfaces 1"));
        QCOMPARE(child.ask(QStringLiteral("tick")), QStringLiteral("Connected"));

        for (const QString &command : lose)
            QCOMPARE(child.ask(command), QStringLiteral("ok"));
        QCOMPARE(child.waitForState(QStringLiteral("interfaces 0")), QStringLiteral("interfaces 0"));
        QCOMPARE(child.ask(QStringLiteral("tick")), QStringLiteral("Offline"));

        for (const QString &command : regain)
            QCOMPARE(child.ask(command), QStringLiteral("ok"));
        QCOMPARE(child.waitForState(QStringLiteral("interfaces 1")), QStringLiteral("interfaces 1"));
        QCOMPARE(child.ask(QStringLiteral("tick")), QStringLiteral("Connected"));
    }
};

KALVET_TEST_MAIN(TestNetState)
#include "tst_netstate.moc"
