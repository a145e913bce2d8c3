// The command line of the real binary, run with no display at all: the exit status of every
// kind of outcome, the usage and help, that the reading commands leave math.mdb and its folder
// as they were, and that --help, the man page and the README tell the same options.
#include "commandline.h"
#include "testsupport.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// What one run left behind. A run cut off by the time limit comes back with the defaults, so
// status is -1 and both texts are empty; a crash keeps its output but leaves status at -1 as well.
// Either way a comparison with an exit status of the program fails.
struct Run
{
    int status = -1; // -1: killed or crashed (an abort is no exit status of ours)
    QString out;
    QString err;
};

// The binary with no display and no platform chosen, in folder as its working folder;
// prefix runs it through another program first (to drop root's rights).
// display, when given, is the DISPLAY it runs with.
Run runBinary(const QStringList &arguments, const QString &folder, const QStringList &prefix = {},
              const QString &display = {}, const QString &exe = QStringLiteral(NIVRA_EXE))
{
    QProcess p;
    // Starts from the environment of the test itself, so PATH and the locale carry over; the names
    // removed below are those through which the desktop or module folder of the person running the
    // tests would change the outcome.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // As a user starts it: its modules are found from where it is.
    for (const QString &name :
         {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s, u"NIVRA_MODULE_DIR"_s})
        env.remove(name);
    // Must come after the removal above, which would take it out again. An empty display means the
    // variable is absent, so a caller cannot ask for one that is set but empty.
    if (!display.isEmpty())
        env.insert(u"DISPLAY"_s, display);
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    // With a prefix the first word is the wrapping program and the binary becomes one of its
    // arguments: setpriv, --reuid=65534 and so on, then exe, then the arguments. With none, exe
    // itself comes first. As exe is in the list, first() has something to return.
    const QStringList command = prefix + QStringList{exe} + arguments;
    p.start(command.first(), command.mid(1));
    Run r;
    // False on the one-minute limit and also when the program could not be started. After kill()
    // the second wait lets the process really end before p is destroyed. The caller sees status
    // -1, which no row expects.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // The exit code means something only after a normal exit, so a signal or an abort is kept
    // apart from it here.
    if (p.exitStatus() == QProcess::NormalExit)
        r.status = p.exitCode();
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Hidden and system entries are included, so a journal or temporary file left beside a document is
// seen. QDir sorts by name unless told otherwise, which lets two listings be compared as whole
// lists.
QStringList listing(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden |
                                  QDir::NoDotAndDotDot);
}

// Covers the content alone: a file rewritten with the same bytes gives the same sum, which is why
// readingNeverWrites compares the modification time too.
QByteArray checksum(const QString &path)
{
    return QCryptographicHash::hash(nivra::test::fileBytes(path), QCryptographicHash::Sha256);
}

// A file that cannot be opened reads as an empty text, so a caller has to look for something in
// it. It is opened without text mode, which would turn "\r\n" into "\n" and spoil the row checks
// on the CSV reports.
QString readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// The tests share no members: each makes its own temporary folders and starts the program afresh,
// so they may run alone or in another order.
class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exitStatus_data();
    void exitStatus();
    void tutorWithoutDisplay_data();
    void tutorWithoutDisplay();
    void readingNeverWrites_data();
    void readingNeverWrites();
    void helpManPageAndReadmeAgree();
    void learnersOfOneFolder();
    void classReportWithoutCharts();
};

