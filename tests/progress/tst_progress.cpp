// The progress history and report on real files: the migration of a database as first shipped
// and the refusal of a newer one, first attempts recorded by the real test run, mastery from
// attempt histories, the report's grid, days and facts missed most, and the CSV read back.
#include "attemptlog.h"
#include "database.h"
#include "datasource.h"
#include "migration.h"
#include "progresscommand.h"
#include "progressreport.h"
#include "random.h"
#include "seed.h"
#include "sound.h"
#include "startup.h"
#include "testrun.h"
#include "testsetcommands.h"
#include "tutorstate.h"
#include "tutortrace.h"

#include "../tutor/tutorfixture.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <memory>

#include <sqlite3.h>

using namespace nivra;
using namespace Qt::StringLiterals;
using F = TutorState::Field;

namespace {

QString sourceFile(const QString &name)
{
    return QStringLiteral(NIVRA_SOURCE_DIR "/") + name;
}

QString readSource(const QString &name)
{
    QFile f(sourceFile(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A database exactly as the first version shipped it: the base schema and content.
bool writeVersionOne(const QString &path, QString *error)
{
    return writeFreshDatabase(path, readSource(u"assets/db/schema.sql"_s),
                              readSource(u"assets/db/content.txt"_s), error);
}

bool rawExec(const QString &path, const QString &sql)
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE,
                              nullptr) == SQLITE_OK &&
              sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The three original tables as stored: their definitions and every row.
QString originalTables(const QString &path)
{
    return test::storedValue(
        path, u"SELECT (SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_master WHERE"
              " tbl_name IN ('Table1', 'Table2', 'Table3') ORDER BY name)) || '/' ||"
              " (SELECT group_concat(Name || Agent) FROM Table1) || '/' ||"
              " (SELECT group_concat(id || type || num1 || num2 || answer || ifnull(snoop, '-') ||"
              " week, ',') FROM Table2) || '/' || (SELECT group_concat(Chapter) FROM Table3)"_s);
}

// A test run over a copy of the shipped database with the problems given, asked in order.
struct RunFixture : test::TutorFixture
{
    std::unique_ptr<TestRun> run;
    std::unique_ptr<TestSetCommands> commands;
    QStringList storeFailures;

    // Problems "code num1 num2 answer", separated by ";"; none keeps the shipped ones.
    QString open(const QString &problems = {}, const QString &more = {})
    {
        QString sql = problems.isEmpty() ? more : u"DELETE FROM Table2;"_s;
        for (const QString &problem : problems.split(u';', Qt::SkipEmptyParts)) {
            const QStringList p = problem.simplified().split(u' ');
            sql += u"INSERT INTO Table2 (type, num1, num2, answer, week) VALUES ('%1', '%2', '%3', "
                   "'%4', 'Fixture');"_s.arg(p.at(0), p.at(1), p.at(2), p.at(3));
        }
        const QString failure = setUp(sql);
        if (!failure.isEmpty())
            return failure;
        if (!data2->requery(Query::wholeProblemTable()))
            return data2->lastError();
        run = std::make_unique<TestRun>(*state, trace->handle, random, clock, sound,
                                        app.filePath(u"pop.wav"_s));
        QObject::connect(run.get(), &TestRun::storeFailed, run.get(),
                         [this](const QString &message) { storeFailures << message; });
        commands = std::make_unique<TestSetCommands>(*state, *run, dialogs, clock, random);
        commands->setCharacter(trace->handle);
        QObject::connect(commands.get(), &TestSetCommands::storeFailed, commands.get(),
                         [this](const QString &message) { storeFailures << message; });
        return {};
    }

    // The history as stored in the file: "num1 type num2 answer right/wrong [gave up] secs",
    // the seconds to a tenth (the character is processed in steps of a few ms).
    QString attempts() const
    {
        return test::storedValue(
            app.dbPath(),
            u"SELECT ifnull(group_concat(a, '; '), '') FROM (SELECT num1 || ' ' || type || ' ' ||"
            " num2 || ' ' || quote(answer) || ' ' || CASE right WHEN 1 THEN 'right' ELSE 'wrong'"
            " END || CASE gave_up WHEN 1 THEN ' gave up' ELSE '' END || ' ' ||"
            " ifnull(round(seconds, 1), 'untimed') || ' ' || library AS a FROM Attempts ORDER BY"
            " id)"_s);
    }

    // "start", "say" (the character says all it was asked to), "wait 2500" (ms, with nothing
    // said), "tell 56", "giveup 5", "giveup". Returns the ms "say" took.
    qint64 act(const QString &action)
    {
        const QString verb = action.section(u' ', 0, 0);
        const QString rest = action.section(u' ', 1);
        if (verb == u"start") {
            run->startTest();
        } else if (verb == u"say") {
            return trace->service.runUntilIdle();
        } else if (verb == u"wait") {
            clock.advance(rest.toLongLong());
        } else if (verb == u"tell") {
            run->answerEdited(rest);
            run->checkAnswer();
        } else if (verb == u"giveup") {
            run->answerEdited(rest);
            run->giveUp();
        } else {
            qFatal("unknown action %s", qPrintable(action));
        }
        return 0;
    }
};

// Attempts written straight into the history: "code num1 num2 R|W seconds daysAgo", ";"
// between them, recorded in the order given, at 10:00 of the day.
QString historySql(const QString &attempts, QDate today)
{
    QString sql;
    for (const QString &attempt : attempts.split(u';', Qt::SkipEmptyParts)) {
        const QStringList a = attempt.simplified().split(u' ');
        const qint64 at =
            QDateTime(today.addDays(-a.at(5).toInt()), QTime(10, 0)).toSecsSinceEpoch();
        sql += u"INSERT INTO Attempts (problem, library, type, num1, num2, answer, right, asked_at,"
               " seconds) VALUES (ifnull((SELECT min(id) FROM Table2 WHERE type = '%1' AND num1 ="
               " '%2' AND num2 = '%3'), 0), 'Fixture', '%1', '%2', '%3', '', %4, %5, %6);"_s.arg(
                   a.at(0), a.at(1), a.at(2), a.at(3) == u"R" ? u"1"_s : u"0"_s,
                   QString::number(at), a.at(4) == u"-" ? u"NULL"_s : a.at(4));
    }
    return sql;
}

const QDate kToday(2026, 1, 5);

// A copy of the shipped database, open, with the SQL given run on it.
struct HistoryFixture
{
    test::TempAppDir app;
    Random random{1};
    std::unique_ptr<Database> db;

    QString open(const QString &sql)
    {
        QString error;
        db = Database::open(app.dbPath(), random, &error);
        if (!db)
            return error;
        return db->exec(sql) ? QString() : db->lastError();
    }
};

// RFC 4180 fields, rows ended by CRLF.
QList<QStringList> parseCsv(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            row << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            row << field;
            rows << row;
            row.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    if (!field.isEmpty() || !row.isEmpty())
        rows << (row << field);
    return rows;
}

} // namespace

class TestProgress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void migratesTheShippedDatabase();
    void refusesANewerDatabase();
    void attemptsThroughTheTestRun_data();
    void attemptsThroughTheTestRun();
    void timeExcludesSpeech();
    void giveUpAtOnce();
    void attemptWaitsForItsOutcome();
    void mastery_data();
    void mastery();
    void report();
    void gridSquare_data();
    void gridSquare();
    void reportWithoutHistory();
    void longHistory();
    void csvReadBack();
    void daysCsv();
    void csvUnwritable();
    void csvCommand_data();
    void csvCommand();
    void practiseNow_data();
    void practiseNow();
    void schedule_data();
    void schedule();
    void knownOverTime();
    void practiseWithNothingMissed();
};

void TestProgress::migratesTheShippedDatabase()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"math.mdb"_s);
    QString error;
    QVERIFY2(writeVersionOne(path, &error), qPrintable(error));
    QCOMPARE(test::storedValue(path, u"PRAGMA user_version"_s), u"1"_s);
    const QString before = originalTables(path);
    QVERIFY(!before.contains(u"<no row>"));

    Random random(1);
    {
        auto db = Database::open(path, random, &error);
        QVERIFY2(db, qPrintable(error));
        QCOMPARE(schemaVersion(*db), kSchemaVersion);
        // Opening again finds nothing to do.
        QVERIFY2(migrateSchema(*db, true, &error), qPrintable(error));
    }
    QCOMPARE(test::storedValue(path, u"PRAGMA user_version"_s), u"2"_s);
    QCOMPARE(originalTables(path), before);
    QCOMPARE(test::storedValue(path, u"SELECT count(*) FROM Attempts"_s), u"0"_s);
    // Plain indexes only: no collation of the program's own.
    QCOMPARE(test::storedValue(path, u"SELECT count(*) FROM sqlite_master WHERE sql LIKE "
                                     "'%COLLATE%'"_s),
             u"0"_s);

    // The sqlite3 tool reads and changes the file as before.
    const QString tool = QStandardPaths::findExecutable(u"sqlite3"_s);
    if (tool.isEmpty())
        QSKIP("the sqlite3 tool is not installed");
    QProcess sqlite;
    sqlite.start(tool, {path, u"PRAGMA integrity_check; INSERT INTO Attempts (problem, right, "
                              "asked_at) VALUES (1, 0, 0); SELECT count(*) FROM Attempts;"_s});
    QVERIFY(sqlite.waitForFinished());
    QCOMPARE(sqlite.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(sqlite.readAllStandardOutput()).simplified(), u"ok 1"_s);
}

