// The program killed at random moments of a test run: every outcome it had stored (a give-up
// with its attempt in the history too) and every new name it had taken are still in the file
// afterwards, and the file is never damaged. The program is the real one with a
// scripted learner (scripted-learner); it runs again and again on the same file, so each start
// also finds what the kill before left: the WAL to recover and a lock file whose process is gone.
#include "storelock.h"
#include "testsupport.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

#include <sqlite3.h>

using namespace nivra;
using namespace Qt::StringLiterals;

namespace {

struct Stored
{
    QString correct, snoop, elephant;
};

class File
{
public:
    explicit File(const QString &path)
    {
        // Read only: what the kill left is there for the next start to recover.
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr);
    }
    ~File() { sqlite3_close(m_db); }

    QString integrity() const
    {
        QStringList lines;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, "PRAGMA integrity_check", -1, &stmt, nullptr) != SQLITE_OK)
            return QString::fromUtf8(sqlite3_errmsg(m_db));
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            lines << QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        if (rc != SQLITE_DONE)
            lines << QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(stmt);
        return lines.join(u'\n');
    }

    Stored outcome(qint64 id) const
    {
        Stored s;
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT correct, snoop, elephant FROM Table2 WHERE id = ?1", -1,
                           &stmt, nullptr);
        sqlite3_bind_int64(stmt, 1, id);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            auto text = [&](int c) {
                return QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)));
            };
            s = {text(0), text(1), text(2)};
        }
        sqlite3_finalize(stmt);
        return s;
    }

    // The give-ups at the problem in the history.
    int gaveUps(qint64 id) const
    {
        return number("SELECT count(*) FROM Attempts WHERE problem = ?1 AND gave_up = 1", id);
    }

    QString name() const
    {
        QString name;
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT Name FROM Table1", -1, &stmt, nullptr);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            name = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return name;
    }

private:
    int number(const char *sql, qint64 id) const
    {
        int n = -1;
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
        sqlite3_bind_int64(stmt, 1, id);
        if (sqlite3_step(stmt) == SQLITE_ROW)
            n = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        return n;
    }

    sqlite3 *m_db = nullptr;
};

} // namespace

class TestKillSafety : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedTestRunsLoseNothing_data();
    void killedTestRunsLoseNothing();
};

void TestKillSafety::killedTestRunsLoseNothing_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("shipped problems") << QString();
    // Text where numbers go, and problems no one can work out, which the learner gives up on.
    QTest::newRow("odd values") << u"UPDATE Table2 SET Cap = 'yes' WHERE id % 3 = 0;"
                                   "UPDATE Table2 SET Cap = x'00ff' WHERE id % 3 = 1;"
                                   "UPDATE Table2 SET num1 = 'seven' WHERE id % 4 = 0;"
                                   "UPDATE Table2 SET num2 = NULL WHERE id % 5 = 0;"_s;
}