// Each row: the arguments ("APP" a copy of the application folder, "NODB" a folder with no
// database), the exit status, what stdout or stderr says, and the file made in the working
// folder ("" none). Nothing else may appear there.
void TestCommandLine::exitStatus_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    // Looked for on stdout when the status is Done and on stderr otherwise. Rows that write a
    // document pass a null text here, which is contained in whatever was printed; their proof is
    // the made column.
    QTest::addColumn<QString>("says");
    QTest::addColumn<QString>("made");
    QTest::addColumn<bool>("usage"); // the usage lines end what stderr says
    using namespace nivra::ExitStatus;
    const QString usage = u"usage: nivra-math"_s;

    QTest::newRow("--help") << QStringList{u"--help"_s} << Done << usage << QString() << false;
    QTest::newRow("--version") << QStringList{u"--version"_s} << Done << u"nivra-math "_s
                               << QString() << false;
    // A request for help wins over a word the program does not know, here even one that comes
    // before it. Compare "--progress-csv --help" below, where the place of --help is that of a
    // missing value and the line is refused.
    QTest::newRow("--help beside a bad option")
        << QStringList{u"--bogus"_s, u"--help"_s} << Done << usage << QString() << false;
    // The relative name is resolved against the working folder, which runBinary sets to the folder
    // whose listing is compared with made.
    QTest::newRow("a list written")
        << QStringList{u"--print"_s, u"list"_s, u"--app-dir"_s, u"APP"_s, u"--pdf"_s, u"list.pdf"_s}
        << Done << QString() << u"list.pdf"_s << false;
    QTest::newRow("a progress report written")
        << QStringList{u"--progress-csv"_s, u"p.csv"_s, u"--app-dir"_s, u"APP"_s} << Done
        << QString() << u"p.csv"_s << false;
    QTest::newRow("a progress report by day written")
        << QStringList{u"--days"_s, u"--progress-csv"_s, u"d.csv"_s, u"--app-dir"_s, u"APP"_s}
        << Done << QString() << u"d.csv"_s << false;
    // Two wordings are told apart from here on: "goes only with" when the command an option
    // belongs to is absent, and "cannot be used with" when a different command is present, as in
    // the next row.
    QTest::newRow("--days with no --progress-csv")
        << QStringList{u"--days"_s} << BadCommand << u"--days goes only with --progress-csv."_s
        << QString() << true;
    QTest::newRow("--days with --print")
        << QStringList{u"--print"_s, u"list"_s, u"--pdf"_s, u"x.pdf"_s, u"--days"_s} << BadCommand
        << u"--days cannot be used with --print."_s << QString() << true;

    // One row for each word. The expected text stops after the option because the message may go
    // on: for --print=sheet it also gives the right spelling, which the next row checks in full.
    for (const char *bad : {"--bogus", "-h", "--print=sheet", "-", "help"})
        QTest::addRow("unknown %s", bad)
            << QStringList{QString::fromLatin1(bad)} << BadCommand
            << u"unknown option %1"_s.arg(QString::fromLatin1(bad)) << QString() << true;
    QTest::newRow("an option with its value after =")
        << QStringList{u"--print=sheet"_s, u"--pdf"_s, u"x.pdf"_s} << BadCommand
        << u"unknown option --print=sheet; write --print sheet."_s << QString() << true;
    QTest::newRow("--progress-csv --help")
        << QStringList{u"--progress-csv"_s, u"--help"_s} << BadCommand
        << u"--progress-csv needs a value."_s << QString() << true;
    QTest::newRow("--progress-csv alone")
        << QStringList{u"--progress-csv"_s} << BadCommand << u"--progress-csv needs a value."_s
        << QString() << true;
    QTest::newRow("--trace alone") << QStringList{u"--trace"_s} << BadCommand
                                   << u"--trace needs a value."_s << QString() << true;
    QTest::newRow("--pdf with no --print")
        << QStringList{u"--pdf"_s, u"x.pdf"_s} << BadCommand << u"--pdf goes only with --print."_s
        << QString() << true;
    QTest::newRow("--seed with no --print")
        << QStringList{u"--seed"_s, u"7"_s} << BadCommand << u"--seed goes only with --print."_s
        << QString() << true;
    // Two commands that would each be valid alone. The message keeps --print, written first, and
    // refuses --progress-csv; neither x.pdf nor p.csv may appear.
    QTest::newRow("two commands") << QStringList{u"--print"_s, u"list"_s,           u"--pdf"_s,
                                                 u"x.pdf"_s,   u"--progress-csv"_s, u"p.csv"_s}
                                  << BadCommand << u"--progress-csv cannot be used with --print."_s
                                  << QString() << true;
    QTest::newRow("--pdf with --progress-csv")
        << QStringList{u"--progress-csv"_s, u"p.csv"_s, u"--pdf"_s, u"x.pdf"_s} << BadCommand
        << u"--pdf cannot be used with --progress-csv."_s << QString() << true;
    QTest::newRow("--from with no --class-report")
        << QStringList{u"--from"_s, u"APP"_s} << BadCommand
        << u"--from goes only with --class-report."_s << QString() << true;
    // The ending of the file name chooses the kind of report, so a .txt name is a mistake in the
    // command line itself and brings the usage, unlike a file that could not be written.
    QTest::newRow("a class report of another kind")
        << QStringList{u"--class-report"_s, u"c.txt"_s} << BadCommand
        << u"--class-report writes a .csv or a .pdf file"_s << QString() << true;
    QTest::newRow("--list-learners with --learner")
        << QStringList{u"--list-learners"_s, u"--learner"_s, u"Anna"_s} << BadCommand
        << u"--learner cannot be used with --list-learners."_s << QString() << true;
    QTest::newRow("learners listed") << QStringList{u"--list-learners"_s, u"--app-dir"_s, u"APP"_s}
                                     << Done << u"First learner\n"_s << QString() << false;
    QTest::newRow("a class report written")
        << QStringList{u"--class-report"_s, u"c.csv"_s, u"--from"_s, u"APP"_s,
                       u"--app-dir"_s,      u"APP"_s}
        << Done << QString() << u"c.csv"_s << false;
    // The line is well formed but leads to no database, so it ends with NoDatabase and without the
    // usage text.
    QTest::newRow("print for no such learner")
        << QStringList{u"--print"_s,   u"list"_s, u"--learner"_s, u"Nobody"_s,
                       u"--app-dir"_s, u"APP"_s,  u"--pdf"_s,     u"x.pdf"_s}
        << NoDatabase << u"there is no learner called \"Nobody\""_s << QString() << false;
    // runBinary gives no display here, yet the status is BadCommand and not NoDisplay: the options
    // have to be judged before a desktop is looked for.
    QTest::newRow("the tutor with a bad option")
        << QStringList{u"--app-dir"_s, u"APP"_s, u"--colour"_s} << BadCommand
        << u"unknown option --colour."_s << QString() << true;

    // NODB becomes the path of an empty folder. With no name in made, the row also proves that a
    // failed command leaves no empty or half-written x.pdf behind.
    QTest::newRow("print with no database")
        << QStringList{u"--print"_s, u"list"_s, u"--app-dir"_s, u"NODB"_s, u"--pdf"_s, u"x.pdf"_s}
        << NoDatabase << u"The problem database"_s << QString() << false;
    QTest::newRow("progress with no database")
        << QStringList{u"--progress-csv"_s, u"p.csv"_s, u"--app-dir"_s, u"NODB"_s} << NoDatabase
        << u"The problem database"_s << QString() << false;
    // The help text gives status 2 both to a bad command line and to a document that could not be
    // written, so the usage column is what separates these rows from the BadCommand ones: it is
    // false here.
    QTest::newRow("print into no folder")
        << QStringList{u"--print"_s, u"list"_s,  u"--app-dir"_s,
                       u"APP"_s,     u"--pdf"_s, u"none/x.pdf"_s}
        << NotWritten << u"does not exist"_s << QString() << false;
    QTest::newRow("progress into no folder")
        << QStringList{u"--progress-csv"_s, u"none/p.csv"_s, u"--app-dir"_s, u"APP"_s} << NotWritten
        << u"The progress report could not be written"_s << QString() << false;
    QTest::newRow("progress onto a folder")
        << QStringList{u"--progress-csv"_s, u"."_s, u"--app-dir"_s, u"APP"_s} << NotWritten
        << u"it is a folder"_s << QString() << false;
}