void TestProgress::refusesANewerDatabase()
{
    test::TempAppDir app;
    QVERIFY(app.isValid());
    QVERIFY(rawExec(app.dbPath(), u"PRAGMA user_version = %1"_s.arg(kSchemaVersion + 1)));
    const QByteArray before = test::fileBytes(app.dbPath());

    Random random(1);
    QString error;
    QVERIFY(!Database::open(app.dbPath(), random, &error));
    QVERIFY2(error.contains(u"newer Nivra Math"), qPrintable(error));
    QVERIFY2(error.contains(u"left as it is"), qPrintable(error));

    // At start-up the learner is told in a "Nivra Math" box and the program ends.
    test::ScriptedDialogs dialogs;
    QVERIFY(!openProblemStore(app.path(), random, dialogs));
    QCOMPARE(dialogs.asked.size(), 1);
    QCOMPARE(dialogs.asked.at(0).title, u"Nivra Math"_s);
    QCOMPARE(dialogs.asked.at(0).text, error);
    QVERIFY(test::fileBytes(app.dbPath()) == before);
}

// Each row: the learner's steps on "7 x 8 = 56; 9 + 3 = 12" and the history stored after them.
void TestProgress::attemptsThroughTheTestRun_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("history");

    QTest::newRow("right") << QStringList{u"start"_s, u"say"_s, u"wait 2500"_s, u"tell 56"_s}
                           << u"7 time 8 '56' right 2.5 Fixture"_s;
    QTest::newRow("wrong then right: the first try only")
        << QStringList{u"start"_s,     u"say"_s,     u"wait 4000"_s, u"tell 54"_s,
                       u"wait 1000"_s, u"tell 55"_s, u"tell 56"_s}
        << u"7 time 8 '54' wrong 4.0 Fixture"_s;
    QTest::newRow("give up, then the answer told")
        << QStringList{u"start"_s, u"say"_s, u"wait 9000"_s, u"giveup"_s, u"tell 56"_s}
        << u"7 time 8 '' wrong gave up 9.0 Fixture"_s;
    QTest::newRow("give up with the right answer typed counts as right")
        << QStringList{u"start"_s, u"say"_s, u"wait 1000"_s, u"giveup 56"_s, u"tell 56"_s}
        << u"7 time 8 '56' right gave up 1.0 Fixture"_s;
    QTest::newRow("give up after a wrong try adds nothing")
        << QStringList{u"start"_s, u"tell 1"_s, u"giveup"_s, u"tell 56"_s}
        << u"7 time 8 '1' wrong 0.0 Fixture"_s;
    QTest::newRow("the next problem is timed from its own asking")
        << QStringList{u"start"_s, u"say"_s,       u"wait 3000"_s, u"tell 56"_s,
                       u"say"_s,   u"wait 1500"_s, u"tell 12"_s}
        << u"7 time 8 '56' right 3.0 Fixture; 9 add 3 '12' right 1.5 Fixture"_s;
    // Told while the question is still being said, or before the reply before it is over.
    QTest::newRow("told before the question was said in full")
        << QStringList{u"start"_s, u"wait 900"_s, u"tell 56"_s, u"wait 2000"_s, u"tell 12"_s}
        << u"7 time 8 '56' right 0.0 Fixture; 9 add 3 '12' right 0.0 Fixture"_s;
    QTest::newRow("a restarted test records again")
        << QStringList{u"start"_s,    u"tell 56"_s, u"start"_s,  u"say"_s,
                       u"wait 500"_s, u"tell 50"_s, u"tell 56"_s}
        << u"7 time 8 '56' right 0.0 Fixture; 7 time 8 '50' wrong 0.5 Fixture"_s;
}

