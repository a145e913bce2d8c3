#pragma once

// What the progress report shows: per operation a grid of 13 by 13 facts, the score, the answers
// and the facts known per day, and the facts to practise now. Read from the Attempts history in
// one pass.
//
// The schedule: each fact stands in a box of the spaced practice, derived from its first
// attempts alone, so it needs no state of its own. The first attempt puts a fact in box 1; a
// miss brings it back to box 1; a right answer moves it up one box when at least the box's
// interval (1, 2, 4, 8, 16, 32 days) has passed since the attempt before. A fact is due on the
// day of its last attempt plus its box's interval.
//
// The grids: for + and x the row is the first number and the column the second (7 x 8 is row 7,
// column 8). The libraries keep - and / as the other way round of + and x ((a + b) - b and
// (a x b) / b), so for them the row is the number taken away or divided by and the column the
// answer (15 - 8 is row 8, column 7; 56 / 8 is row 8, column 7). Row 0 of division stands for
// no fact: no number is divided by 0.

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
    QString type;  // the operation code as stored in Table2.type: "add", "sub", "time", "div"
    int num1 = 0;  // the operands as numbers (63 and 7 for 63 / 7), in the grid as well; an
    int num2 = 0;  // operand that is no number reads 0
    int asked = 0; // first attempts recorded
    int right = 0; // of those, right
    double typicalSeconds = 0; // median seconds from asking to answering, 0 when never asked
    Mastery mastery = Mastery::NotAsked;
    QString num1Text;      // the operands as stored ("63", "7"); a square never asked has those of
    QString num2Text;      // the fact it stands for; outside the grid they may be written otherwise
    bool isFact = true;    // false for the squares that stand for no fact (division by 0)
    qint64 lastMissed = 0; // the attempt id of the latest miss, 0 when never missed
    qint64 firstAsked = 0; // unix seconds of the first and the latest first attempt, 0 when never
    qint64 lastAsked = 0;  // asked
    bool lastRight = false; // the latest first attempt was right
    int box = 0;            // place in the schedule, 1 to kBoxes; 0 when never asked
    QDate due;              // the day it is next due; invalid when never asked
    qint64 problem = 0;     // the problem of Table2 that asks it (the facts to practise only)
    static constexpr int kBoxes = 6;
    // The days a fact waits in a box before it is due again: 1, 2, 4 ... 32.
    static int intervalDays(int box) { return box < 1 ? 0 : 1 << (qMin(box, kBoxes) - 1); }
    bool isDue(QDate today) const { return due.isValid() && due <= today; }
    bool isKnown() const { return mastery == Mastery::Known; }
    int missed() const { return asked - right; }
    QString accessibleName() const; // e.g. "63 divided by 7: right 2 of 3"
};

struct DayScore
{
    QDate day;
    int asked = 0;
    int right = 0;
    int known = 0; // facts known at the end of the day
};

struct ProgressReport
{
    QStringList types;       // the four operations, in menu order
    QList<FactStats> facts;  // types.size() * 13 * 13, type-major, then row, then column
    QList<DayScore> days;    // one per day with attempts, over the last weeks, oldest first
    QList<DayScore> allDays; // every day of those weeks, today the last
    // What to practise now, up to ten facts that can be asked (a problem of Table2 stands for
    // each): facts not known, due first, then those whose latest attempt was a miss, then the
    // latest missed first. A fact whose last three first attempts were right is never here.
    QList<FactStats> practise;
    // Facts asked that have no place in the grid (operands or answers beyond 0-12, written
    // otherwise, a - with a negative or a / with no whole answer, other codes), ordered by code,
    // then operands, as text (the bytes, as SQLite orders them); they count in the days and the
    // facts missed most.
    QList<FactStats> otherFacts;
    int attempts = 0;          // every first attempt recorded
    int knownNow = 0;          // facts known today (grid and others)
    int knownFourWeeksAgo = 0; // facts known at the end of the day four weeks before today
    int daysThisMonth = 0;     // days of today's month with answers
    QDate today;
    QString error; // why the history could not be read; empty when it was

    static constexpr int kSide = 13;     // facts 0-12 on each side
    static constexpr int kPractise = 10; // facts in practise

    // The square at row and column (0-12) of an operation's grid, laid out as said above.
    const FactStats &fact(int typeIndex, int row, int column) const
    {
        return facts.at((typeIndex * kSide + row) * kSide + column);
    }
};

// Reads the report; days go back `weeks` weeks from `today` (today included). A database
// without the history reads as nothing asked.
ProgressReport readProgressReport(Database &db, QDate today, int weeks = 6);

// One CSV line (RFC 4180, ending in CR LF) of the fields, each a spreadsheet keeps as text.
QString csvField(const QString &given);
QString csvRow(const QStringList &fields);
// Writes the text to the file whole or not at all; false and *error ("<what> could not be
// written to ...") when it cannot.
bool writeCsvFile(const QString &text, const QString &path, const QString &what, QString *error);

// The report as CSV for a spreadsheet, a fact a row, each with the learner's name; false and
// *error when the file cannot be written.
bool writeProgressCsv(const ProgressReport &report, const QString &learnerName, const QString &path,
                      QString *error);
// One row per day of the report's weeks: date, problems asked, right, facts known.
bool writeProgressDaysCsv(const ProgressReport &report, const QString &learnerName,
                          const QString &path, QString *error);

} // namespace nivra
