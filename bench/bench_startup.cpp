// Process start to the main window painted with the greeting requested; peak memory; CPU
// while idle after the greeting. The program runs on the offscreen platform with a copy of
// the shipped application folder and a returning learner.
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>

#include <unistd.h>


namespace {

// A copy of the application folder for a returning learner with the given character.
QString appCopy(const QString &agent)
{
    static QTemporaryDir dir;
    static bool copied = false;
    if (!copied) {
        const QDir from(nivra::test::shippedAppDir());
        QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), from.path() + QStringLiteral("/."),
                                                 dir.path()});
        QFile::remove(dir.filePath(QStringLiteral("math.mdb")));
        QFile::copy(nivra::test::shippedDatabase(), dir.filePath(QStringLiteral("math.mdb")));
        copied = true;
    }
    QProcess::execute(QStringLiteral("sqlite3"),
                      {dir.filePath(QStringLiteral("math.mdb")),
                       QStringLiteral("UPDATE Table1 SET Name = 'Sam', Agent = '%1'").arg(agent)});
    return dir.path();
}

struct Running
{
    QProcess process;
    QString trace;

    bool start(const QString &agent = QStringLiteral("genie"))
    {
        const QString dir = appCopy(agent);
        trace = dir + QStringLiteral("/bench.trace");
        QFile::remove(trace);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("NIVRA_REPORT_READY"), QStringLiteral("1"));
        process.setProcessEnvironment(env);
        process.start(QString::fromUtf8(NIVRA_EXE),
                      {QStringLiteral("--app-dir"), dir, QStringLiteral("--trace"), trace});
        if (!process.waitForStarted(5000))
            return false;
        while (process.state() == QProcess::Running) {
            if (process.waitForReadyRead(5000) && process.readAll().contains("ready"))
                return agent != QLatin1String("genie") || readTrace().contains("\"Speak\"");
        }
        return false;
    }
    QByteArray readTrace() const
    {
        QFile f(trace);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A field of /proc/<pid>/status in kB.
    qint64 statusKb(const char *field) const
    {
        QFile f(QStringLiteral("/proc/%1/status").arg(process.processId()));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (line.startsWith(field))
                return line.mid(qstrlen(field) + 1).trimmed().split(' ').value(0).toLongLong();
        }
        return -1;
    }
    // User and system CPU time so far of the whole program, threads that ended included, in
    // seconds (clock ticks of 10 ms).
    double cpuSeconds() const
    {
        QFile f(QStringLiteral("/proc/%1/stat").arg(process.processId()));
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray stat = f.readAll();
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        return (fields.value(11).toDouble() + fields.value(12).toDouble()) / sysconf(_SC_CLK_TCK);
    }
    ~Running()
    {
        process.kill();
        process.waitForFinished(3000);
    }
};

void StartupToGreeting(benchmark::State &state)
{
    qint64 peakKb = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        Running app;
        if (!app.start()) {
            state.SkipWithError("the program did not start and greet");
            return;
        }
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        peakKb = qMax(peakKb, app.statusKb("VmHWM:"));
    }
    state.counters["peak_MiB"] = peakKb / 1024.0;
}

// Waits for the greeting to be spoken, then measures 20 s of idling: the whole program with
// genie breathing and blinking, or the main window alone (a profile naming no character).
void IdleAfterGreeting(benchmark::State &state, const char *agent)
{
    for (auto _ : state) {
        Running app;
        if (!app.start(QString::fromLatin1(agent))) {
            state.SkipWithError("the program did not start and greet");
            return;
        }
        QThread::sleep(25);
        const double before = app.cpuSeconds();
        QThread::sleep(20);
        const double used = app.cpuSeconds() - before;
        state.SetIterationTime(20);
        state.counters["cpu_percent_of_core"] = used / 20 * 100;
        state.counters["peak_MiB"] = app.statusKb("VmHWM:") / 1024.0;
    }
}

} // namespace

BENCHMARK(StartupToGreeting)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)
    ->Repetitions(3);
BENCHMARK_CAPTURE(IdleAfterGreeting, with_genie, "genie")
    ->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(1);
BENCHMARK_CAPTURE(IdleAfterGreeting, window_alone, "nobody")
    ->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(1);