void TestProgress::attemptsThroughTheTestRun()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, history);
    RunFixture f;
    NIVRA_OPEN(f, u"time 7 8 56; add 9 3 12"_s);
    for (const QString &step : steps)
        f.act(step);
    QCOMPARE(f.attempts(), history);
    QCOMPARE(stagedAttempts(*f.db), 0);
    QVERIFY2(f.storeFailures.isEmpty(), qPrintable(f.storeFailures.join(u'|')));
    const ProgressReport report = readProgressReport(*f.db, f.clock.now().date());
    QCOMPARE(report.days.size(), 1);
    QCOMPARE(report.days.at(0).asked, int(history.count(u"; ")) + 1);
}

// The time to answer runs from the moment the question has been said in full: the long reply to
// the answer before, and the question itself, are the character's time, not the learner's.
void TestProgress::timeExcludesSpeech()
{
    RunFixture f;
    NIVRA_OPEN(f, u"time 7 8 56; add 9 3 12"_s);
    f.act(u"start"_s);
    const qint64 greeting = f.act(u"say"_s);
    f.act(u"wait 2000"_s);
    f.act(u"tell 56"_s);
    const qint64 reply = f.act(u"say"_s);
    f.act(u"wait 1500"_s);
    f.act(u"tell 12"_s);
    // The greeting and the question, the reply and the next question took seconds of speech.
    QVERIFY2(greeting > 2000 && reply > 2000, qPrintable(u"%1 %2"_s.arg(greeting).arg(reply)));
    QCOMPARE(f.attempts(), u"7 time 8 '56' right 2.0 Fixture; 9 add 3 '12' right 1.5 Fixture"_s);

    // Without a character the time runs from when the problem was shown.
    RunFixture silent;
    NIVRA_OPEN(silent, u"time 7 8 56"_s);
    silent.run->setCharacter({});
    silent.act(u"start"_s);
    silent.act(u"wait 2500"_s);
    silent.act(u"tell 56"_s);
    QCOMPARE(silent.attempts(), u"7 time 8 '56' right 2.5 Fixture"_s);
}

// A give-up is in the history at once, before any other answer: the progress window opened
// right after shows it.
void TestProgress::giveUpAtOnce()
{
    RunFixture f;
    NIVRA_OPEN(f, u"time 7 8 56; add 9 3 12"_s);
    f.act(u"start"_s);
    f.act(u"tell 56"_s);
    f.act(u"giveup"_s);
    QCOMPARE(f.attempts(),
             u"7 time 8 '56' right 0.0 Fixture; 9 add 3 '' wrong gave up 0.0 Fixture"_s);
    const ProgressReport report = readProgressReport(*f.db, f.clock.now().date());
    QCOMPARE(report.fact(0, 9, 3).asked, 1);
    QCOMPARE(report.practise.size(), 1);
}

// The attempt reaches the file with its outcome and not before: a store that fails keeps both
// out, and the store that then succeeds writes both once.
void TestProgress::attemptWaitsForItsOutcome()
{
    RunFixture f;
    NIVRA_OPEN(f, u"time 7 8 56; add 9 3 12"_s);
    f.act(u"start"_s);
    QVERIFY(f.db->exec(
        u"CREATE TEMP TRIGGER jam BEFORE UPDATE ON main.Table2 BEGIN SELECT RAISE(ABORT, 'disk "
        "full'); END;"_s));
    // The give-up's outcome is stored at once, and the attempt with it: here it fails, and
    // both wait for the next store.
    f.act(u"giveup"_s);
    QCOMPARE(f.storeFailures.size(), 1);
    QCOMPARE(f.attempts(), QString());
    QCOMPARE(stagedAttempts(*f.db), 1);
    QCOMPARE(
        test::storedValue(f.app.dbPath(), u"SELECT ifnull(snoop, '-') FROM Table2 ORDER BY id"_s),
        u"-"_s);

    QVERIFY(f.db->exec(u"DROP TRIGGER temp.jam"_s));
    f.act(u"tell 56"_s);
    QCOMPARE(f.attempts(), u"7 time 8 '' wrong gave up 0.0 Fixture"_s);
    QCOMPARE(test::storedValue(f.app.dbPath(), u"SELECT snoop FROM Table2 ORDER BY id"_s), u"No"_s);
    QCOMPARE(stagedAttempts(*f.db), 0);
}

// Histories oldest first, "R" right and "W" wrong: only the last three count.
void TestProgress::mastery_data()
{
    QTest::addColumn<QString>("history");
    QTest::addColumn<Mastery>("mastery");
    QTest::addColumn<QString>("letter");

    QTest::newRow("never asked") << u""_s << Mastery::NotAsked << u"-"_s;
    QTest::newRow("one right") << u"R"_s << Mastery::Known << u"K"_s;
    QTest::newRow("one wrong") << u"W"_s << Mastery::Missed << u"M"_s;
    QTest::newRow("one of two") << u"WR"_s << Mastery::Mixed << u"S"_s;
    QTest::newRow("two wrong") << u"WW"_s << Mastery::Missed << u"M"_s;
    QTest::newRow("three right") << u"RRR"_s << Mastery::Known << u"K"_s;
    QTest::newRow("two of three") << u"RWR"_s << Mastery::Mixed << u"S"_s;
    QTest::newRow("one of three") << u"WWR"_s << Mastery::Missed << u"M"_s;
    QTest::newRow("three wrong") << u"WWW"_s << Mastery::Missed << u"M"_s;
    QTest::newRow("old misses forgotten") << u"WWWWRRR"_s << Mastery::Known << u"K"_s;
    QTest::newRow("old successes forgotten") << u"RRRRWWW"_s << Mastery::Missed << u"M"_s;
    QTest::newRow("a slip after a long run") << u"RRRRRRW"_s << Mastery::Mixed << u"S"_s;
}