void TestKillSafety::killedTestRunsLoseNothing()
{
    QFETCH(QString, sql);
    const quint32 seed = qEnvironmentVariableIsSet("NIVRA_KILL_SEED")
                             ? quint32(qEnvironmentVariableIntValue("NIVRA_KILL_SEED"))
                             : QRandomGenerator::global()->generate();
    qInfo("kill seed %u (NIVRA_KILL_SEED=%u repeats this run)", seed, seed);
    QRandomGenerator random(seed);

    test::TempAppDir app;
    QVERIFY(app.isValid());
    if (!sql.isEmpty()) {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(app.dbPath()).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    QHash<qint64, QString> latest; // the last outcome printed for each problem
    QString named;                 // the last new name printed, "" while none is known
    int printed = 0;
    int renames = 0;
    int gaveUps = 0;
    int startUpKills = 0;
    int wantedOutcomes = 0; // the outcomes the kills waited for
    bool staleLockSeen = false;
    constexpr int kKills = 24;

    for (int round = 0; round < kKills; ++round) {
        QProcess learner;
        learner.setProcessChannelMode(QProcess::SeparateChannels);
        learner.start(QStringLiteral(NIVRA_SCRIPTED_LEARNER),
                      {QStringLiteral("--app-dir"), app.path(), QStringLiteral("--seed"),
                       QString::number(random.generate())});
        QVERIFY(learner.waitForStarted());
        // One round in four is killed while the program starts (the first, while it asks the
        // learner's name and stores it); the others while the learner answers.
        const bool duringStartUp = round % 4 == 0;
        if (duringStartUp) {
            QThread::msleep(random.bounded(100)); // start-up takes some 60 to 90 ms
            ++startUpKills;
        } else {
            // Killed after a random number of outcomes and a short random delay, so a loaded
            // machine (the sanitizers, a parallel suite) lands its kills where answers are
            // stored as often as a quiet one does.
            // With none wanted, the kill may land in the first answer or the first new name.
            const int wanted = random.bounded(0, 5);
            wantedOutcomes += wanted;
            auto atWork = [&] {
                const QByteArray out = learner.peek(learner.bytesAvailable());
                const qsizetype ready = out.indexOf("ready\n");
                if (ready < 0)
                    return false;
                int outcomes = 0;
                bool started = false;
                for (const QByteArray &line : out.mid(ready).split('\n')) {
                    const QList<QByteArray> parts = line.split(' ');
                    bool number = false;
                    if (parts.size() == 2)
                        parts.at(0).toLongLong(&number);
                    outcomes += number ? 1 : 0;
                    started = started || line.startsWith("try ") || line.startsWith("rename ");
                }
                return started && outcomes >= wanted;
            };
            while (!atWork() && learner.state() == QProcess::Running)
                learner.waitForReadyRead(5000);
            QVERIFY2(atWork(), qPrintable(u"round %1: the program did not start (exit %2): "_s
                                              .arg(round)
                                              .arg(learner.exitCode()) +
                                          QString::fromLocal8Bit(learner.readAllStandardError())));
            QThread::msleep(random.bounded(0, 150));
        }
        // It was still running: nothing but the kill ended it.
        QVERIFY2(learner.state() == QProcess::Running,
                 qPrintable(u"round %1: the program ended by itself: "_s.arg(round) +
                            QString::fromLocal8Bit(learner.readAllStandardError())));
        learner.kill(); // SIGKILL
        QVERIFY(learner.waitForFinished(5000));
        staleLockSeen = staleLockSeen || QFile::exists(StoreLock::lockPath(app.dbPath()));

        // Only whole lines count: a line cut by the kill was not yet printed. An answer tried
        // but not reported may or may not have been stored: that problem is no longer known.
        const QByteArray out = learner.readAllStandardOutput();
        const QList<QByteArray> lines = out.left(out.lastIndexOf('\n') + 1).split('\n');
        qint64 inFlight = -1;
        QString renaming;
        for (const QByteArray &line : lines) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() != 2)
                continue;
            if (parts.at(0) == "rename") {
                renaming = QString::fromLatin1(parts.at(1));
                continue;
            }
            if (parts.at(0) == "named") {
                named = QString::fromLatin1(parts.at(1));
                renaming.clear();
                ++renames;
                continue;
            }
            if (parts.at(0) == "try") {
                inFlight = parts.at(1).toLongLong();
                continue;
            }
            latest.insert(parts.at(0).toLongLong(), QString::fromLatin1(parts.at(1)));
            inFlight = -1;
            ++printed;
            gaveUps += parts.at(1) == "gaveup" ? 1 : 0;
        }
        if (inFlight >= 0)
            latest.remove(inFlight);

        const File file(app.dbPath());
        QCOMPARE(file.integrity(), u"ok"_s);
        // A name being taken when the kill came may or may not have been stored.
        const QString name = file.name();
        QVERIFY2(named.isEmpty() || name == named || (!renaming.isEmpty() && name == renaming),
                 qPrintable(u"round %1: the name %2 reads %3"_s.arg(round).arg(
                     renaming.isEmpty() ? named : renaming, name)));
        if (!renaming.isEmpty())
            named = name;
        for (auto it = latest.cbegin(); it != latest.cend(); ++it) {
            const Stored s = file.outcome(it.key());
            const bool kept = it.value() == u"right" ? s.snoop == u"Yes" && s.elephant == u"Yes"
                              : it.value() == u"gaveup"
                                  ? s.snoop == u"No" && file.gaveUps(it.key()) > 0
                                  : s.correct == u"No" && s.snoop == u"No" && s.elephant == u"No";
            QVERIFY2(kept,
                     qPrintable(u"round %1: problem %2 answered %3 reads %4/%5/%6"_s.arg(round)
                                    .arg(it.key())
                                    .arg(it.value(), s.correct, s.snoop, s.elephant)));
        }
    }
    qInfo("%d kills (%d during start-up), %d outcomes printed (%d give-ups), %d new names, "
          "%lld problems checked",
          kKills, startUpKills, printed, gaveUps, renames, qlonglong(latest.size()));
    // The kills landed where outcomes and names are stored, and each start took over the dead
    // lock.
    QVERIFY(printed >= wantedOutcomes && printed > 0);
    QVERIFY(gaveUps > 0 && renames > 0);
    QVERIFY(staleLockSeen);
}

QTEST_GUILESS_MAIN(TestKillSafety)
#include "tst_killsafety.moc"