void TestCommandLine::exitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, says);
    QFETCH(QString, made);
    QFETCH(bool, usage);
    nivra::test::TempAppDir app;
    QVERIFY(app.isValid());
    QTemporaryDir work, empty;
    for (QString &arg : arguments) {
        if (arg == u"APP")
            arg = app.path();
        else if (arg == u"NODB")
            arg = empty.path();
    }
    const Run r = runBinary(arguments, work.path());
    QCOMPARE(r.status, status);
    // A success must be silent on stderr, which also catches a stray warning of the toolkit. A
    // failure must leave stdout empty, so a script that redirects it does not take a message for
    // data.
    if (status == nivra::ExitStatus::Done) {
        QVERIFY2(r.err.isEmpty(), qPrintable(r.err));
        QVERIFY2(r.out.contains(says), qPrintable(r.out));
    } else {
        QVERIFY2(r.err.startsWith(u"nivra-math: "_s), qPrintable(r.err));
        QVERIFY2(r.err.contains(says), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }
    // Compares in both directions: a usage text missing after a bad command fails, and so does one
    // printed after, say, a missing database.
    QCOMPARE(r.err.endsWith(QString::fromLatin1(nivra::CommandLineUsage)), usage);
    // The whole listing is compared, so a temporary file left beside the finished document fails
    // the row just as a missing document does.
    QCOMPARE(listing(work.path()), made.isEmpty() ? QStringList() : QStringList{made});
}