void TestProgress::mastery()
{
    QFETCH(QString, history);
    QFETCH(Mastery, mastery);
    QFETCH(QString, letter);
    QList<bool> attempts;
    QString sql;
    for (QChar c : history) {
        attempts << (c == u'R');
        sql += u"time 7 8 %1 1 0;"_s.arg(c);
    }
    QCOMPARE(masteryOf(attempts), mastery);
    QCOMPARE(QString(masteryLetter(mastery)), letter);

    // The report reads the same from the history stored.
    HistoryFixture h;
    NIVRA_OPEN(h, historySql(sql, kToday));
    Database &db = *h.db;
    const ProgressReport report = readProgressReport(db, kToday);
    QCOMPARE(report.fact(2, 7, 8).mastery, mastery);
    QCOMPARE(report.fact(2, 7, 8).asked, int(history.size()));
}

void TestProgress::report()
{
    HistoryFixture h;
    NIVRA_OPEN(h, historySql(
                      // Long ago: in the facts, not in the days. Then 6 - 2 missed twice, and 7 x 8
                      // missed twice later; its typical time is the median of the timed ones.
                      u"add 1 1 W 4 60; sub 6 2 W 1 5; sub 6 2 W 1 4;"
                      " time 7 8 W 9 3; time 7 8 R 3 2; time 7 8 W 5 1; time 7 8 R - 0;"
                      // 12 + 0, 0 / 1 and 144 / 12: the grid's corners.
                      " add 12 0 R 2 0; div 0 1 W 1 0; div 144 12 W 7 0;"
                      // Outside the grid: still in the days and the facts missed most.
                      " div 9 0 W 2 0; add 13 1 W 2 0; add 07 1 R 1 0; pow 2 3 W 1 0"_s,
                      kToday));
    Database &db = *h.db;

    const ProgressReport r = readProgressReport(db, kToday);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.types, (QStringList{u"add"_s, u"sub"_s, u"time"_s, u"div"_s}));
    QCOMPARE(r.facts.size(), 4 * 13 * 13);
    QCOMPARE(r.attempts, 14);

    const FactStats &f78 = r.fact(2, 7, 8);
    QCOMPARE(f78.type, u"time"_s);
    QCOMPARE(f78.asked, 4);
    QCOMPARE(f78.right, 2);
    QCOMPARE(f78.typicalSeconds, 5.0); // of 9, 3, 5 (one untimed)
    QCOMPARE(f78.mastery, Mastery::Mixed);
    QCOMPARE(f78.accessibleName(), u"7 times 8: right 2 of 4"_s);
    QCOMPARE(r.fact(0, 12, 0).mastery, Mastery::Known);
    QCOMPARE(r.fact(3, 1, 0).mastery, Mastery::Missed);   // 0 / 1: row 1, column 0
    QCOMPARE(r.fact(3, 12, 12).mastery, Mastery::Missed); // 144 / 12
    QCOMPARE(r.fact(1, 2, 4).typicalSeconds, 1.0);        // 6 - 2: row 2, column 4
    QCOMPARE(r.fact(0, 1, 2).mastery, Mastery::NotAsked);
    QCOMPARE(r.fact(0, 1, 2).accessibleName(), u"1 plus 2: not asked yet"_s);

    QStringList other;
    for (const FactStats &fact : r.otherFacts)
        other << fact.num1Text + u' ' + fact.type + u' ' + fact.num2Text;
    QCOMPARE(other, (QStringList{u"07 add 1"_s, u"13 add 1"_s, u"9 div 0"_s, u"2 pow 3"_s}));

    // To practise: the facts not known that a problem asks, due first (missed before today),
    // then those missed today, the latest miss first; 7 x 8, right last, comes after those
    // whose latest answer was a miss. Facts no problem asks are left out.
    QStringList missed;
    for (const FactStats &fact : r.practise)
        missed << fact.num1Text + u' ' + fact.type + u' ' + fact.num2Text;
    QCOMPARE(missed, (QStringList{u"6 sub 2"_s, u"1 add 1"_s, u"144 div 12"_s, u"0 div 1"_s,
                                  u"7 time 8"_s}));

    QStringList days;
    for (const DayScore &day : r.days)
        days << u"%1 %2/%3"_s.arg(day.day.toString(Qt::ISODate)).arg(day.right).arg(day.asked);
    QCOMPARE(days, (QStringList{u"2025-12-31 0/1"_s, u"2026-01-01 0/1"_s, u"2026-01-02 0/1"_s,
                                u"2026-01-03 1/1"_s, u"2026-01-04 0/1"_s, u"2026-01-05 3/8"_s}));
    // One week back from yesterday: seven days, yesterday the last.
    const ProgressReport week = readProgressReport(db, kToday.addDays(-1), 1);
    QCOMPARE(week.days.size(), 5);
    QCOMPARE(week.days.last().day, kToday.addDays(-1));
}

