#pragma once

#include <QString>

namespace nivra {

class Database;

// The first attempt at a problem, as the test run saw it.
struct FirstAttempt
{
    qint64 problem = 0; // Table2.id
    QString answer;     // as typed
    bool right = false;
    bool gaveUp = false;
    qint64 askedAt = 0;  // unix seconds
    double seconds = -1; // from asking to answering; below 0 when not known
};

// Stages a first attempt for the problem's row. The attempt is written into Attempts by the
// very statement that next stores that row, so the outcome and its attempt reach the file
// together or not at all, whichever data source moves the cursor. A newer attempt at the same
// problem replaces one still waiting. False and db.lastError() on failure.
bool stageFirstAttempt(Database &db, const FirstAttempt &attempt);

// Attempts still waiting for their row to be stored (tests).
int stagedAttempts(Database &db);

} // namespace nivra
