// The installed copy, as `cmake --install` leaves it in a prefix: its files where a Linux
// desktop looks for them, the learner's database made in the per-user data folder at the
// first start and kept afterwards, --app-dir still naming one folder for everything, and
// --help and --version answered without a display; the database as it ships in rollback mode,
// so that reading it where it is installed leaves nothing beside it.
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace nivra;

namespace {

const QString Prefix = QStringLiteral(NIVRA_TEST_PREFIX);
const QString Share = Prefix + u"/share/nivra-math"_s;

QString executable()
{
    return Prefix + u"/bin/nivra-math"_s;
}

void writeSql(const QString &dbPath, const char *sql)
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(dbPath).constData(), &db), SQLITE_OK);
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QCOMPARE(rc, SQLITE_OK);
}

// The installed program with a home of its own, so nothing reaches the real one.
struct Installed
{
    QTemporaryDir home;
    QProcess process;
    QByteArray out;

    QString dataHome() const { return home.filePath(u"data"_s); }
    QString userDb() const { return dataHome() + u"/nivra-math/math.mdb"_s; }

    void start(const QStringList &arguments = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"HOME"_s, home.path());
        env.insert(u"XDG_DATA_HOME"_s, dataHome());
        env.insert(u"XDG_RUNTIME_DIR"_s, home.path());
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        env.insert(u"NIVRA_REPORT_READY"_s, u"1"_s);
        env.remove(u"NIVRA_TRACE"_s);
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(executable(), arguments);
        QVERIFY(process.waitForStarted(5000));
    }
    // Until the main window has been painted; false when the program ends first.
    bool waitUntilReady()
    {
        while (!out.contains("nivra-math: ready")) {
            if (!process.waitForReadyRead(30000))
                return false;
            out += process.readAllStandardOutput();
        }
        return true;
    }
    ~Installed()
    {
        process.kill();
        process.waitForFinished(5000);
    }
};

// Every row of the three tables, as text in stored order: the same for a copy whose journal
// mode, and so its header, has changed.
QString storedRows(const QString &dbPath)
{
    return test::storedValue(
        dbPath,
        u"SELECT (SELECT group_concat(quote(Name) || quote(Agent), ',') FROM Table1) || '|' "
        "|| (SELECT group_concat(quote(id) || quote(type) || quote(num1) || quote(num2) || "
        "quote(answer) || quote(correct) || quote(snoop) || quote(elephant) || quote(week) "
        "|| quote(problems) || quote(Cap) || quote(words), ',') FROM Table2) || '|' || "
        "(SELECT group_concat(quote(Chapter), ',') FROM Table3)"_s);
}

QStringList listing(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

struct Run
{
    int status;
    QByteArray out, err;
};

// The program with no display at all: a platform that does not exist would end it at once if
// it built its windowing. Documents are laid out in fonts, which the offscreen platform gives.
Run runWithoutDisplay(const QStringList &arguments, const QString &platform = u"no-such-platform"_s)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(u"DISPLAY"_s);
    env.remove(u"WAYLAND_DISPLAY"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, platform);
    p.setProcessEnvironment(env);
    p.start(executable(), arguments);
    p.waitForFinished(10000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}

} // namespace

class TestInstall : public QObject
{
    Q_OBJECT

private slots:
    void installedFiles_data();
    void installedFiles();
    void installedDatabaseIsTheShippedOne();
    void shippedDatabaseIsInRollbackMode();
    void readingTheShippedDatabaseLeavesNothing_data();
    void readingTheShippedDatabaseLeavesNothing();
    void firstStartCopiesTheShippedDatabase();
    void laterStartKeepsTheLearnersDatabase();
    void appDirWins();
    void printUsesTheLearnersDatabase();
    void info_data();
    void info();
    void unknownOptionExitsTwo();
};

void TestInstall::installedFiles_data()
{
    QTest::addColumn<QString>("path");
    for (const char *path :
         {"bin/nivra-math", "share/nivra-math/math.mdb", "share/nivra-math/pop.wav",
          "share/nivra-math/MATH.HLP", "share/nivra-math/characters/genie.nvc",
          "share/nivra-math/characters/merlin.nvc", "share/nivra-math/characters/peedy.nvc",
          "share/nivra-math/characters/robby.nvc", "share/nivra-math/pics/island.jpg",
          "share/nivra-math/pics/about1.jpg", "share/applications/" NIVRA_APP_ID ".desktop",
          "share/metainfo/" NIVRA_APP_ID ".metainfo.xml", "share/man/man1/nivra-math.1.gz",
          "share/doc/nivra-math/copyright", "share/doc/nivra-math/changelog.gz",
          "share/icons/hicolor/scalable/apps/nivra-math.svg"})
        QTest::newRow(path) << QString::fromLatin1(path);
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        QTest::addRow("%dx%d icon", size, size)
            << u"share/icons/hicolor/%1x%1/apps/nivra-math.png"_s.arg(size);
}