void TestProgress::gridSquare_data()
{
    QTest::addColumn<QString>("attempt"); // "code num1 num2"
    QTest::addColumn<int>("typeIndex");
    QTest::addColumn<int>("row"); // -1: no square, among the other facts
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("name");
    // + and x by the operands; - and / by what is taken away or divided by, then the answer.
    QTest::newRow("7 + 8") << u"add 7 8"_s << 0 << 7 << 8 << u"7 plus 8: right 0 of 1"_s;
    QTest::newRow("15 - 8") << u"sub 15 8"_s << 1 << 8 << 7 << u"15 minus 8: right 0 of 1"_s;
    QTest::newRow("24 - 12") << u"sub 24 12"_s << 1 << 12 << 12 << u"24 minus 12: right 0 of 1"_s;
    QTest::newRow("7 x 8") << u"time 7 8"_s << 2 << 7 << 8 << u"7 times 8: right 0 of 1"_s;
    QTest::newRow("56 / 8") << u"div 56 8"_s << 3 << 8 << 7 << u"56 divided by 8: right 0 of 1"_s;
    QTest::newRow("0 / 5") << u"div 0 5"_s << 3 << 5 << 0 << u"0 divided by 5: right 0 of 1"_s;
    QTest::newRow("20 - 5: answer 15")
        << u"sub 20 5"_s << 1 << -1 << 0 << u"20 minus 5: right 0 of 1"_s;
    QTest::newRow("3 - 5: below 0") << u"sub 3 5"_s << 1 << -1 << 0 << u"3 minus 5: right 0 of 1"_s;
    QTest::newRow("57 / 8: not whole")
        << u"div 57 8"_s << 3 << -1 << 0 << u"57 divided by 8: right 0 of 1"_s;
    QTest::newRow("156 / 12: answer 13")
        << u"div 156 12"_s << 3 << -1 << 0 << u"156 divided by 12: right 0 of 1"_s;
    QTest::newRow("056 / 8: written otherwise")
        << u"div 056 8"_s << 3 << -1 << 0 << u"056 divided by 8: right 0 of 1"_s;
    QTest::newRow("13 x 2") << u"time 13 2"_s << 2 << -1 << 0 << u"13 times 2: right 0 of 1"_s;
}

void TestProgress::gridSquare()
{
    QFETCH(QString, attempt);
    QFETCH(int, typeIndex);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, name);
    HistoryFixture h;
    NIVRA_OPEN(h, historySql(attempt + u" W 2 0"_s, kToday));
    const ProgressReport r = readProgressReport(*h.db, kToday);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    const QStringList operands = attempt.split(u' ');

    int asked = 0;
    for (const FactStats &f : r.facts)
        asked += f.asked;
    const FactStats *fact = nullptr;
    if (row >= 0) {
        QCOMPARE(asked, 1);
        QVERIFY(r.otherFacts.isEmpty());
        fact = &r.fact(typeIndex, row, column);
    } else {
        QCOMPARE(asked, 0);
        QCOMPARE(r.otherFacts.size(), 1);
        fact = &r.otherFacts.first();
    }
    QCOMPARE(fact->type, operands.at(0));
    QCOMPARE(fact->num1Text, operands.at(1));
    QCOMPARE(fact->num2Text, operands.at(2));
    QCOMPARE(fact->num1, operands.at(1).toInt());
    QCOMPARE(fact->num2, operands.at(2).toInt());
    QCOMPARE(fact->accessibleName(), name);
    // The facts to practise name it as asked, when a problem asks it.
    const QString problems = test::storedValue(
        h.app.dbPath(), u"SELECT count(*) FROM Table2 WHERE type = '%1' AND num1 = '%2' AND num2 ="
                        " '%3'"_s.arg(operands.at(0), operands.at(1), operands.at(2)));
    QCOMPARE(r.practise.size(), problems == u"0" ? 0 : 1);
    if (!r.practise.isEmpty())
        QCOMPARE(r.practise.first().accessibleName(), name);
}

void TestProgress::reportWithoutHistory()
{
    // A database the history could not be added to (a read-only one as first shipped) reads
    // as nothing asked.
    HistoryFixture h;
    NIVRA_OPEN(h, u"DROP TABLE Attempts"_s);
    Database &db = *h.db;
    const ProgressReport r = readProgressReport(db, kToday);
    QVERIFY(r.error.isEmpty());
    QCOMPARE(r.facts.size(), 4 * 13 * 13);
    QCOMPARE(r.attempts, 0);
    QVERIFY(r.practise.isEmpty() && r.days.isEmpty() && r.otherFacts.isEmpty());
    QCOMPARE(r.knownNow, 0);
    // Squares never asked stand for their facts; row 0 of division for none.
    QCOMPARE(r.fact(0, 7, 9).accessibleName(), u"7 plus 9: not asked yet"_s);
    QCOMPARE(r.fact(1, 7, 9).accessibleName(), u"16 minus 7: not asked yet"_s);
    QCOMPARE(r.fact(2, 7, 9).accessibleName(), u"7 times 9: not asked yet"_s);
    const FactStats &d79 = r.fact(3, 7, 9);
    QCOMPARE(d79.accessibleName(), u"63 divided by 7: not asked yet"_s);
    QCOMPARE(std::pair(d79.num1, d79.num2), std::pair(63, 7));
    QCOMPARE(d79.num1Text + u'/' + d79.num2Text, u"63/7"_s);
    for (int column = 0; column < ProgressReport::kSide; ++column) {
        QVERIFY(!r.fact(3, 0, column).isFact);
        QVERIFY(r.fact(3, 1, column).isFact && r.fact(1, 0, column).isFact);
    }
}

