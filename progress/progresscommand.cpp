#include "progresscommand.h"

#include "database.h"
#include "exitstatus.h"
#include "outputfile.h"
#include "progressreport.h"
#include "random.h"

#include <QDate>

namespace nivra {

int runProgressCsvCommand(const QString &database, const QString &out, QString *message)
{
    using namespace ExitStatus;
    if (const QString refused = unwritableTarget(out); !refused.isEmpty()) {
        *message =
            QStringLiteral("The progress report could not be written to %1: %2.").arg(out, refused);
        return NotWritten;
    }
    Random random;
    auto db = Database::open(database, random, message, Database::Writing::Never);
    if (!db)
        return NoDatabase;
    const ProgressReport report = readProgressReport(*db, QDate::currentDate());
    if (!report.error.isEmpty()) {
        *message = QStringLiteral("The progress history of %1 could not be read: %2.")
                       .arg(db->path(), report.error);
        return NoDatabase;
    }
    return writeProgressCsv(report, out, message) ? Done : NotWritten;
}

} // namespace nivra