void TestInstall::installedFiles()
{
    QFETCH(QString, path);
    const QFileInfo file(QDir(Prefix).filePath(path));
    QVERIFY2(file.isFile() && file.size() > 0, qPrintable(file.filePath()));
    if (path.endsWith(u".png"_s)) {
        const int size = path.section(u'/', 3, 3).section(u'x', 0, 0).toInt();
        QCOMPARE(QImage(file.filePath()).size(), QSize(size, size));
    }
}

void TestInstall::installedDatabaseIsTheShippedOne()
{
    QCOMPARE(test::fileBytes(Share + u"/math.mdb"_s), test::fileBytes(test::shippedDatabase()));
    // Only the shipped parts: no learner's database, no executable in share/nivra-math.
    QVERIFY(!QFileInfo::exists(Prefix + u"/bin/math.mdb"_s));
    QVERIFY(!QFileInfo::exists(Share + u"/nivra-math"_s));
    QVERIFY(QDir(Share).entryList({u"math.mdb-*"_s}).isEmpty());
}

void TestInstall::shippedDatabaseIsInRollbackMode()
{
    for (const QString &path : QStringList{Share + u"/math.mdb"_s, test::shippedDatabase()}) {
        // The header's write and read versions: 1 for the rollback journal, 2 for WAL.
        const QByteArray header = test::fileBytes(path).left(20);
        QCOMPARE(header.size(), 20);
        QCOMPARE(int(header.at(18)), 1);
        QCOMPARE(int(header.at(19)), 1);
        QCOMPARE(test::storedValue(path, u"PRAGMA journal_mode"_s), u"delete"_s);
    }
}

// Reading the installed folder itself, as a command that only reads may: a connection that may
// not write (what the sqlite3 shell opens for a user, or with -readonly), a document, the
// progress report. A WAL-mode file leaves -wal and -shm behind the first, which keep the
// package's folder from being removed.
void TestInstall::readingTheShippedDatabaseLeavesNothing_data()
{
    QTest::addColumn<QStringList>("arguments"); // empty: a read-only SQLite connection
    QTest::addColumn<QString>("output");
    QTest::newRow("read-only connection") << QStringList() << QString();
    QTest::newRow("--print") << QStringList{u"--print"_s, u"list"_s, u"--pdf"_s} << u"list.pdf"_s;
    QTest::newRow("--progress-csv") << QStringList{u"--progress-csv"_s} << u"progress.csv"_s;
}

void TestInstall::readingTheShippedDatabaseLeavesNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    const QString db = Share + u"/math.mdb"_s;
    const QStringList before = listing(Share);
    const QByteArray bytes = test::fileBytes(db);
    if (arguments.isEmpty()) {
        QVERIFY(test::storedValue(db, u"SELECT count(*) FROM Table2"_s).toInt() > 0);
    } else {
        QTemporaryDir out;
        const QString file = out.filePath(output);
        const Run run =
            runWithoutDisplay(arguments << file << u"--app-dir"_s << Share, u"offscreen"_s);
        QVERIFY2(run.status == 0, run.err.constData());
        QVERIFY(QFileInfo(file).size() > 0);
    }
    QCOMPARE(listing(Share), before);
    QVERIFY(test::fileBytes(db) == bytes);
}

void TestInstall::firstStartCopiesTheShippedDatabase()
{
    Installed app;
    app.start();
    // A new learner is asked for a name first; by then the database is in place.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(app.userDb()), 20000);
    QCOMPARE(app.process.state(), QProcess::Running);
    app.process.kill();
    app.process.waitForFinished(5000);
    // The tutor may have switched its copy to WAL, which changes the header alone.
    QCOMPARE(storedRows(app.userDb()), storedRows(Share + u"/math.mdb"_s));
    QVERIFY(storedRows(app.userDb()).size() > 1000);
    // No half-made copy is left beside it; the lock of the killed program may stay.
    QStringList left = QDir(app.dataHome() + u"/nivra-math"_s).entryList({u"math.mdb.*"_s});
    left.removeAll(u"math.mdb.lock"_s);
    QCOMPARE(left, QStringList());
}