// The tutor with no desktop to open on says so in one line and leaves with a status of ours,
// not the toolkit's abort; the database is not touched.
void TestCommandLine::tutorWithoutDisplay_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("says");
    QTest::newRow("none set") << QString() << u"(DISPLAY is not set)."_s;
    // A display number no X server listens on.
    QTest::newRow("one not there") << u":4093"_s << u"at :4093)."_s;
}

void TestCommandLine::tutorWithoutDisplay()
{
    QFETCH(QString, display);
    QFETCH(QString, says);
    nivra::test::TempAppDir app;
    QVERIFY(app.isValid());
    const QByteArray before = checksum(app.dbPath());
    QTemporaryDir work;
    const Run r = runBinary({u"--app-dir"_s, app.path()}, work.path(), {}, display);
    QCOMPARE(r.status, nivra::ExitStatus::NoDisplay);
    QVERIFY(r.out.isEmpty());
    // Together the three conditions mean exactly one line: it starts with the program's own words,
    // so no toolkit message comes before it, and the single newline is the one at its end.
    QVERIFY2(r.err.startsWith(u"nivra-math: Nivra Math needs a graphical desktop: no display was "
                              "found "_s) &&
                 r.err.endsWith(says + u"\n"_s) && r.err.count(u'\n') == 1,
             qPrintable(r.err));
    QCOMPARE(checksum(app.dbPath()), before);
    QCOMPARE(listing(work.path()), QStringList());
}

// Each row: the command, and the database it reads: the current one, one of the first version
// in the old journal mode (which a writing program would bring up to date), or one in a folder
// that cannot be written.
void TestCommandLine::readingNeverWrites_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("database");
    // OUT stands for the output folder, unknown until the test runs; readingNeverWrites replaces
    // it in each argument. The document goes there because the application folder is the one that
    // must stay as it was.
    const QStringList print{u"--print"_s, u"results"_s, u"--pdf"_s, u"OUT/r.pdf"_s};
    const QStringList csv{u"--progress-csv"_s, u"OUT/p.csv"_s};
    const QStringList days{u"--progress-csv"_s, u"OUT/p.csv"_s, u"--days"_s};
    const QStringList classReport{u"--class-report"_s, u"OUT/c.pdf"_s};
    // Four commands over three states of the database make twelve rows.
    for (const char *database : {"current", "first version", "read-only folder"}) {
        QTest::addRow("print, %s", database) << print << QString::fromLatin1(database);
        QTest::addRow("progress report, %s", database) << csv << QString::fromLatin1(database);
        QTest::addRow("progress by day, %s", database) << days << QString::fromLatin1(database);
        QTest::addRow("class report, %s", database) << classReport << QString::fromLatin1(database);
    }
}

