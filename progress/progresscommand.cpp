/*
 * Exports the progress report without a window: checks the target, opens the database, reads the
 * report and writes one of two CSV layouts, returning a status at the first failure.
 */
#include "progresscommand.h"

#include "database.h"
#include "exitstatus.h"
#include "outputfile.h"
#include "progressreport.h"
#include "random.h"

#include <QDate>

#include <sqlite3.h>

namespace nivra {

int runProgressCsvCommand(const QString &database, const QString &out, bool days, QString *message)
{
    using namespace ExitStatus;
    // Tested first, so an unusable target is reported before any history is read.
    if (const QString refused = unwritableTarget(out); !refused.isEmpty()) {
        *message =
            QStringLiteral("The progress report could not be written to %1: %2.").arg(out, refused);
        return NotWritten;
    }
    Random random;
    auto db = Database::open(database, random, message, Database::Writing::Never);
    if (!db)
        return NoDatabase;
    // A year of days: the window's six weeks are too few for a spreadsheet's trend.
    const ProgressReport report = readProgressReport(*db, QDate::currentDate(), days ? 53 : 6);
    if (!report.error.isEmpty()) {
        *message = QStringLiteral("The progress history of %1 could not be read: %2.")
                       .arg(db->path(), report.error);
        return NoDatabase;
    }
    QString name;
    // Only the first row of Table1 names the learner. With no row or a failed query the name stays
    // empty and the report is still written.
    Statement profile(*db, QStringLiteral("SELECT Name FROM Table1 ORDER BY rowid LIMIT 1"));
    if (profile.ok() && profile.step())
        name = QString::fromUtf8(
            reinterpret_cast<const char *>(sqlite3_column_text(profile.get(), 0)));
    // Both writers fill in message themselves when they fail.
    const bool written = days ? writeProgressDaysCsv(report, name, out, message)
                              : writeProgressCsv(report, name, out, message);
    return written ? Done : NotWritten;
}

} // namespace nivra
