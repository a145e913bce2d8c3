#pragma once

#include "learnerroster.h"
#include "progressreport.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace nivra {

// One learner's line of the class report, read from their database without changing it.
struct ClassReportRow
{
    Learner learner;
    int answered = 0;   // first attempts recorded
    int right = 0;      // of those, right
    int known = 0;      // facts known
    int toPractise = 0; // facts asked but not known yet (missed or mixed)
    QDate lastDay;      // the last day an answer was recorded; null when none
    QString problem;    // why the database could not be read; empty when it was
    ProgressReport report;
};

// The learners of a data folder and of each extra folder (a pupil's data folder, holding a
// math.mdb, a learners folder or both). A folder with neither is one row saying so.
QList<Learner> classLearners(const QString &dataDir, const QStringList &extraDirs,
                             QStringList *missing);

// Reads each learner's database for reading only; a damaged, locked or unreadable one gives a
// row with its problem, never none.
QList<ClassReportRow> readClassReport(const QList<Learner> &learners, QDate today);

// A row for a folder that holds no learner.
ClassReportRow missingFolderRow(const QString &dir);

// The report as CSV (RFC 4180, guarded against formulas), one row per learner; false and
// *error when the file cannot be written.
bool writeClassReportCsv(const QList<ClassReportRow> &rows, const QString &path, QString *error);

// "85" for 85 % right; "" when nothing was answered.
QString shareRight(const ClassReportRow &row);

} // namespace nivra
