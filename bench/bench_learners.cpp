// The class report over 30 learners of one data folder with 10,000 first attempts each, as CSV
// and as PDF with every learner's grids.
#include "classreportcommand.h"
#include "learnerroster.h"
#include "testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

using namespace nivra;

namespace {

// Counts the learner of the folder's own math.mdb as well, so 29 more are created.
constexpr int kLearners = 30;
constexpr int kAttempts = 10000;

// 10,000 first attempts over the facts of the four grids, a day apart every hundred.
void fillHistory(const QString &dbPath, unsigned seed)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(dbPath).constData(), &db);
    // One transaction around all the inserts. Otherwise SQLite would commit each of the 10,000
    // rows separately, and the preparation would take far longer.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Attempts (problem, library, type, num1, num2, answer, right, "
                       "asked_at, seconds) VALUES (1, 'Library', ?1, ?2, ?3, '0', ?4, ?5, 3.5)",
                       -1, &insert, nullptr);
    static const char *const types[] = {"add", "sub", "time", "div"};
    // Unsigned arithmetic wraps round by definition, so a seed gives the same history on every
    // run, and seed 0 still starts at 1.
    unsigned x = seed * 2654435761u + 1;
    for (int i = 0; i < kAttempts; ++i) {
        x = x * 1664525u + 1013904223u;
        // Both numbers lie between 0 and 12 and are taken from different bits of x. The lowest
        // bits, the least random ones in a generator of this kind, are left unused.
        const int a = int(x >> 8) % 13, b = int(x >> 16) % 13;
        // SQLITE_STATIC lets SQLite use the text without copying it, which is allowed because the
        // literals live as long as the program.
        sqlite3_bind_text(insert, 1, types[i % 4], -1, SQLITE_STATIC);
        sqlite3_bind_int(insert, 2, a);
        sqlite3_bind_int(insert, 3, b);
        // The top four bits are taken modulo 4, and only 0 counts as wrong, so about three answers
        // in four are right.
        sqlite3_bind_int(insert, 4, (x >> 28) % 4 != 0);
        // Whole days first, then i seconds: i = 250 gives 2 * 86400 + 250 = 173050 after the
        // start. The largest sum, for i = 9999, still fits a 32-bit int.
        sqlite3_bind_int64(insert, 5, 1760000000 + i / 100 * 86400 + i);
        sqlite3_step(insert);
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(insert);
    }
    // Finalized before closing, as sqlite3_close() refuses while a statement is still open.
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Built on the first call and used by both reports; the static folder is removed when the program
// ends.
const QString &classFolder()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        const QString first = dir.filePath(QStringLiteral("math.mdb"));
        QFile::copy(test::shippedDatabase(), first);
        // QFile::copy() takes over the permissions of the source, so a read-only original would
        // give a copy that cannot be filled.
        QFile::setPermissions(first, QFile::ReadOwner | QFile::WriteOwner);
        fillHistory(first, 0);
        LearnerRoster roster(dir.path(), first);
        QString error;
        for (int i = 1; i < kLearners; ++i) {
            const auto learner = roster.findOrCreate(QStringLiteral("Pupil %1").arg(i), &error);
            if (!learner)
                qFatal("%s", qPrintable(error));
            fillHistory(learner->dbPath, unsigned(i));
        }
        made = true;
    }
    static const QString path = dir.path();
    return path;
}

void BM_ClassReport(benchmark::State &state, const char *file)
{
    // Fetched before the loop, so creating the learners is not timed. The two reports differ only
    // in the file name passed in, whose ending decides between CSV and PDF.
    const QString folder = classFolder();
    QTemporaryDir out;
    const QString target = out.filePath(QString::fromLatin1(file));
    for (auto _ : state) {
        QString message;
        if (runClassReportCommand(folder, {}, target, &message) != 0)
            state.SkipWithError(qPrintable(message));
    }
    state.counters["learners"] = kLearners;
    state.counters["file_kB"] = double(QFileInfo(target).size()) / 1000;
}

} // namespace

BENCHMARK_CAPTURE(BM_ClassReport, csv_30_learners, "class.csv")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_ClassReport, pdf_30_learners, "class.pdf")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
