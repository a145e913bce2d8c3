// Process start to the main window painted with the greeting requested; peak memory; CPU and
// wake-ups while idle after the greeting and while a character performs non-stop. The program
// runs with a copy of the shipped application folder and a returning learner, on the offscreen
// platform and, where Xvfb is installed, on a real X display (offscreen understates the cost
// of showing windows).
#include "learnerroster.h"
#include "testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <vector>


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

// An X display of our own for as long as it lives ("" when Xvfb is missing).
struct XDisplay
{
    QProcess server;
    QString name;
    XDisplay()
    {
        server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                              QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                              QStringLiteral("tcp")});
        if (server.waitForStarted(3000) && server.waitForReadyRead(5000))
            name = u':' + QString::fromLatin1(server.readLine().trimmed());
    }
    ~XDisplay()
    {
        server.terminate();
        server.waitForFinished(3000);
    }
};

struct Running
{
    QProcess process;
    QString trace;
    QString display; // "" for the offscreen platform
    QString appDir;  // "" for the copy of the shipped application folder
    // The program started: nivra-math (another build of it, to compare, in $NIVRA_BENCH_EXE),
    // or the window with one label it is measured against.
    QString exe = qEnvironmentVariable("NIVRA_BENCH_EXE", QString::fromUtf8(NIVRA_EXE));

    bool start(const QString &agent = QStringLiteral("genie"), const QStringList &extra = {})
    {
        const QString dir = appDir.isEmpty() ? appCopy(agent) : appDir;
        trace = dir + QStringLiteral("/bench.trace");
        QFile::remove(trace);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (display.isEmpty()) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        } else {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            env.insert(QStringLiteral("DISPLAY"), display);
        }
        env.insert(QStringLiteral("NIVRA_REPORT_READY"), QStringLiteral("1"));
        process.setProcessEnvironment(env);
        process.start(exe,
                      QStringList{QStringLiteral("--app-dir"), dir, QStringLiteral("--trace"), trace} + extra);
        if (!process.waitForStarted(5000))
            return false;
        if (!extra.isEmpty())
            return true;
        QByteArray said;
        while (process.state() == QProcess::Running) {
            if (process.waitForReadyRead(5000))
                said += process.readAll();
            const qsizetype ready = said.indexOf("ready");
            if (ready >= 0) {
                const qsizetype cpu = said.indexOf("cpu_us=", ready);
                readyCpuNs = cpu < 0 ? -1 : said.mid(cpu + 7).split('\n').value(0).toLongLong() * 1000;
                return true;
            }
        }
        return false;
    }
    // The CPU time of every thread to the first paint, as the program said it with its ready
    // line (-1: it did not say).
    qint64 readyCpuNs = -1;
    // Whether genie has been asked to greet: by the first paint or, at the latest, a few
    // frames after it.
    bool greeted(const QString &agent = QStringLiteral("genie")) const
    {
        if (agent != QLatin1String("genie") || exe == QString::fromUtf8(NIVRA_LABEL_EXE))
            return true;
        QElapsedTimer waited;
        waited.start();
        while (!readTrace().contains("\"Speak\"")) {
            if (waited.elapsed() > 5000)
                return false;
            QThread::msleep(2);
        }
        return true;
    }
    // CPU time of every thread alive now, in ns.
    qint64 cpuNs() const
    {
        qint64 ns = 0;
        for (const qint64 thread : runNs())
            ns += thread;
        return ns;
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
    // CPU time of the threads alive now, to the nanosecond (the scheduler's own count), by
    // thread id: 10 ms clock ticks are too coarse for an idle program.
    QHash<QString, qint64> runNs() const
    {
        QHash<QString, qint64> out;
        QDirIterator tasks(QStringLiteral("/proc/%1/task").arg(process.processId()), QDir::Dirs | QDir::NoDotAndDotDot);
        while (tasks.hasNext()) {
            const QString task = tasks.next();
            QFile f(task + QStringLiteral("/schedstat"));
            if (f.open(QIODevice::ReadOnly))
                out.insert(task, f.readAll().split(' ').value(0).toLongLong());
        }
        return out;
    }
    // Context switches of every thread alive now, by thread id: each one is a wake-up.
    QHash<QString, qint64> switches() const
    {
        QHash<QString, qint64> out;
        QDirIterator tasks(QStringLiteral("/proc/%1/task").arg(process.processId()), QDir::Dirs | QDir::NoDotAndDotDot);
        while (tasks.hasNext()) {
            const QString task = tasks.next();
            QFile f(task + QStringLiteral("/status"));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            qint64 n = 0;
            for (const QByteArray &line : f.readAll().split('\n')) {
                if (line.contains("ctxt_switches:"))
                    n += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
            }
            out.insert(task, n);
        }
        return out;
    }
    // CPU share of a core and wake-ups a second over the next seconds.
    void measure(benchmark::State &state, int seconds) const
    {
        const QHash<QString, qint64> s0 = switches(), r0 = runNs();
        QThread::sleep(seconds);
        const QHash<QString, qint64> s1 = switches(), r1 = runNs();
        // A thread started meanwhile counts whole.
        qint64 woke = 0, ns = 0;
        for (auto it = s1.begin(); it != s1.end(); ++it)
            woke += it.value() - s0.value(it.key(), 0);
        for (auto it = r1.begin(); it != r1.end(); ++it)
            ns += it.value() - r0.value(it.key(), 0);
        const double used = ns / 1e9;
        state.SetIterationTime(seconds);
        state.counters["cpu_percent_of_core"] = used / seconds * 100;
        state.counters["wakeups_per_s"] = double(woke) / seconds;
        state.counters["peak_MiB"] = statusKb("VmHWM:") / 1024.0;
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
        if (!app.start() || !app.greeted()) {
            state.SkipWithError("the program did not start and greet");
            return;
        }
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        peakKb = qMax(peakKb, app.statusKb("VmHWM:"));
    }
    state.counters["peak_MiB"] = peakKb / 1024.0;
}

