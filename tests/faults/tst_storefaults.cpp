// Start-up on a database that is not the program's alone: a second copy of the tutor on the
// same learner, the lock a killed copy left, printing beside a running tutor, and a database
// or folder that cannot be written.
#include "database.h"
#include "random.h"
#include "startup.h"
#include "storelock.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace nivra;
using namespace Qt::StringLiterals;

namespace {

// Root writes wherever it likes: for as long as this lives, the test's thread loses the right
// to override file permissions, so a read-only file is read-only to it as to any learner.
class WithoutOverride
{
public:
    WithoutOverride()
    {
        if (geteuid() != 0)
            return;
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_lowered = syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~WithoutOverride()
    {
        if (m_lowered)
            syscall(SYS_capset, &m_header, m_saved);
    }
    // Whether permissions now bind this thread.
    bool binding() const { return geteuid() != 0 || m_lowered; }

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};

QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Every row of the three tables, to compare what a command did to the data.
QString contents(const QString &dbPath)
{
    return test::storedValue(dbPath, u"SELECT (SELECT group_concat(Name || '/' || Agent) FROM "
                                     "Table1) || '|' || (SELECT group_concat(id || type || num1 || "
                                     "num2 || answer || ifnull(correct,'') || ifnull(snoop,'') || "
                                     "ifnull(elephant,'') || week) FROM Table2) || '|' || (SELECT "
                                     "group_concat(Chapter) FROM Table3)"_s);
}

} // namespace

class TestStoreFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondCopyIsTurnedAway();
    void secondProgramEnds();
    void oldLockOfARunningCopyHolds();
    void lockOfAKilledCopyIsTakenOver();
    void lockLeftUnwrittenIsTakenOver_data();
    void lockLeftUnwrittenIsTakenOver();
    void printingBesideARunningTutor();
    void cannotBeWritten_data();
    void cannotBeWritten();
};

void TestStoreFaults::secondCopyIsTurnedAway()
{
    test::TempAppDir app;
    Random random;
    test::ScriptedDialogs dialogs;
    ProblemStore first = openProblemStore(app.path(), random, dialogs);
    QVERIFY(first);
    QVERIFY(dialogs.asked.isEmpty());
    QVERIFY(QFile::exists(app.filePath(u"math.mdb.lock"_s)));
    const QByteArray before = test::fileBytes(app.dbPath());

    {
        ProblemStore second = openProblemStore(app.path(), random, dialogs);
        QVERIFY(!second);
        QCOMPARE(dialogs.asked.size(), 1);
        QCOMPARE(dialogs.asked.at(0).kind, u"message"_s);
        QCOMPARE(dialogs.asked.at(0).title, u"Nivra Math"_s);
        QCOMPARE(dialogs.asked.at(0).icon, Dialogs::Icon::Information);
        QVERIFY(dialogs.asked.at(0).text.contains(u"already open for this learner"_s));
    }
    // The second copy touched nothing, and its going left the first copy's lock in place.
    QCOMPARE(test::fileBytes(app.dbPath()), before);
    QVERIFY(QFile::exists(app.filePath(u"math.mdb.lock"_s)));
    QVERIFY(first->exec(u"UPDATE Table1 SET Name = 'Kim'"_s));
    QVERIFY(!openProblemStore(app.path(), random, dialogs));

    // Once the first copy has ended, the learner opens the tutor again.
    first = {};
    QVERIFY(!QFile::exists(app.filePath(u"math.mdb.lock"_s)));
    dialogs.asked.clear();
    QVERIFY(openProblemStore(app.path(), random, dialogs));
    QVERIFY(dialogs.asked.isEmpty());
}

// Two programs: the second ends with status 1 and says why.
void TestStoreFaults::secondProgramEnds()
{
    test::TempAppDir app;
    QProcess first, second;
    first.start(QStringLiteral(NIVRA_SCRIPTED_LEARNER), {u"--app-dir"_s, app.path()});
    QVERIFY(first.waitForStarted());
    while (!first.peek(first.bytesAvailable()).contains("ready\n"))
        QVERIFY(first.waitForReadyRead(10000));
    second.start(QStringLiteral(NIVRA_SCRIPTED_LEARNER), {u"--app-dir"_s, app.path()});
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 1);
    QVERIFY(second.readAllStandardError().contains("already open for this learner"));
    QVERIFY(second.readAllStandardOutput().isEmpty());
    QCOMPARE(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();
}