// A history long enough to be read in ranges at once agrees with what SQL counts from it.
void TestProgress::longHistory()
{
    const qint64 start = QDateTime(kToday.addDays(-50), QTime(8, 0)).toSecsSinceEpoch();
    HistoryFixture h;
    NIVRA_OPEN(h,
               u"WITH RECURSIVE n(j) AS (SELECT 0 UNION ALL SELECT j + 1 FROM n WHERE j < 29999)"
               " INSERT INTO Attempts (problem, type, num1, num2, answer, right, asked_at, seconds)"
               " SELECT t.id, t.type, t.num1, t.num2, '', (j * 7) % 10 < 6, %1 + j * 144, j % 9"
               " FROM n JOIN Table2 t ON t.id = 1 + (j * 7919) % 663;"
               // Codes and operands outside the grid, in each range of codes and before them.
               "INSERT INTO Attempts (problem, type, num1, num2, answer, right, asked_at) VALUES"
               " (0, NULL, '1', '1', '', 0, %1), (0, 'add', '40', '2', '', 0, %1),"
               " (0, 'div', '144', '12', '', 0, %1), (0, 'sub', '20', '1', '', 1, %1),"
               " (0, 'time', '13', '13', '', 0, %1), (0, 'zz', '1', '1', '', 0, %1),"
               " (0, 'cube', '2', '', '', 1, %1);"_s.arg(start));
    Database &db = *h.db;

    const ProgressReport r = readProgressReport(db, kToday);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QCOMPARE(r.attempts, 30007);

    // Every fact as SQL counts it: "code num1 num2 asked right".
    QStringList expected;
    sqlite3_stmt *stmt = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db.handle(),
                                "SELECT ifnull(type, ''), num1, num2, count(*), sum(right) FROM"
                                " Attempts GROUP BY type, num1, num2 ORDER BY type, num1, num2",
                                -1, &stmt, nullptr),
             SQLITE_OK);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < 5; ++c)
            row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)));
        expected << row.join(u' ');
    }
    sqlite3_finalize(stmt);
    QStringList read;
    for (const QList<FactStats> *list : {&r.facts, &r.otherFacts}) {
        for (const FactStats &f : *list) {
            if (f.asked > 0)
                read << u"%1 %2 %3 %4 %5"_s.arg(f.type, f.num1Text, f.num2Text)
                            .arg(f.asked)
                            .arg(f.right);
        }
    }
    QCOMPARE(r.otherFacts.first().type, QString()); // the attempt without a code comes first
    expected.sort();
    read.sort();
    QCOMPARE(read, expected);

    // The days hold every attempt of the last six weeks, and the ranking is the catalogue's.
    int inDays = 0;
    for (const DayScore &day : r.days)
        inDays += day.asked;
    QCOMPARE(
        QString::number(inDays),
        test::storedValue(h.app.dbPath(),
                          u"SELECT count(*) FROM Attempts WHERE asked_at >= %1"_s.arg(
                              QDateTime(kToday.addDays(-41), QTime(0, 0)).toSecsSinceEpoch())));
    QList<qint64> problems;
    for (const FactStats &f : r.practise)
        problems << f.problem;
    DataSource practice(db);
    QVERIFY(practice.requery(Query::mostMissed(problems)));
    QStringList practised, missed;
    for (; !practice.atEnd(); practice.moveNext())
        practised << practice.value(u"type"_s) + practice.value(u"num1"_s) + u'/' +
                         practice.value(u"num2"_s);
    QCOMPARE(r.practise.size(), ProgressReport::kPractise);
    for (const FactStats &f : r.practise)
        missed << f.type + f.num1Text + u'/' + f.num2Text;
    practised.sort();
    missed.sort();
    QCOMPARE(practised, missed);
}

void TestProgress::csvReadBack()
{
    HistoryFixture h;
    NIVRA_OPEN(h, historySql(u"time 7 8 W 9 1; time 7 8 R 3 0; add 0 0 R 2.4 0;"
                             " div 144 12 W - 0"_s,
                             kToday) +
                      // An operand of the editor's with a comma, a quote and a line break.
                      u"INSERT INTO Attempts (problem, type, num1, num2, answer, right, asked_at)"
                      " VALUES (0, 'add', 'a, \"b\"' || char(13, 10) || 'c', '1', '', 1, %1),"
                      // A formula stays text for the spreadsheet; a negative number stays one.
                      " (0, 'add', '=HYPERLINK(\"x\")', '-3', '', 1, %1)"_s.arg(
                          QDateTime(kToday, QTime(9, 0)).toSecsSinceEpoch()));
    Database &db = *h.db;
    QString error;
    const ProgressReport r = readProgressReport(db, kToday);
    const QString path = h.app.filePath(u"progress.csv"_s);
    // The learner's name is guarded and quoted as any cell.
    QVERIFY2(writeProgressCsv(r, u"=Sam, \"the\" 2nd"_s, path, &error), qPrintable(error));

    const QByteArray bytes = test::fileBytes(path);
    QVERIFY(bytes.endsWith("\r\n"));
    const QList<QStringList> rows = parseCsv(QString::fromUtf8(bytes));
    const QString name = u"'=Sam, \"the\" 2nd"_s;
    const QString today = u"2026-01-05 10:00"_s, early = u"2026-01-05 09:00"_s;
    // Box and due day: 7 x 8 missed yesterday and right today, a day later, is in box 2, due in
    // two days; each of the others, asked once today, in box 1, due tomorrow.
    const QList<QStringList> expected = {
        {u"Learner"_s, u"Operation"_s, u"First number"_s, u"Second number"_s, u"Times asked"_s,
         u"Right"_s, u"Share right (%)"_s, u"Typical seconds"_s, u"Mastery"_s, u"First asked"_s,
         u"Last asked"_s, u"Box"_s, u"Due"_s},
        {name, u"Addition"_s, u"0"_s, u"0"_s, u"1"_s, u"1"_s, u"100"_s, u"2.4"_s, u"Known"_s, today,
         today, u"1"_s, u"2026-01-06"_s},
        {name, u"Multiplication"_s, u"7"_s, u"8"_s, u"2"_s, u"1"_s, u"50"_s, u"6.0"_s, u"Mixed"_s,
         u"2026-01-04 10:00"_s, today, u"2"_s, u"2026-01-07"_s},
        {name, u"Division"_s, u"144"_s, u"12"_s, u"1"_s, u"0"_s, u"0"_s, u"0.0"_s, u"Missed"_s,
         today, today, u"1"_s, u"2026-01-06"_s},
        // Facts with no square follow those of the grids.
        {name, u"Addition"_s, u"'=HYPERLINK(\"x\")"_s, u"-3"_s, u"1"_s, u"1"_s, u"100"_s, u"0.0"_s,
         u"Known"_s, early, early, u"1"_s, u"2026-01-06"_s},
        {name, u"Addition"_s, u"a, \"b\"\r\nc"_s, u"1"_s, u"1"_s, u"1"_s, u"100"_s, u"0.0"_s,
         u"Known"_s, early, early, u"1"_s, u"2026-01-06"_s},
    };
    QCOMPARE(rows, expected);
}