// The returning learner's application folder copied into dir, without its trace.
void copyAppFolder(const QString &agent, const QString &dir)
{
    QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-r"), appCopy(agent) + QStringLiteral("/."), dir});
    QFile::remove(QDir(dir).filePath(QStringLiteral("bench.trace")));
}

// A second copy of the application folder for a returning learner whose database holds 100,000
// problems in 50 libraries of 2,000, one in a hundred missed; made once from the shipped one.
QString bigLibraryAppCopy()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        copyAppFolder(QStringLiteral("genie"), dir.path());
        QProcess::execute(
            QStringLiteral("sqlite3"),
            {dir.filePath(QStringLiteral("math.mdb")),
             QStringLiteral(
                 "DELETE FROM Table2; DELETE FROM Table3;"
                 "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 49)"
                 " INSERT INTO Table3 (Chapter) SELECT 'Library ' || i FROM n;"
                 "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99999)"
                 " INSERT INTO Table2 (type, num1, num2, answer, correct, snoop, elephant, week,"
                 " problems, Cap)"
                 " SELECT 'time', i % 13, i % 11, (i % 13) * (i % 11), '',"
                 "  CASE WHEN i % 100 = 7 THEN 'No' ELSE 'Yes' END, 'Yes', 'Library ' || (i / 2000),"
                 "  (i % 13) || ' x ' || (i % 11) || ' = ' || ((i % 13) * (i % 11)), 0 FROM n;"
                 "VACUUM;")});
        made = true;
    }
    return dir.path();
}

// A copy of the application folder with two learners: Sam's database where it always was, and
// Anna's made beside it.
QString twoLearnersAppCopy()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        copyAppFolder(QStringLiteral("merlin"), dir.path());
        QString error;
        nivra::LearnerRoster(dir.path(), dir.filePath(QStringLiteral("math.mdb")))
            .findOrCreate(QStringLiteral("Anna"), &error);
        made = true;
    }
    return dir.path();
}

