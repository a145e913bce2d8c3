/*
 * Gathers the learners of several folders, boils each one's database down to a row of totals and
 * writes the rows as CSV. A row holds either its figures or the reason they could not be read, and
 * the CSV writer looks at that reason to decide which cells stay blank. The databases are read by
 * a few threads that take learners from a shared counter, and each result goes to the row of its
 * learner.
 */
#include "classreport.h"

#include "database.h"
#include "random.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include <atomic>
#include <thread>
#include <vector>

namespace nivra {

namespace {

// The last moment an answer was recorded, unix seconds; 0 when none (or no history).
qint64 lastAnswered(Database &db)
{
    Statement last(db, QStringLiteral("SELECT MAX(asked_at) FROM Attempts"));
    if (!last.ok() || !last.step())
        return 0;
    // MAX over an empty table still gives one row, holding NULL, which SQLite hands over as 0.
    return sqlite3_column_int64(last.get(), 0);
}

// Runs on several threads at once, so the random source, the error text and the connection are all
// its own. On failure the counts stay 0 and the problem is set.
ClassReportRow readRow(const Learner &learner, QDate today)
{
    ClassReportRow row;
    row.learner = learner;
    Random random;
    QString error;
    auto db = Database::open(learner.dbPath, random, &error, Database::Writing::Never);
    if (!db) {
        row.problem = error;
        return row;
    }
    row.report = readProgressReport(*db, today);
    if (!row.report.error.isEmpty()) {
        row.problem = QStringLiteral("the history could not be read: ") + row.report.error;
        return row;
    }
    row.answered = row.report.attempts;
    // Both lists count towards the totals. A fact whose mastery is none of the three named here
    // adds to right alone.
    for (const QList<FactStats> *facts : {&row.report.facts, &row.report.otherFacts}) {
        for (const FactStats &fact : *facts) {
            row.right += fact.right;
            if (fact.mastery == Mastery::Known)
                ++row.known;
            else if (fact.mastery == Mastery::Missed || fact.mastery == Mastery::Mixed)
                ++row.toPractise;
        }
    }
    if (const qint64 last = lastAnswered(*db); last > 0)
        row.lastDay = QDateTime::fromSecsSinceEpoch(last).date();
    return row;
}

} // namespace

QList<Learner> classLearners(const QString &dataDir, const QStringList &extraDirs,
                             QStringList *missing)
{
    QList<Learner> all = LearnerRoster(dataDir, {}).learners();
    QStringList seen;
    for (const Learner &learner : std::as_const(all))
        seen << QFileInfo(learner.dbPath).absoluteFilePath();
    for (const QString &dir : extraDirs) {
        const QList<Learner> found = LearnerRoster(QDir(dir).absolutePath(), {}).learners();
        // Asked of what was found, before duplicates are dropped, so a folder given twice is not
        // reported as missing.
        if (found.isEmpty() && missing)
            missing->append(dir);
        for (const Learner &learner : found) {
            // A folder given twice, or the data folder itself, is read once.
            const QString path = QFileInfo(learner.dbPath).absoluteFilePath();
            if (seen.contains(path))
                continue;
            seen << path;
            all.append(learner);
        }
    }
    return all;
}

QList<ClassReportRow> readClassReport(const QList<Learner> &learners, QDate today)
{
    // Each database is read on a connection of its own, several at once; the rows keep the
    // learners' order.
    QList<ClassReportRow> rows(learners.size());
    // Taken once before the threads start, so that none of them can make the list detach; each
    // index is then written by one thread only.
    ClassReportRow *const out = rows.data();
    std::atomic<qsizetype> next = 0;
    const auto work = [&] {
        for (qsizetype i = next++; i < learners.size(); i = next++)
            out[i] = readRow(learners.at(i), today);
    };
    // This thread works too, hence the minus one: 3 learners on 8 cores make 2 helpers. An unknown
    // core count of 0 is raised to 1, and no learners give -1, which starts none.
    const qsizetype helpers =
        qMin<qsizetype>(learners.size(), qBound(1u, std::thread::hardware_concurrency(), 8u)) - 1;
    std::vector<std::thread> threads;
    for (qsizetype i = 0; i < helpers; ++i)
        threads.emplace_back(work);
    work();
    // The threads use this function's locals, so they must end before it returns.
    for (std::thread &thread : threads)
        thread.join();
    return rows;
}

ClassReportRow missingFolderRow(const QString &dir)
{
    ClassReportRow row;
    row.learner.name = QDir(dir).dirName();
    row.learner.folder = dir;
    row.problem = QStringLiteral("no math.mdb and no learners folder in %1")
                      .arg(QDir::toNativeSeparators(dir));
    return row;
}

QString shareRight(const ClassReportRow &row)
{
    // 17 right of 20 gives 100.0 * 17 / 20 = 85; the 100.0 keeps the division from dropping
    // fractions.
    return row.answered > 0 ? QString::number(qRound(100.0 * row.right / row.answered)) : QString();
}

bool writeClassReportCsv(const QList<ClassReportRow> &rows, const QString &path, QString *error)
{
    QString text =
        csvRow({QStringLiteral("Learner"), QStringLiteral("Problems answered"),
                QStringLiteral("Share right (%)"), QStringLiteral("Facts known"),
                QStringLiteral("Facts to practise"), QStringLiteral("Last day practised"),
                QStringLiteral("Problem"), QStringLiteral("Database")});
    for (const ClassReportRow &row : rows) {
        const bool read = row.problem.isEmpty();
        text += csvRow(
            {row.learner.name, read ? QString::number(row.answered) : QString(), shareRight(row),
             read ? QString::number(row.known) : QString(),
             read ? QString::number(row.toPractise) : QString(),
             row.lastDay.isValid() ? row.lastDay.toString(Qt::ISODate) : QString(), row.problem,
             QDir::toNativeSeparators(row.learner.dbPath.isEmpty() ? row.learner.folder
                                                                   : row.learner.dbPath)});
    }
    return writeCsvFile(text, path, QStringLiteral("The class report"), error);
}

} // namespace nivra
