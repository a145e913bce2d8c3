#pragma once

// What the progress report shows: per operation the facts 0-12 by 0-12, the score per day and
// the facts missed most. Read from the Attempts history in one pass.

#include <QDate>
#include <QList>
#include <QString>

namespace nivra {

class Database;

// How well a fact is known, from its last three first attempts.
enum class Mastery {
    NotAsked, // never asked
    Missed,   // most of the last (up to three) first attempts were wrong
    Mixed,    // some right, some wrong
    Known,    // the last (up to three) first attempts were all right
};

// Mastery of one fact from its first attempts, oldest first (only the last three count).
Mastery masteryOf(const QList<bool> &firstAttemptsRight);

// One letter besides the colour, for parents who cannot tell the colours apart.
QChar masteryLetter(Mastery mastery);

struct FactStats
{
    QString type;        // the problem type as stored in Table2.type ("+", "-", "x", "/" or as stored)
    int num1 = 0;        // 0-12
    int num2 = 0;        // 0-12
    int asked = 0;       // first attempts recorded
    int right = 0;       // of those, right
    double typicalSeconds = 0; // median seconds from asking to answering, 0 when never asked
    Mastery mastery = Mastery::NotAsked;
    QString accessibleName() const; // e.g. "7 times 8: right 2 of 3"
};

struct DayScore
{
    QDate day;
    int asked = 0;
    int right = 0;
};

struct ProgressReport
{
    QStringList types;          // the four operations, in menu order
    QList<FactStats> facts;     // types.size() * 13 * 13, type-major, then num1, then num2
    QList<DayScore> days;       // one per day with attempts, over the last weeks, oldest first
    QList<FactStats> mostMissed; // up to ten, most misses first

    const FactStats &fact(int typeIndex, int num1, int num2) const
    {
        return facts.at((typeIndex * 13 + num1) * 13 + num2);
    }
};

// Reads the report; days go back `weeks` weeks from `today`.
ProgressReport readProgressReport(Database &db, QDate today, int weeks = 6);

// The report as CSV for a spreadsheet; false and *error when the file cannot be written.
bool writeProgressCsv(const ProgressReport &report, const QString &path, QString *error);

} // namespace nivra