// Process start to the main window's first paint on a real X display, with genie greeting,
// on the shipped database or on one of 100,000 problems (with two learners: to the learner
// picker's first paint), side by side with the same for a window with one label started the
// same way on the same display: each iteration starts the label window and then the program,
// and first_paint_ratio is the median of their ratios. The peak memory of the whole process
// once the greeting has been asked for and the program has had a second to settle, and the CPU
// time of all its threads until the paint (steadier than the wall clock on a busy machine),
// beside the label window's.
void StartupToFirstPaint(benchmark::State &state, QString (*folder)())
{
    XDisplay x;
    if (x.name.isEmpty()) {
        state.SkipWithError("Xvfb is not installed");
        return;
    }
    const QString dir = folder ? folder() : QString();
    // With two learners the first window is the picker, and nobody speaks yet.
    const QString agent =
        folder == twoLearnersAppCopy ? QStringLiteral("picker") : QStringLiteral("genie");
    std::vector<double> peaksMiB, cpuMs, paintMs, labelPaintMs, labelCpuMs, ratios;
    // The first paint in ms and the CPU time to it, of the program or of the label window.
    const auto firstPaint = [&](Running &app) -> std::pair<double, double> {
        QElapsedTimer timer;
        timer.start();
        app.display = x.name;
        app.appDir = dir;
        if (!app.start(agent))
            return {-1, 0};
        const double ms = timer.nsecsElapsed() / 1e6;
        // Said by the program itself, ended threads included; else (another build) the threads
        // alive now.
        return {ms, (app.readyCpuNs >= 0 ? app.readyCpuNs : app.cpuNs()) / 1e6};
    };
    for (auto _ : state) {
        Running label;
        label.exe = QString::fromUtf8(NIVRA_LABEL_EXE);
        const auto [labelMs, labelCpu] = firstPaint(label);
        label.process.kill();
        label.process.waitForFinished(3000);
        Running app;
        const auto [ms, cpu] = firstPaint(app);
        if (labelMs <= 0 || ms <= 0 || !app.greeted(agent)) {
            state.SkipWithError("the program did not start and greet");
            return;
        }
        state.SetIterationTime(ms / 1e3);
        paintMs.push_back(ms);
        cpuMs.push_back(cpu);
        labelPaintMs.push_back(labelMs);
        labelCpuMs.push_back(labelCpu);
        ratios.push_back(ms / labelMs);
        QThread::msleep(1000);
        peaksMiB.push_back(app.statusKb("VmHWM:") / 1024.0);
    }
    const auto median = [](std::vector<double> values) {
        if (values.empty())
            return 0.0;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    state.counters["peak_MiB"] = median(peaksMiB);
    state.counters["cpu_ms"] = median(cpuMs);
    state.counters["first_paint_ms"] = median(paintMs);
    state.counters["label_first_paint_ms"] = median(labelPaintMs);
    state.counters["label_cpu_ms"] = median(labelCpuMs);
    state.counters["first_paint_ratio"] = median(ratios);
}

// Waits for the greeting to be spoken, then measures 20 s of idling: the whole program with
// genie breathing and blinking, or the main window alone (a profile naming no character).
void IdleAfterGreeting(benchmark::State &state, const char *agent, bool onScreen)
{
    for (auto _ : state) {
        std::unique_ptr<XDisplay> x;
        Running app;
        if (onScreen) {
            x = std::make_unique<XDisplay>();
            if (x->name.isEmpty()) {
                state.SkipWithError("Xvfb is not installed");
                return;
            }
            app.display = x->name;
        }
        if (!app.start(QString::fromLatin1(agent)) || !app.greeted(QString::fromLatin1(agent))) {
            state.SkipWithError("the program did not start and greet");
            return;
        }
        QThread::sleep(25);
        app.measure(state, 20);
    }
}

// The character demo on a real X display: a character gesturing, speaking and gliding
// without a pause, measured for 20 s after its first seconds.
void DemoOnScreen(benchmark::State &state)
{
    for (auto _ : state) {
        XDisplay x;
        if (x.name.isEmpty()) {
            state.SkipWithError("Xvfb is not installed");
            return;
        }
        Running app;
        app.display = x.name;
        if (!app.start(QStringLiteral("genie"), {QStringLiteral("--character-demo"), QStringLiteral("genie")})) {
            state.SkipWithError("the demo did not start");
            return;
        }
        QThread::sleep(3);
        app.measure(state, 20);
    }
}

} // namespace