void TestInstall::laterStartKeepsTheLearnersDatabase()
{
    Installed app;
    QVERIFY(QDir().mkpath(app.dataHome() + u"/nivra-math"_s));
    QVERIFY(QFile::copy(Share + u"/math.mdb"_s, app.userDb()));
    QVERIFY(QFile::setPermissions(app.userDb(), QFile::ReadOwner | QFile::WriteOwner));
    writeSql(app.userDb(), "UPDATE Table1 SET Name = 'Sam', Agent = 'merlin'");
    app.start();
    QVERIFY2(app.waitUntilReady(), app.out.constData());
    app.process.kill();
    app.process.waitForFinished(5000);
    QCOMPARE(test::storedValue(app.userDb(), u"SELECT Name || ' ' || Agent FROM Table1"_s),
             u"Sam merlin"_s);
}

void TestInstall::appDirWins()
{
    Installed app;
    QTemporaryDir own;
    QDirIterator it(Share, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString to = own.filePath(QDir(Share).relativeFilePath(from));
        QDir().mkpath(QFileInfo(to).path());
        QVERIFY(QFile::copy(from, to));
    }
    const QString db = own.filePath(u"math.mdb"_s);
    QVERIFY(QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner));
    writeSql(db, "UPDATE Table1 SET Name = 'Ada'");
    app.start({u"--app-dir"_s, own.path()});
    QVERIFY2(app.waitUntilReady(), app.out.constData());
    QVERIFY(!QFileInfo::exists(app.dataHome() + u"/nivra-math"_s));
    QCOMPARE(test::storedValue(db, u"SELECT Name FROM Table1"_s), u"Ada"_s);
}

void TestInstall::printUsesTheLearnersDatabase()
{
    Installed app;
    QVERIFY(QDir().mkpath(app.dataHome() + u"/nivra-math"_s));
    QVERIFY(QFile::copy(Share + u"/math.mdb"_s, app.userDb()));
    QVERIFY(QFile::setPermissions(app.userDb(), QFile::ReadOwner | QFile::WriteOwner));
    // The learner's own library is there to print from; the shipped database has none.
    writeSql(app.userDb(), "INSERT INTO Table3 (Chapter) VALUES ('Mine');"
                           "INSERT INTO Table2 (type, num1, num2, answer, week, problems) "
                           "SELECT type, num1, num2, answer, 'Mine', problems FROM Table2 LIMIT 3");
    const QString pdf = app.home.filePath(u"mine.pdf"_s);
    app.start({u"--print"_s, u"list"_s, u"--library"_s, u"Mine"_s, u"--pdf"_s, pdf});
    QVERIFY(app.process.waitForFinished(30000));
    QCOMPARE(app.process.exitCode(), 0);
    QVERIFY(QFileInfo(pdf).size() > 0);
}

void TestInstall::info_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("output"); // what stdout holds
    const QStringList help{u"usage: nivra-math"_s,
                           u"--app-dir DIR"_s,
                           u"--trace FILE"_s,
                           u"--character-demo NAME"_s,
                           u"--print DOCUMENT"_s,
                           u"--library NAME"_s,
                           u"--count N"_s,
                           u"--pdf OUT.pdf"_s,
                           u"--help"_s,
                           u"--version"_s};
    const QStringList version{u"nivra-math " NIVRA_VERSION "\n"_s};
    QTest::newRow("--help") << QStringList{u"--help"_s} << help;
    QTest::newRow("--version") << QStringList{u"--version"_s} << version;
    QTest::newRow("--help with --print")
        << QStringList{u"--print"_s, u"sheet"_s, u"--help"_s} << help;
    QTest::newRow("--version after --app-dir")
        << QStringList{u"--app-dir"_s, u"/nowhere"_s, u"--version"_s} << version;
}

void TestInstall::info()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, output);
    const Run run = runWithoutDisplay(arguments);
    QCOMPARE(run.status, 0);
    QVERIFY2(run.err.isEmpty(), run.err.constData());
    for (const QString &text : output)
        QVERIFY2(QString::fromUtf8(run.out).contains(text), qPrintable(text));
    if (output.size() == 1)
        QCOMPARE(QString::fromUtf8(run.out), output.first());
}

void TestInstall::unknownOptionExitsTwo()
{
    Installed app;
    app.process.setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"XDG_DATA_HOME"_s, app.dataHome());
    app.process.setProcessEnvironment(env);
    app.process.start(executable(), {u"--bogus"_s});
    QVERIFY(app.process.waitForFinished(10000));
    QCOMPARE(app.process.exitCode(), 2);
    const QByteArray err = app.process.readAllStandardError();
    QVERIFY2(err.contains("--bogus") && err.contains("usage: nivra-math"), err.constData());
    QVERIFY(app.process.readAllStandardOutput().isEmpty());
    QVERIFY(!QFileInfo::exists(app.dataHome()));
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