// One row a day from the first with answers, the days between included: asked, right and the
// facts known at the day's end (right the last three times, or every time when asked fewer).
void TestProgress::daysCsv()
{
    HistoryFixture h;
    NIVRA_OPEN(h, historySql(u"add 2 2 R 1 3; add 2 2 R 1 3; time 7 8 W 1 3; time 7 8 R 1 1;"
                             " time 7 8 R 1 1; add 2 2 W 1 0; add 3 3 R 1 0"_s,
                             kToday));
    const ProgressReport r = readProgressReport(*h.db, kToday);
    QString error;
    const QString path = h.app.filePath(u"days.csv"_s);
    QVERIFY2(writeProgressDaysCsv(r, u"Sam"_s, path, &error), qPrintable(error));
    const QList<QStringList> expected = {
        {u"Learner"_s, u"Date"_s, u"Asked"_s, u"Right"_s, u"Facts known"_s},
        {u"Sam"_s, u"2026-01-02"_s, u"3"_s, u"2"_s, u"1"_s},
        {u"Sam"_s, u"2026-01-03"_s, u"0"_s, u"0"_s, u"1"_s},
        {u"Sam"_s, u"2026-01-04"_s, u"2"_s, u"2"_s, u"1"_s},
        {u"Sam"_s, u"2026-01-05"_s, u"2"_s, u"1"_s, u"1"_s},
    };
    QCOMPARE(parseCsv(QString::fromUtf8(test::fileBytes(path))), expected);
}

void TestProgress::csvUnwritable()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"no such folder/progress.csv"_s);
    QString error;
    QVERIFY(!writeProgressCsv(ProgressReport(), u"Sam"_s, path, &error));
    QVERIFY2(error.contains(path), qPrintable(error));
    QVERIFY(!QFile::exists(path));
}

// nivra-math --progress-csv, once its command line is read (the binary's own runs test that):
// the database and the file ("APP" the folder), the exit status, what the file holds (rows) or
// the message begins with.
void TestProgress::csvCommand_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("out");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<bool>("days");

    QTest::newRow("written") << u"APP/math.mdb"_s << u"APP/progress.csv"_s << 0 << u"3"_s << false;
    QTest::newRow("days written") << u"APP/math.mdb"_s << u"APP/progress.csv"_s << 0 << u"3"_s
                                  << true;
    QTest::newRow("no database") << u"APP/none/math.mdb"_s << u"APP/progress.csv"_s << 1
                                 << u"The problem database"_s << false;
    QTest::newRow("unwritable file") << u"APP/math.mdb"_s << u"APP/none/out.csv"_s << 2
                                     << u"The progress report could not be written"_s << false;
    QTest::newRow("a folder in place of the file")
        << u"APP/math.mdb"_s << u"APP"_s << 2 << u"The progress report could not be written"_s
        << false;
}

void TestProgress::csvCommand()
{
    QFETCH(QString, database);
    QFETCH(QString, out);
    QFETCH(int, status);
    QFETCH(QString, outcome);
    QFETCH(bool, days);
    test::TempAppDir app;
    // Two facts, on two days, and the learner's name in every row.
    QVERIFY(
        rawExec(app.dbPath(), historySql(u"time 7 8 W 1 1; add 1 1 R 1 0"_s, QDate::currentDate()) +
                                  u"UPDATE Table1 SET Name = 'Alex'"_s));
    database.replace(u"APP"_s, app.path());
    out.replace(u"APP"_s, app.path());
    const QByteArray before = test::fileBytes(app.dbPath());
    QString message;
    QCOMPARE(runProgressCsvCommand(database, out, days, &message), status);
    if (status == 0) {
        const QList<QStringList> rows = parseCsv(QString::fromUtf8(test::fileBytes(out)));
        QCOMPARE(QString::number(rows.size()), outcome);
        QCOMPARE(rows.at(1).first(), u"Alex"_s);
        QCOMPARE(rows.first().contains(u"Facts known"_s), days);
    } else {
        QVERIFY2(message.startsWith(outcome), qPrintable(message));
        QVERIFY(!QFileInfo(out).isFile());
    }
    // Reading the report never writes the database.
    QCOMPARE(test::fileBytes(app.dbPath()), before);
}

// A made history: 7 x 8 missed a month ago and right ten times since; 6 x 7 missed on each of
// the last two days; 12 / 3 missed a week ago; 4 + 5 missed, then right; 9 - 4 missed today;
// 2 + 2 right three times.
const QString kMadeHistory =
    u"time 7 8 W 1 30; time 7 8 R 1 29; time 7 8 R 1 28; time 7 8 R 1 27; time 7 8 R 1 26;"
    " time 7 8 R 1 25; time 7 8 R 1 24; time 7 8 R 1 23; time 7 8 R 1 22; time 7 8 R 1 21;"
    " time 7 8 R 1 20; div 12 3 R 1 9; div 12 3 W 1 8; add 2 2 R 1 5; add 2 2 R 1 4;"
    " add 2 2 R 1 3; add 4 5 W 1 3; time 6 7 W 1 2; time 6 7 W 1 1; add 4 5 R 1 1;"
    " sub 9 4 W 1 0"_s;

// Each row: the history, a change before the report is read and one after, the facts listed
// in order and those "Practise these" then asks.
void TestProgress::practiseNow_data()
{
    QTest::addColumn<QString>("history");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("practised");

    // Due today first (missed before today), the latest miss first; then those not due, a
    // latest miss before a latest right. Relearned and known facts are not listed.
    const QStringList listed = {u"6 time 7"_s, u"12 div 3"_s, u"9 sub 4"_s, u"4 add 5"_s};
    QTest::newRow("recent misses, not the relearned")
        << kMadeHistory << QString() << QString() << listed << listed;
    const QString deleteTimes = u"DELETE FROM Table2 WHERE type = 'time'"_s;
    const QStringList withoutTimes = {u"12 div 3"_s, u"9 sub 4"_s, u"4 add 5"_s};
    QTest::newRow("a fact with no problem left is not listed")
        << kMadeHistory << deleteTimes << QString() << withoutTimes << withoutTimes;
    QTest::newRow("deleted while listed: asked no other")
        << kMadeHistory << QString() << deleteTimes << listed << withoutTimes;
    QTest::newRow("an edited problem gives way to another of the same fact")
        << kMadeHistory
        << u"INSERT INTO Table2 (type, num1, num2, answer, week) VALUES ('sub', '9', '4', '5',"
           " 'Facts Again'); UPDATE Table2 SET num2 = '3', answer = '6' WHERE week ="
           " 'Subtraction' AND num1 = '9' AND num2 = '4'"_s
        << QString() << listed << listed;
    QStringList twelve;
    QString missedTwelve;
    for (int b = 1; b <= 12; ++b) {
        missedTwelve += u"add 1 %1 W 1 %2;"_s.arg(b).arg(13 - b);
        if (b > 2)
            twelve.prepend(u"1 add %1"_s.arg(b));
    }
    QTest::newRow("ten at most, the latest missed first")
        << missedTwelve << QString() << QString() << twelve << twelve;
}