// A learner may keep the tutor open all day: the age of the lock does not make it stale.
void TestStoreFaults::oldLockOfARunningCopyHolds()
{
    test::TempAppDir app;
    Random random;
    test::ScriptedDialogs dialogs;
    ProblemStore first = openProblemStore(app.path(), random, dialogs);
    QVERIFY(first);
    QFile lock(app.filePath(u"math.mdb.lock"_s));
    QVERIFY(lock.open(QIODevice::ReadWrite));
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addDays(-2),
                             QFileDevice::FileModificationTime));
    lock.close();
    QVERIFY(!openProblemStore(app.path(), random, dialogs));
    QCOMPARE(dialogs.asked.size(), 1);
    QCOMPARE(dialogs.asked.at(0).icon, Dialogs::Icon::Information);
}

void TestStoreFaults::lockOfAKilledCopyIsTakenOver()
{
    test::TempAppDir app;
    QProcess first;
    first.start(QStringLiteral(NIVRA_SCRIPTED_LEARNER), {u"--app-dir"_s, app.path()});
    QVERIFY(first.waitForStarted());
    while (!first.peek(first.bytesAvailable()).contains("ready\n"))
        QVERIFY(first.waitForReadyRead(10000));
    first.kill();
    QVERIFY(first.waitForFinished());
    QVERIFY(QFile::exists(app.filePath(u"math.mdb.lock"_s)));

    Random random;
    test::ScriptedDialogs dialogs;
    ProblemStore store = openProblemStore(app.path(), random, dialogs);
    QVERIFY(store);
    QVERIFY(dialogs.asked.isEmpty());
    QVERIFY(store->exec(u"UPDATE Table2 SET snoop = 'No' WHERE id = 1"_s));
}

// A copy killed between making its lock file and writing into it, or a power cut, leaves a
// lock that names no process; a killed copy's number may be another process's by the next
// start.
void TestStoreFaults::lockLeftUnwrittenIsTakenOver_data()
{
    QTest::addColumn<QByteArray>("left");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut short") << QByteArray::number(QCoreApplication::applicationPid());
    QTest::newRow("garbage") << QByteArray("\xff\xfe\x00lock\n\n\n", 10);
    // Whole, naming a process that runs (this one, a copy of the same program to the lock),
    // as when the number of a killed copy has been given to another: but no process holds it.
    QTemporaryDir dir;
    QLockFile live(dir.filePath(u"x.lock"_s));
    QVERIFY(live.tryLock(0));
    QTest::newRow("a running process's number, not held")
        << test::fileBytes(dir.filePath(u"x.lock"_s));
    live.unlock();
}

void TestStoreFaults::lockLeftUnwrittenIsTakenOver()
{
    QFETCH(QByteArray, left);
    test::TempAppDir app;
    QFile lock(app.filePath(u"math.mdb.lock"_s));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    QCOMPARE(lock.write(left), left.size());
    lock.close();

    Random random;
    test::ScriptedDialogs dialogs;
    ProblemStore store = openProblemStore(app.path(), random, dialogs);
    QVERIFY(store);
    QVERIFY(dialogs.asked.isEmpty());
    // The lock is this copy's now: a second copy is turned away.
    QVERIFY(!openProblemStore(app.path(), random, dialogs));
    QCOMPARE(dialogs.asked.size(), 1);
}

// --print only reads: it runs while the tutor is open, neither takes nor disturbs the lock,
// and changes no row.
void TestStoreFaults::printingBesideARunningTutor()
{
    test::TempAppDir app;
    Random random;
    test::ScriptedDialogs dialogs;
    ProblemStore tutor = openProblemStore(app.path(), random, dialogs);
    QVERIFY(tutor);
    const QString lockPath = app.filePath(u"math.mdb.lock"_s);
    const QByteArray lock = test::fileBytes(lockPath);
    const QString before = contents(app.dbPath());

    QProcess print;
    const QString pdf = app.filePath(u"list.pdf"_s);
    print.start(QStringLiteral(NIVRA_PROGRAM),
                {u"--print"_s, u"list"_s, u"--app-dir"_s, app.path(), u"--pdf"_s, pdf});
    QVERIFY(print.waitForFinished(30000));
    QCOMPARE(print.exitCode(), 0);
    QVERIFY(QFile(pdf).size() > 0);
    QCOMPARE(test::fileBytes(lockPath), lock);
    QCOMPARE(contents(app.dbPath()), before);
    // And with no tutor open it leaves no lock behind and the file as it was, to the byte.
    tutor = {};
    QFile::remove(pdf);
    const QByteArray bytes = test::fileBytes(app.dbPath());
    QStringList files = filesIn(app.path()) << u"list.pdf"_s;
    files.sort();
    print.start(QStringLiteral(NIVRA_PROGRAM),
                {u"--print"_s, u"list"_s, u"--app-dir"_s, app.path(), u"--pdf"_s, pdf});
    QVERIFY(print.waitForFinished(30000));
    QCOMPARE(print.exitCode(), 0);
    QVERIFY(!QFile::exists(lockPath));
    QCOMPARE(test::fileBytes(app.dbPath()), bytes);
    QCOMPARE(filesIn(app.path()), files);
    QCOMPARE(contents(app.dbPath()), before);
}