BENCHMARK(StartupToGreeting)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)
    ->Repetitions(3);
BENCHMARK_CAPTURE(StartupToFirstPaint, shipped_on_xvfb, nullptr)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
BENCHMARK_CAPTURE(StartupToFirstPaint, problems_100000_on_xvfb, bigLibraryAppCopy)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
BENCHMARK_CAPTURE(StartupToFirstPaint, two_learners_picker_on_xvfb, twoLearnersAppCopy)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3);
BENCHMARK_CAPTURE(IdleAfterGreeting, with_genie_offscreen, "genie", false)
    ->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(1);
BENCHMARK_CAPTURE(IdleAfterGreeting, with_genie_on_xvfb, "genie", true)
    ->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(1);
BENCHMARK_CAPTURE(IdleAfterGreeting, window_alone_on_xvfb, "nobody", true)
    ->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(1);
BENCHMARK(DemoOnScreen)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(1);

namespace {

// An installed copy, as `cmake --install` makes it, in a temporary prefix for the whole run,
// with a returning learner's database in the per-user data folder where the first start put it.
struct InstalledCopy
{
    QTemporaryDir prefix;
    QTemporaryDir dataHome;
    bool ok = false;
    InstalledCopy()
    {
        const QString build = QFileInfo(QString::fromUtf8(NIVRA_EXE))
                                  .absoluteDir()
                                  .absoluteFilePath(QStringLiteral(".."));
        QProcess install;
        install.start(QStringLiteral("cmake"), {QStringLiteral("--install"), build,
                                                QStringLiteral("--prefix"), prefix.path()});
        if (!install.waitForFinished(120000) || install.exitCode() != 0)
            return;
        const QString db = dataHome.filePath(QStringLiteral("nivra-math/math.mdb"));
        QDir().mkpath(QFileInfo(db).path());
        ok = QFile::copy(prefix.filePath(QStringLiteral("share/nivra-math/math.mdb")), db) &&
             QFile::setPermissions(db, QFile::ReadOwner | QFile::WriteOwner) &&
             QProcess::execute(
                 QStringLiteral("sqlite3"),
                 {db, QStringLiteral("UPDATE Table1 SET Name = 'Sam', Agent = 'genie'")}) == 0;
    }
};

// StartupToGreeting for the installed copy: its files from share/nivra-math, the database from
// the per-user data folder, started the same way and timed to the same greeting.
void StartupToGreetingInstalled(benchmark::State &state)
{
    static InstalledCopy copy;
    if (!copy.ok) {
        state.SkipWithError("cmake --install into a temporary prefix failed");
        return;
    }
    qint64 peakKb = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        Running app;
        app.trace = copy.dataHome.filePath(QStringLiteral("bench.trace"));
        QFile::remove(app.trace);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("NIVRA_REPORT_READY"), QStringLiteral("1"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), copy.dataHome.path());
        app.process.setProcessEnvironment(env);
        app.process.start(copy.prefix.filePath(QStringLiteral("bin/nivra-math")),
                          {QStringLiteral("--trace"), app.trace});
        bool ready = false;
        while (!ready && app.process.waitForReadyRead(5000))
            ready = app.process.readAll().contains("ready");
        if (!ready || !app.greeted()) {
            state.SkipWithError("the installed program did not start and greet");
            return;
        }
        state.SetIterationTime(timer.nsecsElapsed() / 1e9);
        peakKb = qMax(peakKb, app.statusKb("VmHWM:"));
    }
    state.counters["peak_MiB"] = peakKb / 1024.0;
}

} // namespace

BENCHMARK(StartupToGreetingInstalled)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3);
