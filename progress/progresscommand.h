#pragma once

#include <QString>

namespace nivra {

// nivra-math --progress-csv OUT.csv [--days] [--app-dir DIR]: the progress report of database
// (a math.mdb, read and never written) as CSV in out, a fact a row or with days a day a row,
// with no window. Returns the exit status
// (ExitStatus): Done when written, NoDatabase when the database could not be opened or read,
// NotWritten when the file could not be written; *message then says what went wrong.
int runProgressCsvCommand(const QString &database, const QString &out, bool days, QString *message);

} // namespace nivra
