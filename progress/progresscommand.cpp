#include "progresscommand.h"

#include "database.h"
#include "progressreport.h"
#include "random.h"

#include <QDate>
#include <QDir>

namespace nivra {

int runProgressCsvCommand(const QStringList &arguments, const QString &executableDir,
                          QString *message)
{
    QString out;
    QString appDir = executableDir;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        QString *into = arg == u"--progress-csv" ? &out : arg == u"--app-dir" ? &appDir : nullptr;
        if (!into || i + 1 >= arguments.size()) {
            *message = (into ? QStringLiteral("%1 needs a value.").arg(arg)
                             : QStringLiteral("Unknown option %1.").arg(arg)) +
                       QStringLiteral("\nusage: ") + QString::fromLatin1(ProgressCsvUsage);
            return 2;
        }
        *into = arguments.at(++i);
    }
    if (out.isEmpty()) {
        *message = QStringLiteral("No file named to write.\nusage: ") +
                   QString::fromLatin1(ProgressCsvUsage);
        return 2;
    }
    Random random;
    auto db = Database::open(QDir(appDir).filePath(QStringLiteral("math.mdb")), random, message);
    if (!db)
        return 1;
    const ProgressReport report = readProgressReport(*db, QDate::currentDate());
    if (!report.error.isEmpty()) {
        *message = QStringLiteral("The progress history of %1 could not be read: %2.")
                       .arg(db->path(), report.error);
        return 1;
    }
    return writeProgressCsv(report, out, message) ? 0 : 1;
}

} // namespace nivra