void TestCommandLine::readingNeverWrites()
{
    QFETCH(QStringList, command);
    QFETCH(QString, database);
    nivra::test::TempAppDir app;
    QVERIFY(app.isValid());
    QTemporaryDir out;
    const QString db = app.dbPath();
    if (database == u"first version") {
        QProcess sqlite;
        sqlite.start(u"sqlite3"_s, {db, u"DROP TABLE Attempts; PRAGMA user_version = 1; "
                                        "PRAGMA journal_mode = DELETE;"_s});
        // False when sqlite3 cannot be started, so a machine without that tool fails this row
        // instead of passing it on an unchanged database.
        QVERIFY(sqlite.waitForFinished());
        QCOMPARE(sqlite.exitCode(), 0);
        // Makes sure the preparation took hold; otherwise the row would test a current database
        // under another name.
        QCOMPARE(nivra::test::storedValue(db, u"PRAGMA user_version"_s), u"1"_s);
    }
    QStringList prefix;
    const bool readOnly = database == u"read-only folder";
    if (readOnly) {
        // Root writes anywhere: the program then runs as nobody, who may read the folder only.
        if (::geteuid() == 0) {
            const QString setpriv = QStandardPaths::findExecutable(u"setpriv"_s);
            if (setpriv.isEmpty())
                QSKIP("running as root without setpriv to drop the rights");
            prefix = {setpriv, u"--reuid=65534"_s, u"--regid=65534"_s, u"--clear-groups"_s};
            // A trial run before the real one: the build folder may lie under a home that nobody
            // cannot enter, and that says nothing about the program. --version needs no database,
            // so a failure here points to the rights.
            if (runBinary({u"--version"_s}, out.path(), prefix).status != 0)
                QSKIP("the program cannot be run as nobody from where it was built");
            // Qt's permission flags hold one hex digit each for owner, user, group and others, so
            // this opens the folder to everyone. The temporary folder belongs to root, and nobody
            // has to write the report into it.
            QVERIFY(QFile::setPermissions(out.path(), QFileDevice::Permissions(0x7777)));
        }
        // The file and its folder both lose their write rights. Without them on the folder SQLite
        // cannot make a journal or shared-memory file beside the database, so a command that needs
        // one fails here.
        QVERIFY(QFile::setPermissions(db, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        QVERIFY(QFile::setPermissions(app.path(), QFile::ReadOwner | QFile::ExeOwner |
                                                      QFile::ReadGroup | QFile::ExeGroup |
                                                      QFile::ReadOther | QFile::ExeOther));
    }
    // Taken after the preparation above, whose own changes to the database must not count, and
    // right before the run.
    const QStringList files = listing(app.path());
    const QByteArray sum = checksum(db);
    const QDateTime modified = QFileInfo(db).lastModified();
    for (QString &arg : command)
        arg.replace(u"OUT"_s, out.path());

    const Run r = runBinary(command + QStringList{u"--app-dir"_s, app.path()}, out.path(), prefix);
    // Restored before the first check, because a failing QVERIFY leaves the function at once and
    // the temporary folder could then not be emptied.
    QFile::setPermissions(app.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY2(r.status == 0, qPrintable(r.err));
    QCOMPARE(listing(out.path()).size(), 1);
    QCOMPARE(checksum(db), sum);
    QCOMPARE(QFileInfo(db).lastModified(), modified);
    QCOMPARE(listing(app.path()), files);
}

// The options --help lists are those of the man page, the README tells those a parent or teacher
// types, and all three give one table of exit statuses.
void TestCommandLine::helpManPageAndReadmeAgree()
{
    QTemporaryDir work;
    const Run help = runBinary({u"--help"_s}, work.path());
    QCOMPARE(help.status, 0);
    const QString man = readFile(QStringLiteral(NIVRA_SOURCE_DIR "/packaging/nivra-math.1.in"));
    const QString readme = readFile(QStringLiteral(NIVRA_SOURCE_DIR "/README.md"));
    QVERIFY(!man.isEmpty() && !readme.isEmpty());
    // Exactly two spaces at the start of a line, then the option: "  --seed N" gives "--seed",
    // while an option named inside a sentence is passed over. The multiline option makes ^ match
    // at each line and not just at the start of the text.
    static const QRegularExpression option(u"^  (--[a-z-]+)"_s,
                                           QRegularExpression::MultilineOption);
    QStringList options;
    for (auto it = option.globalMatch(help.out); it.hasNext();)
        options << it.next().captured(1);
    // Guards the loop below, which would pass without checking a thing if the pattern stopped
    // fitting the help text.
    QVERIFY(options.contains(u"--seed"_s));
    // A manual page source writes its hyphens escaped, so --app-dir is looked for as \-\-app\-dir.
    for (const QString &o : std::as_const(options))
        QVERIFY2(man.contains(QString(o).replace(u'-', u"\\-"_s)), qPrintable(o));
    // The README tells the options of the commands a parent or teacher types.
    for (const char *o : {"--app-dir", "--print", "--library", "--count", "--seed", "--pdf",
                          "--progress-csv", "--days", "--help"})
        QVERIFY2(options.contains(QLatin1String(o)) && readme.contains(QLatin1String(o)), o);
    QVERIFY(help.out.contains(u"Exit status: 0 done, 1 the database could not be opened, 2 a bad "
                              "command line or a\ndocument that could not be written, 3 no "
                              "graphical desktop to open the tutor on."_s));
    for (const char *status : {".B 0\n", ".B 1\n", ".B 2\n", ".B 3\n"})
        QVERIFY2(man.contains(QString::fromLatin1(status)), status);
    // simplified() turns line breaks and runs of blanks into single blanks, so the README may wrap
    // these sentences anywhere. The help text above is compared with its line break as printed.
    QVERIFY(readme.simplified().contains(
        u"0 done, 1 the database could not be opened, 2 a bad command line"_s));
    QVERIFY(readme.simplified().contains(u"3 no graphical desktop to open the tutor on"_s));
}

// A second learner beside the first: listed, read by --learner (letter case aside) and in the
// class report, while the first learner's database stays as it was.
void TestCommandLine::learnersOfOneFolder()
{
    nivra::test::TempAppDir app;
    QTemporaryDir out;
    QVERIFY(app.isValid() && out.isValid());
    // A further learner is a folder below learners with a math.mdb of its own and a name.txt that
    // holds the name shown.
    const QString anna = app.filePath(u"learners/anna/math.mdb"_s);
    QVERIFY(QDir().mkpath(QFileInfo(anna).path()));
    QVERIFY(QFile::copy(app.dbPath(), anna));
    QFile name(app.filePath(u"learners/anna/name.txt"_s));
    QVERIFY(name.open(QIODevice::WriteOnly) && name.write("Anna") == 4);
    // Closing writes the buffered name to the disk; the runs below are other processes and would
    // otherwise find the file still empty.
    name.close();
    QProcess sqlite;
    // Two right answers to the same problem, 2 and 3 giving 5, asked 100 seconds apart. They go
    // into Anna's copy alone, so any count that turns up for the first learner has come from the
    // wrong database.
    sqlite.start(u"sqlite3"_s,
                 {anna, u"UPDATE Table1 SET Name = 'Anna'; INSERT INTO Attempts (problem, type, "
                        "num1, num2, answer, right, asked_at) VALUES (1, 'add', '2', '3', '5', 1, "
                        "1699956000), (1, 'add', '2', '3', '5', 1, 1699956100);"_s});
    QVERIFY(sqlite.waitForFinished());
    QCOMPARE(sqlite.exitCode(), 0);
    const QByteArray first = checksum(app.dbPath());
    const QStringList appDir{u"--app-dir"_s, app.path()};

    Run r = runBinary(QStringList{u"--list-learners"_s} + appDir, out.path());
    QCOMPARE(r.status, 0);
    QCOMPARE(r.out, u"First learner\nAnna\n"_s);
    r = runBinary(QStringList{u"--progress-csv"_s, u"anna.csv"_s, u"--learner"_s, u"ANNA"_s} +
                      appDir,
                  out.path());
    QVERIFY2(r.status == 0, qPrintable(r.err));
    // The leading "\r\n" makes the text begin a row. The row says Anna although the command said
    // ANNA, so the name comes from the learner's record and not from the command line.
    QVERIFY(readFile(out.filePath(u"anna.csv"_s)).contains(u"\r\nAnna,Addition,2,3,2,2,100,"_s));
    r = runBinary(QStringList{u"--progress-csv"_s, u"first.csv"_s} + appDir, out.path());
    // One line end is the heading alone: the first learner has answered nothing, and Anna's two
    // attempts must not show up here.
    QCOMPARE(readFile(out.filePath(u"first.csv"_s)).count(u"\r\n"_s), 1);
    r = runBinary(QStringList{u"--class-report"_s, u"class.csv"_s} + appDir, out.path());
    QVERIFY2(r.status == 0, qPrintable(r.err));
    const QString report = readFile(out.filePath(u"class.csv"_s));
    // A learner without attempts still has a row, with zeros for the counts and blanks where there
    // is nothing to work out.
    QVERIFY2(report.contains(u"\r\nFirst learner,0,,0,0,,,"_s), qPrintable(report));
    QVERIFY2(report.contains(u"\r\nAnna,2,100,1,0,2023-11-14,,"_s), qPrintable(report));
    QCOMPARE(checksum(app.dbPath()), first);
}

// A copy whose charts module is missing still writes its report, with the charts left blank.
void TestCommandLine::classReportWithoutCharts()
{
    nivra::test::TempAppDir app;
    QVERIFY(app.isValid());
    // Holds nothing but the copied binary. As runBinary also removes NIVRA_MODULE_DIR, the program
    // looks for its modules from this folder and finds none.
    QTemporaryDir bare;
    const QString exe = bare.filePath(u"nivra-math"_s);
    QVERIFY(QFile::copy(QStringLiteral(NIVRA_EXE), exe));
    const Run r = runBinary({u"--class-report"_s, u"class.pdf"_s, u"--app-dir"_s, app.path()},
                            bare.path(), {}, {}, exe);
    QVERIFY2(r.status == nivra::ExitStatus::Done, qPrintable(r.err));
    const QByteArray pdf = nivra::test::fileBytes(bare.filePath(u"class.pdf"_s));
    // The marks at both ends show a whole document and not one broken off at the first chart.
    // trimmed() allows for a line end after the last mark.
    QVERIFY(pdf.startsWith("%PDF") && pdf.trimmed().endsWith("%%EOF"));
}

// Makes no GUI application, so this test program itself runs without a display, like the binary it
// starts.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