void TestProgress::practiseNow()
{
    QFETCH(QString, history);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, practised);
    RunFixture f;
    NIVRA_OPEN(f, QString(), historySql(history, kToday));
    QVERIFY(before.isEmpty() || f.db->exec(before));

    const ProgressReport report = readProgressReport(*f.db, kToday);
    QStringList reported;
    QList<qint64> problems;
    for (const FactStats &fact : report.practise) {
        reported << fact.num1Text + u' ' + fact.type + u' ' + fact.num2Text;
        problems << fact.problem;
    }
    QCOMPARE(reported, listed);
    QVERIFY(after.isEmpty() || f.db->exec(after));

    f.state->set(F::lblChapter, u"Addition"_s);
    QVERIFY(f.commands->practiseMostMissed(problems));
    QCOMPARE(f.state->get(F::lblChapter), u"Practice: Most Missed"_s);
    QCOMPARE(f.data2->query().form(), Query::Form::MostMissed);
    QStringList asked;
    const QStringList types = f.testSet(u"type"_s), num1 = f.testSet(u"num1"_s),
                      num2 = f.testSet(u"num2"_s), weeks = f.testSet(u"week"_s);
    for (qsizetype i = 0; i < types.size(); ++i)
        asked << num1.at(i) + u' ' + types.at(i) + u' ' + num2.at(i);
    asked.sort();
    practised.sort();
    QCOMPARE(asked, practised);
    if (before.contains(u"Facts Again"))
        QVERIFY(weeks.contains(u"Facts Again"_s));
    QVERIFY2(f.storeFailures.isEmpty(), qPrintable(f.storeFailures.join(u'|')));

    // The practice runs like any test and adds to the history.
    f.run->startTest();
    QCOMPARE(f.state->get(F::pod1).isEmpty(), false);
}

// A fact's place in the schedule from its history ("R"/"W" and days ago, oldest first): its
// box, the days from today until it is due, and whether it is due today.
void TestProgress::schedule_data()
{
    QTest::addColumn<QString>("history");
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("dueIn");

    QTest::newRow("right once today") << u"R 0"_s << 1 << 1;
    QTest::newRow("missed yesterday: due today") << u"W 1"_s << 1 << 0;
    QTest::newRow("right again too soon stays") << u"R 2; R 1; R 0"_s << 2 << 2;
    QTest::newRow("right after each wait climbs") << u"R 7; R 6; R 4; R 0"_s << 4 << 8;
    QTest::newRow("a miss starts over") << u"R 7; R 6; R 4; W 1"_s << 1 << 0;
    QTest::newRow("many right on one day") << u"R 3; R 3; R 3; R 3"_s << 1 << -2;
    QTest::newRow("the top box holds")
        << u"R 200; R 199; R 197; R 193; R 185; R 169; R 137; R 73; R 5"_s << 6 << 27;
}

void TestProgress::schedule()
{
    QFETCH(QString, history);
    QFETCH(int, box);
    QFETCH(int, dueIn);
    QString sql;
    for (const QString &a : history.split(u';'))
        sql += u"add 3 4 %1 1 %2;"_s.arg(a.simplified().section(u' ', 0, 0),
                                         a.simplified().section(u' ', 1, 1));
    HistoryFixture h;
    NIVRA_OPEN(h, historySql(sql, kToday));
    const ProgressReport report = readProgressReport(*h.db, kToday);
    const FactStats &fact = report.fact(0, 3, 4);
    QCOMPARE(fact.box, box);
    QCOMPARE(kToday.daysTo(fact.due), qint64(dueIn));
    QCOMPARE(fact.isDue(kToday), dueIn <= 0);
}

// The facts known per day and the figures a parent reads first.
void TestProgress::knownOverTime()
{
    HistoryFixture h;
    NIVRA_OPEN(h, historySql(u"add 1 1 R 1 30; add 1 1 R 1 29; add 1 1 R 1 28;"
                             " add 2 2 R 1 3; add 2 2 R 1 2; add 2 2 R 1 1;"
                             " add 3 3 R 1 10; add 3 3 R 1 9; add 3 3 W 1 0"_s,
                             kToday));
    const ProgressReport r = readProgressReport(*h.db, kToday);
    QCOMPARE(r.knownNow, 2);          // 1 + 1 and 2 + 2; 3 + 3 missed today
    QCOMPARE(r.knownFourWeeksAgo, 1); // 1 + 1
    QCOMPARE(r.daysThisMonth, 4);     // January 2, 3, 4 and 5
    QCOMPARE(r.allDays.size(), 42);
    QCOMPARE(r.allDays.last().day, kToday);
    auto knownOn = [&](int daysAgo) { return r.allDays.at(41 - daysAgo).known; };
    QCOMPARE(knownOn(31), 0);
    QCOMPARE(knownOn(30), 1);
    QCOMPARE(knownOn(10), 2);
    QCOMPARE(knownOn(1), 3);
    QCOMPARE(knownOn(0), 2);
}

void TestProgress::practiseWithNothingMissed()
{
    RunFixture f;
    NIVRA_OPEN(f, QString(), historySql(u"add 1 1 R 1 0; time 6 6 R 2 0"_s, kToday));
    f.state->set(F::lblChapter, u"Addition"_s);
    QVERIFY(readProgressReport(*f.db, kToday).practise.isEmpty());
    QVERIFY(!f.commands->practiseMostMissed({}));
    QCOMPARE(f.state->get(F::lblChapter), u"All Math Problems"_s);
    QCOMPARE(f.data2->rowCount(), f.count(u"1"_s));
    QVERIFY(f.trace->lastSpoken().contains(u"not missed a single math problem"));
}

QTEST_MAIN(TestProgress)
#include "tst_progress.moc"
