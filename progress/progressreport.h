#pragma once

// What the progress report shows: per operation the facts 0-12 by 0-12, the score per day and
// the facts missed most. Read from the Attempts history in one pass.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace nivra {

class Database;

// How well a fact is known, from its last three first attempts.
enum class Mastery
{
    NotAsked, // never asked
    Missed,   // most of the last (up to three) first attempts were wrong
    Mixed,    // some right, some wrong
    Known,    // the last (up to three) first attempts were all right
};

// Mastery of one fact from its first attempts, oldest first (only the last three count).
Mastery masteryOf(const QList<bool> &firstAttemptsRight);

// One letter besides the colour, for parents who cannot tell the colours apart: "K" known,
// "S" sometimes right (mixed), "M" missed, "-" not asked.
QChar masteryLetter(Mastery mastery);
// "Known", "Mixed", "Missed", "Not asked".
QString masteryName(Mastery mastery);

// The core library of an operation code ("add" is "Addition" ...); other codes as stored.
QString operationTitle(const QString &type);
// The spoken word of an operation code ("time" is "times" ...); other codes as stored.
QString operationWord(const QString &type);

struct FactStats
{
    QString type; // the operation code as stored in Table2.type: "add", "sub", "time", "div"
    int num1 = 0; // 0-12 in the grid; outside it the operand as a number, 0 when it is none
    int num2 = 0;
    int asked = 0;             // first attempts recorded
    int right = 0;             // of those, right
    double typicalSeconds = 0; // median seconds from asking to answering, 0 when never asked
    Mastery mastery = Mastery::NotAsked;
    QString num1Text; // the operands as stored; outside the grid they need not be 0-12
    QString num2Text;
    qint64 lastMissed = 0; // the attempt id of the latest miss, 0 when never missed
    int missed() const { return asked - right; }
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
    QStringList types;           // the four operations, in menu order
    QList<FactStats> facts;      // types.size() * 13 * 13, type-major, then num1, then num2
    QList<DayScore> days;        // one per day with attempts, over the last weeks, oldest first
    QList<FactStats> mostMissed; // up to ten, most misses first, then the latest miss first
    // Facts asked that have no place in the grid (operands beyond 0-12 or written otherwise,
    // other codes), ordered by code, then operands, as text (the bytes, as SQLite orders
    // them); they count in the days and the facts missed most.
    QList<FactStats> otherFacts;
    int attempts = 0; // every first attempt recorded
    QString error;    // why the history could not be read; empty when it was

    static constexpr int kSide = 13;       // facts 0-12 on each side
    static constexpr int kMostMissed = 10; // facts in mostMissed

    const FactStats &fact(int typeIndex, int num1, int num2) const
    {
        return facts.at((typeIndex * 13 + num1) * 13 + num2);
    }
};

// Reads the report; days go back `weeks` weeks from `today` (today included). A database
// without the history reads as nothing asked.
ProgressReport readProgressReport(Database &db, QDate today, int weeks = 6);

// The report as CSV for a spreadsheet; false and *error when the file cannot be written.
bool writeProgressCsv(const ProgressReport &report, const QString &path, QString *error);

} // namespace nivra
