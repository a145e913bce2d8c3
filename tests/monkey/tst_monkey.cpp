// Random input across every window of the real program (nivra-monkey), run after run on a
// fresh copy of the application folder, each run with the next seed, until the time is used:
// no crash, abort or sanitizer report, no stuck window, no window off the screen, the process
// ends within 20 s of Exit or of the main window closing (45 s under the sanitizers), the file
// passes its integrity check, and no outcome and no history row belongs to a problem the
// learner was never shown.
//
//   NIVRA_MONKEY_SECONDS  the time for all runs (default 45)
//   NIVRA_MONKEY_SEED     the seed of the first run (default 1); a failure names its run's seed,
//                         and NIVRA_MONKEY_SEED=<it> NIVRA_MONKEY_SECONDS=1 runs it alone
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <sqlite3.h>

using namespace nivra;
using namespace Qt::StringLiterals;

namespace {

// The program ends 15 s after Exit. Built with the sanitizers, its window thread may stall for
// many seconds beside a whole parallel suite (the program's own watchdog allows 25 s there
// before it calls the window stuck), and each stall puts the end off: the end is then late only
// once the watchdog would have spoken.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kEndMs = 45000;
#else
constexpr qint64 kEndMs = 20000;
#endif

struct Outcome
{
    QString correct, snoop, elephant;
};

// The file as a run left it, read only.
class File
{
public:
    explicit File(const QString &path, bool readOnly = true)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db,
                        readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, nullptr);
    }
    ~File() { sqlite3_close(m_db); }

    QStringList column(const char *sql) const
    {
        QStringList values;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            return {u"error: "_s + QString::fromUtf8(sqlite3_errmsg(m_db))};
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            values << text(stmt, 0);
        if (rc != SQLITE_DONE)
            values << u"error: "_s + QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(stmt);
        return values;
    }

    bool hasTable(const char *name) const
    {
        return column(
                   qPrintable(
                       u"SELECT name FROM sqlite_master WHERE type = 'table' AND name = '%1'"_s.arg(
                           QLatin1StringView(name))))
                   .size() == 1;
    }

    QHash<qint64, Outcome> outcomes() const
    {
        QHash<qint64, Outcome> rows;
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, "SELECT id, correct, snoop, elephant FROM Table2", -1, &stmt,
                               nullptr) != SQLITE_OK)
            return rows;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            rows.insert(sqlite3_column_int64(stmt, 0),
                        {text(stmt, 1), text(stmt, 2), text(stmt, 3)});
        sqlite3_finalize(stmt);
        return rows;
    }

    bool exec(const QString &sql)
    {
        return sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }

private:
    static QString text(sqlite3_stmt *stmt, int c)
    {
        return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)));
    }

    sqlite3 *m_db = nullptr;
};

bool copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString target = to + u'/' + QDir(from).relativeFilePath(path);
        if (info.isDir()) {
            QDir().mkpath(target);
        } else if (!info.isExecutable() && !info.fileName().startsWith(u"math.mdb")) {
            if (!QFile::copy(path, target) ||
                !QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner))
                return false;
        }
    }
    return true;
}

// What a run printed and how it ended.
struct Run
{
    QStringList faults;
    QStringList notes; // seen, but as much the window manager's doing as the program's
    int steps = 0;
    int shown = 0;
    bool exited = false;
};

QString tail(const QByteArray &bytes, int lines)
{
    QStringList all = QString::fromLocal8Bit(bytes).split(u'\n');
    return all.mid(qMax(0, all.size() - lines)).join(u'\n');
}