void TestStoreFaults::cannotBeWritten_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("said");
    // Found from the rights before SQLite is asked.
    QTest::newRow("read-only file") << "file"
                                    << "The problem database DB is read-only";
    QTest::newRow("read-only folder") << "folder"
                                      << "The folder DIR that holds the problem database is "
                                         "read-only";
    // Found by SQLite itself at the first write: the rights allow it, the shared memory of
    // the WAL does not.
    QTest::newRow("read-only shared memory") << "shm"
                                             << "The problem database DB cannot be written";
}

void TestStoreFaults::cannotBeWritten()
{
    QFETCH(QString, setup);
    QFETCH(QString, said);
    test::TempAppDir app;
    QVERIFY(app.isValid());
    const QString db = app.dbPath();
    if (setup == u"shm") {
        // A copy that another user's tutor left with its shared memory that only it may write
        // (the tutor keeps its copy in WAL mode).
        sqlite3 *other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(db).constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "PRAGMA journal_mode=WAL; SELECT count(*) FROM Table2",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        QVERIFY(QFile::copy(db + u"-shm"_s, db + u"-shm.keep"_s));
        sqlite3_close(other);
        QVERIFY(QFile::rename(db + u"-shm.keep"_s, db + u"-shm"_s));
        QVERIFY(QFile::setPermissions(db + u"-shm"_s, QFile::ReadOwner));
    }
    const QStringList files = filesIn(app.path());
    const QByteArray before = test::fileBytes(db);
    const auto fileMode = QFile::permissions(db);
    const auto folderMode = QFile::permissions(app.path());
    if (setup == u"file")
        QVERIFY(QFile::setPermissions(db, QFile::ReadOwner | QFile::ReadUser));
    if (setup == u"folder")
        QVERIFY(QFile::setPermissions(app.path(), QFile::ReadOwner | QFile::ExeOwner |
                                                      QFile::ReadUser | QFile::ExeUser));

    Random random;
    test::ScriptedDialogs dialogs;
    QString readOnlyReason;
    bool printable = false;
    QStringList left;
    {
        WithoutOverride asLearner;
        QVERIFY(asLearner.binding());
        QVERIFY(!openProblemStore(app.path(), random, dialogs));
        left = filesIn(app.path());
        if (setup == u"file") {
            // Printing only reads: it opens what the tutor refuses, and knows why.
            QString error;
            auto reader = Database::open(db, random, &error);
            printable = reader && reader->exec(u"SELECT count(*) FROM Table2"_s);
            readOnlyReason = reader ? reader->readOnlyReason() : error;
        }
    }
    QFile::setPermissions(app.path(), folderMode);
    QFile::setPermissions(db, fileMode);

    QCOMPARE(dialogs.asked.size(), 1);
    const test::ScriptedDialogs::Asked &box = dialogs.asked.at(0);
    QCOMPARE(box.title, u"Nivra Math"_s);
    QCOMPARE(box.icon, Dialogs::Icon::Critical);
    said.replace(u"DB"_s, db).replace(u"DIR"_s, app.path());
    QVERIFY2(box.text.startsWith(said), qPrintable(box.text));
    QVERIFY2(box.text.contains(u"so Nivra Math could not keep the learner's answers"_s),
             qPrintable(box.text));
    // Nothing changed, nothing left behind: no lock, no journal (SQLite finding out for
    // itself leaves an empty WAL).
    QCOMPARE(test::fileBytes(db), before);
    if (setup == u"shm" && QFileInfo(db + u"-wal"_s).size() == 0)
        left.removeOne(u"math.mdb-wal"_s);
    QCOMPARE(left, files);
    if (setup == u"file") {
        QVERIFY2(printable, qPrintable(readOnlyReason));
        QCOMPARE(readOnlyReason, box.text);
    }

    // Made writable again, the same folder opens.
    if (setup == u"shm")
        QFile::setPermissions(db + u"-shm"_s, QFile::ReadOwner | QFile::WriteOwner);
    dialogs.asked.clear();
    QVERIFY(openProblemStore(app.path(), random, dialogs));
    QVERIFY(dialogs.asked.isEmpty());
}

QTEST_GUILESS_MAIN(TestStoreFaults)
#include "tst_storefaults.moc"
