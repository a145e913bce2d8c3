#pragma once

#include <QString>
#include <QStringList>

namespace nivra {

inline constexpr char ProgressCsvUsage[] = "nivra-math --progress-csv OUT.csv [--app-dir DIR]";

// nivra-math --progress-csv OUT.csv [--app-dir DIR]: the progress report of the application
// folder's math.mdb as CSV, with no window. Returns the exit status: 0 written, 1 the database
// or the file failed, 2 a command line not understood; *message says what went wrong.
int runProgressCsvCommand(const QStringList &arguments, const QString &executableDir,
                          QString *message);

} // namespace nivra