Run runOnce(quint32 seed, qint64 seconds)
{
    Run run;
    QTemporaryDir root;
    const QString appDir = root.filePath(u"app"_s);
    // The file dialogs open in the working folder: deep inside the run's folder.
    const QString home = root.filePath(u"home"_s);
    const QString work = home + u"/a/b/c"_s;
    if (!copyTree(test::shippedAppDir(), appDir) || !QDir().mkpath(work)) {
        run.faults << u"seed %1: could not prepare the application folder"_s.arg(seed);
        return run;
    }
    if (!QFile::copy(test::shippedDatabase(), appDir + u"/math.mdb"_s) ||
        !QFile::setPermissions(appDir + u"/math.mdb"_s, QFile::ReadOwner | QFile::WriteOwner)) {
        run.faults << u"seed %1: could not copy the database"_s.arg(seed);
        return run;
    }
    const QString dbPath = appDir + u"/math.mdb"_s;
    // Two runs in three have a learner already; the third asks for the name first.
    if (seed % 3 != 0) {
        File file(dbPath, false);
        file.exec(u"UPDATE Table1 SET Name = 'Robin'"_s);
    }
    QHash<qint64, Outcome> before;
    qint64 lastAttempt = 0;
    {
        const File file(dbPath);
        before = file.outcomes();
        if (file.hasTable("Attempts"))
            lastAttempt =
                file.column("SELECT coalesce(max(id), 0) FROM Attempts").value(0).toLongLong();
    }

    QProcess monkey;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_s, home);
    env.insert(u"XDG_CONFIG_HOME"_s, home + u"/.config"_s);
    env.insert(u"XDG_DATA_HOME"_s, home + u"/.local/share"_s);
    env.insert(u"XDG_CACHE_HOME"_s, home + u"/.cache"_s);
    env.insert(u"XDG_RUNTIME_DIR"_s, root.path());
    env.insert(u"TMPDIR"_s, root.path());
    monkey.setProcessEnvironment(env);
    monkey.setWorkingDirectory(work);
    monkey.start(QStringLiteral(NIVRA_MONKEY),
                 {u"--app-dir"_s, appDir, u"--seed"_s, QString::number(seed), u"--seconds"_s,
                  QString::number(seconds)});
    if (!monkey.waitForStarted()) {
        run.faults << u"seed %1: nivra-monkey did not start"_s.arg(seed);
        return run;
    }

    QSet<qint64> shown;
    QStringList lastSteps;
    QByteArray pending;
    QElapsedTimer clock;
    clock.start();
    qint64 endingAt = -1;
    QString ending;
    const qint64 limit = (seconds + 60) * 1000;
    bool late = false;
    bool hung = false;
    QByteArray everything;
    auto readLines = [&] {
        const QByteArray out = monkey.readAllStandardOutput();
        everything += out;
        pending += out;
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromLocal8Bit(pending.left(nl));
            pending.remove(0, nl + 1);
            if (line.startsWith(u"shown "))
                shown.insert(line.mid(6).toLongLong());
            else if (line.startsWith(u"ending ") && endingAt < 0) {
                endingAt = clock.elapsed();
                ending = line.mid(7);
            } else if (line.startsWith(u"fault ")) {
                run.faults << u"seed %1: %2"_s.arg(seed).arg(line.mid(6));
            } else if (line.startsWith(u"note ")) {
                run.notes << u"seed %1: %2"_s.arg(seed).arg(line.mid(5));
            } else if (line.startsWith(u"step ")) {
                ++run.steps;
                lastSteps << line;
                if (lastSteps.size() > 12)
                    lastSteps.removeFirst();
            }
        }
    };
    while (monkey.state() != QProcess::NotRunning) {
        monkey.waitForFinished(100);
        readLines();
        if (endingAt >= 0 && clock.elapsed() - endingAt > kEndMs) {
            late = true;
            break;
        }
        if (clock.elapsed() > limit) {
            hung = true;
            break;
        }
    }
    if (monkey.state() != QProcess::NotRunning) {
        monkey.kill();
        monkey.waitForFinished(5000);
    }
    readLines();
    run.shown = int(shown.size());
    const QByteArray errors = monkey.readAllStandardError();
    const QString context = u"\n  last steps:\n    "_s + lastSteps.join(u"\n    "_s) +
                            u"\n  stderr:\n"_s + tail(errors, 80);
    if (late)
        run.faults << u"seed %1: still running %2 s after %3"_s.arg(seed)
                              .arg(kEndMs / 1000)
                              .arg(ending) + context;
    else if (hung)
        run.faults << u"seed %1: still running %2 s after the start, nothing ended it"_s.arg(seed)
                              .arg(limit / 1000) +
                          context;
    else if (monkey.exitStatus() != QProcess::NormalExit || monkey.exitCode() != 0)
        run.faults << u"seed %1: the program ended with %2 %3"_s.arg(seed)
                              .arg(monkey.exitStatus() == QProcess::CrashExit ? u"a crash"_s
                                                                              : u"status"_s)
                              .arg(monkey.exitCode()) +
                          context;
    run.exited = !late && !hung;
    static const QRegularExpression report(
        u"AddressSanitizer|LeakSanitizer|runtime error:|double free|corrupted|Segmentation"_s);
    if (!late && !hung && report.match(QString::fromLocal8Bit(errors)).hasMatch())
        run.faults << u"seed %1: a sanitizer or allocator report"_s.arg(seed) + context;

    const File file(dbPath);
    const QString integrity = file.column("PRAGMA integrity_check").join(u'\n');
    if (integrity != u"ok")
        run.faults << u"seed %1: integrity_check: %2"_s.arg(seed).arg(integrity);
    const QHash<qint64, Outcome> after = file.outcomes();
    QStringList strangers;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (shown.contains(it.key()))
            continue;
        const Outcome was = before.value(it.key());
        const Outcome &now = it.value();
        // Exit marks the rows of the set "Unanswered", shown or not.
        const bool changed = now.correct != was.correct || now.snoop != was.snoop ||
                             (now.elephant != was.elephant && now.elephant != u"Unanswered");
        if (changed)
            strangers << u"%1 (%2/%3/%4 was %5/%6/%7)"_s.arg(it.key()).arg(
                now.correct, now.snoop, now.elephant, was.correct, was.snoop, was.elephant);
    }
    if (!strangers.isEmpty())
        run.faults << u"seed %1: outcomes stored for problems never shown: %2"_s.arg(seed).arg(
            strangers.join(u", "_s));
    if (file.hasTable("Attempts")) {
        QStringList unseen;
        const QStringList problems = file.column(qPrintable(
            u"SELECT problem FROM Attempts WHERE id > %1 ORDER BY id"_s.arg(lastAttempt)));
        for (const QString &p : problems)
            if (!shown.contains(p.toLongLong()))
                unseen << p;
        if (!unseen.isEmpty())
            run.faults << u"seed %1: history rows for problems never shown: %2"_s.arg(seed).arg(
                unseen.join(u", "_s));
    }
    if (!run.faults.isEmpty()) {
        // The whole run, for replaying it step by step.
        QFile log(QDir::temp().filePath(u"nivra-monkey-%1.log"_s.arg(seed)));
        if (log.open(QIODevice::WriteOnly)) {
            log.write(everything + "\n--- stderr\n" + errors);
            run.faults << u"seed %1: the whole run is in %2"_s.arg(seed).arg(log.fileName());
        }
    }
    return run;
}

