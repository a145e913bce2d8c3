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

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace nivra;
using namespace Qt::StringLiterals;

namespace {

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
    void everyLockCase_data();
    void everyLockCase();
    void linkedDatabaseOpensOnce_data();
    void linkedDatabaseOpensOnce();
    void lockInAFolderThatCannotBeWritten();
    void folderThatCannotBeReadIsNamed_data();
    void folderThatCannotBeReadIsNamed();
    void emptyProfileIsMadeAgain_data();
    void emptyProfileIsMadeAgain();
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
    const QByteArray said = second.readAllStandardError();
    QVERIFY(said.contains("already open for this learner"));
    QVERIFY2(said.contains(QFile::encodeName(app.filePath(u"math.mdb.lock"_s))), said.constData());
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

// What a lock file in the way can be: what a kill or a power cut leaves, a copy running here,
// a folder, another computer's lock, a file that cannot be read, the lock of the file a
// symbolic link leads to. Each either starts (taking the lock over) or says what is wrong and
// what to do, naming the lock file and the database.
void TestStoreFaults::everyLockCase_data()
{
    QTest::addColumn<QString>("left"); // "file" (holding bytes), "held", "folder", "pipe", ...
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<Dialogs::Answer>>("answers");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("said"); // in the one box, "" for no box
    const QList<Dialogs::Answer> none;
    const QList<Dialogs::Answer> yes{Dialogs::Answer::Yes}, no{Dialogs::Answer::No};
    // A copy killed between making its lock file and writing into it, or a power cut, leaves a
    // lock that names no process; a killed copy's number may be another process's by the next
    // start.
    QTest::newRow("empty") << u"file"_s << QByteArray() << none << true << QString();
    QTest::newRow("cut short") << u"file"_s
                               << QByteArray::number(QCoreApplication::applicationPid()) << none
                               << true << QString();
    QTest::newRow("garbage") << u"file"_s << QByteArray("\xff\xfe\x00lock\n\n\n", 10) << none
                             << true << QString();
    // Whole, naming a process that runs (this one, a copy of the same program to the lock),
    // as when the number of a killed copy has been given to another: but no process holds it.
    QTemporaryDir dir;
    QLockFile live(dir.filePath(u"x.lock"_s));
    QVERIFY(live.tryLock(0));
    const QByteArray written = test::fileBytes(dir.filePath(u"x.lock"_s));
    live.unlock();
    QTest::newRow("a running process's number, not held")
        << u"file"_s << written << none << true << QString();
    QTest::newRow("held by a copy here")
        << u"held"_s << QByteArray() << none << false
        << u"Nivra Math is already open for this learner: the copy with process number %1 holds "
           "the lock file <lock> of the problem database <db>."_s.arg(
               QCoreApplication::applicationPid());
    QTest::newRow("empty folder") << u"folder"_s << QByteArray() << none << true << QString();
    QTest::newRow("folder with a file")
        << u"full folder"_s << QByteArray() << none << false
        << u"<lock> cannot be the lock file of the problem database <db>: it is a folder, and it "
           u"is "
           "not empty. Move what the folder holds elsewhere, remove the folder and start Nivra "
           "Math again."_s;
    QTest::newRow("named pipe")
        << u"pipe"_s << QByteArray() << none << false
        << u"<lock> cannot be the lock file of the problem database <db>: it "
           "is a named pipe, not a file. Remove it and start Nivra Math "
           "again."_s;
    // A folder on a stick or a network home, last used on another computer.
    QList<QByteArray> lines = written.split('\n');
    lines[2] = "kitchen-pc";
    const QByteArray kitchen = lines.join('\n');
    const QString asked =
        u"Nivra Math is open for this learner on the computer \"kitchen-pc\": "
        "its lock file <lock> keeps the problem database <db> for that computer."_s;
    QTest::newRow("another computer's, started anyway")
        << u"file"_s << kitchen << yes << true << asked;
    QTest::newRow("another computer's, left") << u"file"_s << kitchen << no << false << asked;
    QTest::newRow("another computer's, unanswered")
        << u"file"_s << kitchen << none << false << asked;
    QTest::newRow("unreadable") << u"unreadable"_s << written << none << false
                                << u"Nivra Math cannot read its lock file <lock> (Permission "
                                   "denied), so it cannot tell whether another copy is using the "
                                   "problem database <db>. If Nivra Math is not open for this "
                                   "learner anywhere, remove <lock> and start Nivra Math again."_s;
    // Left by a copy run as another user: the folder, not the file, says whether it may go.
    QTest::newRow("another user's, left behind")
        << u"other user"_s << written << none << true << QString();
    QTest::newRow("another user's, in a folder that keeps it")
        << u"other user, sticky"_s << written << none << false
        << u"<lock> cannot be the lock file of the problem database <db>: it was left behind by "
           "a copy that has ended, and it may not be removed (Operation not permitted). Remove "
           "it and start Nivra Math again."_s;
    // math.mdb a link to a database that a copy has open through its real name.
    QTest::newRow("link to a database open here")
        << u"link"_s << QByteArray() << none << false
        << u"Nivra Math is already open for this learner"_s;
}

void TestStoreFaults::everyLockCase()
{
    QFETCH(QString, left);
    QFETCH(QByteArray, bytes);
    QFETCH(QList<Dialogs::Answer>, answers);
    QFETCH(bool, opens);
    QFETCH(QString, said);
    test::TempAppDir app;
    QVERIFY(app.isValid());
    QString db = app.dbPath();
    QTemporaryDir elsewhere;
    std::unique_ptr<StoreLock> real;
    if (left == u"link") {
        db = elsewhere.filePath(u"math.mdb"_s);
        QVERIFY(QFile::rename(app.dbPath(), db));
        QVERIFY(QFile::link(db, app.dbPath()));
        real = std::make_unique<StoreLock>(db);
        QCOMPARE(real->take(), StoreLock::State::Taken);
    }
    const QString lockPath = db + u".lock"_s;
    QLockFile held(lockPath);
    const auto folderMode = QFile::permissions(app.path());
    if (left == u"file" || left == u"unreadable" || left.startsWith(u"other user")) {
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        QCOMPARE(lock.write(bytes), bytes.size());
    }
    if (left.startsWith(u"other user")) {
        if (geteuid() != 0)
            QSKIP("only root can give a file to another user");
        QCOMPARE(::chown(QFile::encodeName(lockPath).constData(), 65534, 65534), 0);
        // A shared folder whose files only their owners may remove, like /tmp.
        if (left.endsWith(u"sticky")) {
            QCOMPARE(::chmod(QFile::encodeName(app.path()).constData(), 01777), 0);
            QCOMPARE(::chown(QFile::encodeName(app.path()).constData(), 65534, 65534), 0);
        }
    }
    if (left == u"unreadable")
        QVERIFY(QFile::setPermissions(lockPath, {}));
    if (left == u"held")
        QVERIFY(held.tryLock(0));
    if (left == u"folder" || left == u"full folder")
        QVERIFY(QDir().mkdir(lockPath));
    if (left == u"full folder") {
        QFile inside(lockPath + u"/notes.txt"_s);
        QVERIFY(inside.open(QIODevice::WriteOnly));
    }
    if (left == u"pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(lockPath).constData(), 0644), 0);
    const QByteArray before = test::fileBytes(db);

    Random random;
    test::ScriptedDialogs dialogs;
    dialogs.answers = answers;
    ProblemStore store;
    {
        test::WithoutOverride asLearner;
        QVERIFY(asLearner.binding());
        store = openProblemStore(app.path(), random, dialogs);
    }
    QFile::setPermissions(lockPath, QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(::chown(QFile::encodeName(app.path()).constData(), geteuid(), getegid()), 0);
    QFile::setPermissions(app.path(), folderMode);
    QCOMPARE(bool(store), opens);
    QCOMPARE(dialogs.asked.size(), said.isEmpty() ? 0 : 1);
    if (!said.isEmpty()) {
        const test::ScriptedDialogs::Asked &box = dialogs.asked.at(0);
        QCOMPARE(box.title, u"Nivra Math"_s);
        QVERIFY2(
            box.text.contains(QString(said).replace(u"<lock>"_s, lockPath).replace(u"<db>"_s, db)),
            qPrintable(box.text));
        QVERIFY2(box.text.contains(lockPath) && box.text.contains(db), qPrintable(box.text));
        // Starting anyway is a choice the learner makes, never the hasty Enter.
        QCOMPARE(box.buttons, bytes.contains("kitchen-pc") ? Dialogs::Buttons::YesNoDefaultNo
                                                           : Dialogs::Buttons::Ok);
    }
    if (!opens) {
        // Turned away before the database was touched, and what was in the way is still there.
        QCOMPARE(test::fileBytes(db), before);
        QVERIFY(QFileInfo::exists(lockPath));
        if (left == u"file")
            QCOMPARE(test::fileBytes(lockPath), bytes);
        return;
    }
    // The lock is this copy's now, in a file of its own: a second copy is turned away.
    QVERIFY(QFileInfo(lockPath).isFile());
    QVERIFY(store->exec(u"UPDATE Table1 SET Name = 'Kim'"_s));
    dialogs.asked.clear();
    QVERIFY(!openProblemStore(app.path(), random, dialogs));
    QCOMPARE(dialogs.asked.size(), 1);
    QVERIFY(dialogs.asked.at(0).text.contains(u"already open for this learner"_s));
}

// A link to the database, or to its folder, leads to the one lock beside the real file.
void TestStoreFaults::linkedDatabaseOpensOnce_data()
{
    QTest::addColumn<bool>("linkFolder");
    QTest::newRow("math.mdb a link") << false;
    QTest::newRow("its folder a link") << true;
}

void TestStoreFaults::linkedDatabaseOpensOnce()
{
    QFETCH(bool, linkFolder);
    test::TempAppDir app;
    QTemporaryDir links;
    const QString link = linkFolder ? links.filePath(u"app"_s) : links.filePath(u"math.mdb"_s);
    QVERIFY(QFile::link(linkFolder ? app.path() : app.dbPath(), link));
    const QString throughLink = linkFolder ? link + u"/math.mdb"_s : link;
    StoreLock target(app.dbPath());
    StoreLock linked(throughLink);
    QCOMPARE(linked.path(), target.path());
    QCOMPARE(StoreLock::lockPath(throughLink), app.dbPath() + u".lock"_s);
    QCOMPARE(linked.databasePath(), app.dbPath());
    QCOMPARE(target.take(), StoreLock::State::Taken);
    QCOMPARE(linked.take(), StoreLock::State::HeldHere);
    // And the other way round.
    StoreLock again(app.dbPath());
    QCOMPARE(again.take(), StoreLock::State::HeldHere);
}

// Where no lock file can be made, the folder is named with the reason.
void TestStoreFaults::lockInAFolderThatCannotBeWritten()
{
    QTemporaryDir dir;
    const QString db = dir.filePath(u"math.mdb"_s);
    const auto mode = QFile::permissions(dir.path());
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    StoreLock::State state;
    QString reason;
    {
        test::WithoutOverride asLearner;
        QVERIFY(asLearner.binding());
        StoreLock lock(db);
        state = lock.take();
        reason = lock.reason();
    }
    QFile::setPermissions(dir.path(), mode);
    QCOMPARE(state, StoreLock::State::CannotWrite);
    QCOMPARE(reason, u"the folder %1 cannot be written: Permission denied"_s.arg(dir.path()));
}

// A folder on the way that may not be looked into hides math.mdb: that folder is named, not a
// missing file.
void TestStoreFaults::folderThatCannotBeReadIsNamed_data()
{
    QTest::addColumn<bool>("above"); // the folder above the application folder, not itself
    QTest::newRow("the application folder") << false;
    QTest::newRow("a folder above it") << true;
}

void TestStoreFaults::folderThatCannotBeReadIsNamed()
{
    QFETCH(bool, above);
    test::TempAppDir shipped;
    QTemporaryDir outer;
    const QString appDir = outer.filePath(u"app"_s);
    QVERIFY(QDir().mkdir(appDir));
    QVERIFY(QFile::copy(shipped.dbPath(), appDir + u"/math.mdb"_s));
    const QString closed = above ? outer.path() : appDir;
    const auto mode = QFile::permissions(closed);
    QVERIFY(QFile::setPermissions(closed, {}));
    Random random;
    test::ScriptedDialogs dialogs;
    {
        test::WithoutOverride asLearner;
        QVERIFY(asLearner.binding());
        QVERIFY(!openProblemStore(appDir, random, dialogs));
    }
    QFile::setPermissions(closed, mode);
    QCOMPARE(dialogs.asked.size(), 1);
    QCOMPARE(dialogs.asked.at(0).icon, Dialogs::Icon::Critical);
    QCOMPARE(dialogs.asked.at(0).text,
             u"Nivra Math cannot look into the folder %1 (Permission denied), so it cannot find "
             "the problem database %2/math.mdb. Make the folder readable and start Nivra Math "
             "again."_s.arg(closed, appDir));
}

// A profile table without its row: the row is made again as shipped, so the start asks the
// name of a new learner; where it cannot be made, the tutor ends and says so.
void TestStoreFaults::emptyProfileIsMadeAgain_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("said");
    QTest::newRow("made again") << u"DELETE FROM Table1"_s << true
                                << u"The problem database <db> had no learner record (its table "
                                   "Table1 was empty). Nivra Math has made a new one"_s;
    QTest::newRow("cannot be made")
        << u"DELETE FROM Table1; CREATE TRIGGER keep BEFORE INSERT ON Table1 BEGIN SELECT "
           "RAISE(ABORT, 'refused'); END"_s
        << false
        << u"The problem database <db> has no learner record (its table Table1 is empty), and "
           "Nivra Math could not make one"_s;
    QTest::newRow("a record there") << u"UPDATE Table1 SET Name = 'Kim'"_s << true << QString();
}

void TestStoreFaults::emptyProfileIsMadeAgain()
{
    QFETCH(QString, sql);
    QFETCH(bool, opens);
    QFETCH(QString, said);
    test::TempAppDir app;
    {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(app.dbPath()).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    Random random;
    test::ScriptedDialogs dialogs;
    ProblemStore store = openProblemStore(app.path(), random, dialogs);
    QCOMPARE(bool(store), opens);
    QCOMPARE(dialogs.asked.size(), said.isEmpty() ? 0 : 1);
    if (!said.isEmpty()) {
        QVERIFY2(dialogs.asked.at(0).text.startsWith(said.replace(u"<db>"_s, app.dbPath())),
                 qPrintable(dialogs.asked.at(0).text));
        QCOMPARE(dialogs.asked.at(0).icon,
                 opens ? Dialogs::Icon::Information : Dialogs::Icon::Critical);
    }
    store = {};
    const QString profile = test::storedValue(
        app.dbPath(), u"SELECT group_concat(Name || '/' || Agent, ',') FROM Table1"_s);
    QCOMPARE(profile, opens ? (said.isEmpty() ? u"Kim/genie"_s : u"ks/genie"_s) : QString());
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
                                    << "The problem database <db> is read-only";
    QTest::newRow("read-only folder") << "folder"
                                      << "The folder <dir> that holds the problem database is "
                                         "read-only";
    // Found by SQLite itself at the first write: the rights allow it, the shared memory of
    // the WAL does not.
    QTest::newRow("read-only shared memory") << "shm"
                                             << "The problem database <db> cannot be written";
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
        test::WithoutOverride asLearner;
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
    said.replace(u"<db>"_s, db).replace(u"<dir>"_s, app.path());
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
