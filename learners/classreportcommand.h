#pragma once

#include "classreport.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace nivra {

// The class report as a PDF: a first page with every learner's line (a problem in place of the
// figures for a database that could not be read), then each learner's progress report on a
// page of its own. False and *error when the file cannot be written.
bool writeClassReportPdf(const QList<ClassReportRow> &rows, const QString &path, QDate today,
                         QString *error);

// nivra-math --class-report OUT.csv|OUT.pdf [--from DIR]... [--app-dir DIR]: every learner of
// the data folder and of each DIR, read and never written. Returns the exit status
// (ExitStatus): Done when written, NotWritten when the file could not be written; *message
// then says why. A database that cannot be read is a line of the report, not a failure.
int runClassReportCommand(const QString &dataDir, const QStringList &fromDirs, const QString &out,
                          QString *message);

} // namespace nivra