qint64 budgetSeconds()
{
    return qEnvironmentVariableIsSet("NIVRA_MONKEY_SECONDS")
               ? qEnvironmentVariableIntValue("NIVRA_MONKEY_SECONDS")
               : 45;
}

} // namespace

class TestMonkey : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void randomInputAcrossWindows();
};

void TestMonkey::randomInputAcrossWindows()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QSKIP("needs an X server with a window manager (tests/support/with-window-manager.sh)");
    if (QProcess::execute(u"xdotool"_s, {u"version"_s}) != 0)
        QSKIP("needs xdotool (tools/install-deps.sh installs it)");
    const qint64 budget = budgetSeconds();
    quint32 seed = qEnvironmentVariableIsSet("NIVRA_MONKEY_SEED")
                       ? quint32(qEnvironmentVariable("NIVRA_MONKEY_SEED").toUInt())
                       : 1;
    QElapsedTimer clock;
    clock.start();
    QStringList faults;
    int runs = 0, steps = 0, shown = 0;
    do {
        const qint64 left = qMax<qint64>(1, budget - clock.elapsed() / 1000);
        const Run run = runOnce(seed, left);
        qInfo("seed %u: %d steps, %d problems shown, %s", seed, run.steps, run.shown,
              run.faults.isEmpty() ? "sound" : "FAULTS");
        for (const QString &line : run.notes + run.faults)
            qInfo("%s", qPrintable(line));
        faults << run.faults;
        ++runs;
        steps += run.steps;
        shown += run.shown;
        ++seed;
    } while (clock.elapsed() / 1000 < budget);
    qInfo("%d runs, %d steps, %d problems shown in %lld s", runs, steps, shown,
          clock.elapsed() / 1000);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u"\n"_s)));
}

int main(int argc, char **argv)
{
    // The runs take the time asked for: Qt Test's limit for one test function must not end them.
    qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number((budgetSeconds() + 300) * 1000));
    QCoreApplication app(argc, argv);
    TestMonkey test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_monkey.moc"
