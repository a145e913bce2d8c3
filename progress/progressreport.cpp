#include "progressreport.h"

#include "database.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSaveFile>

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace nivra {

namespace {

struct Operation
{
    QLatin1StringView code;
    QLatin1StringView title;
    QLatin1StringView word;
};

// In the order of the menus and of the core libraries.
constexpr Operation kOperations[] = {
    {QLatin1StringView("add"), QLatin1StringView("Addition"), QLatin1StringView("plus")},
    {QLatin1StringView("sub"), QLatin1StringView("Subtraction"), QLatin1StringView("minus")},
    {QLatin1StringView("time"), QLatin1StringView("Multiplication"), QLatin1StringView("times")},
    {QLatin1StringView("div"), QLatin1StringView("Division"), QLatin1StringView("divided by")},
};
constexpr int kTypes = int(std::size(kOperations));
constexpr int kSide = ProgressReport::kSide;

const Operation *operation(const QString &type)
{
    for (const Operation &op : kOperations) {
        if (type == op.code)
            return &op;
    }
    return nullptr;
}

int typeIndex(const char *text, int length)
{
    for (int i = 0; i < kTypes; ++i) {
        const QLatin1StringView code = kOperations[i].code;
        if (length == code.size() && std::equal(text, text + length, code.data()))
            return i;
    }
    return -1;
}

// Indexes of kOperations whose grids are laid out by what is taken away or divided by.
constexpr int kSubtraction = 1;
constexpr int kDivision = 3;

// A whole number up to max written as the editor writes it (digits, no leading zero), else -1:
// "07" and " 7" are other facts than "7".
int plainNumber(const char *text, size_t length, int max)
{
    if (length < 1 || length > 3 || (length > 1 && text[0] == '0'))
        return -1;
    int value = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value <= max ? value : -1;
}

// The square of a fact in its operation's grid, row * kSide + column; -1 when it has none.
int gridSquare(int type, const char *num1, size_t length1, const char *num2, size_t length2)
{
    const int top = kSide - 1;
    const int a = plainNumber(num1, length1, top * top);
    const int b = plainNumber(num2, length2, top);
    if (type < 0 || a < 0 || b < 0)
        return -1;
    if (type == kSubtraction)
        return a >= b && a - b <= top ? b * kSide + (a - b) : -1;
    if (type == kDivision)
        return b > 0 && a % b == 0 && a / b <= top ? b * kSide + a / b : -1;
    return a <= top ? a * kSide + b : -1;
}

// Mastery from the last (up to three) first attempts: bit 0 the latest, set when right.
Mastery masteryOfLast(unsigned bits, int count)
{
    if (count <= 0)
        return Mastery::NotAsked;
    int right = 0;
    for (int i = 0; i < count; ++i)
        right += (bits >> i) & 1;
    if (right == count)
        return Mastery::Known;
    return 2 * right < count ? Mastery::Missed : Mastery::Mixed;
}

// What the pass gathers for the fact it is in; the rows of one fact come together, oldest
// first, so one tally serves every fact in turn.
struct Tally
{
    int asked = 0;
    int right = 0;
    qint64 lastMissed = 0;
    unsigned last = 0; // the last three outcomes, bit 0 the latest
    int lastCount = 0;
    qint64 firstAsked = 0, lastAsked = 0;
    int box = 0;
    int lastDay = 0; // day number of the latest attempt
    bool lastRight = false;
    std::vector<double> seconds;

    void clear()
    {
        asked = right = lastCount = box = lastDay = 0;
        lastMissed = firstAsked = lastAsked = 0;
        last = 0;
        lastRight = false;
        seconds.clear();
    }

    // Known: every one of the last (up to three) first attempts right.
    bool known() const { return lastCount > 0 && last == (1u << lastCount) - 1; }

    void add(bool isRight, qint64 id, qint64 askedAt, int day, bool timed, double secs)
    {
        if (asked == 0)
            firstAsked = askedAt;
        lastAsked = askedAt;
        // The schedule: a miss starts over, a right answer climbs once its wait is over.
        if (!isRight || box == 0)
            box = 1;
        else if (day - lastDay >= FactStats::intervalDays(box))
            box = std::min(box + 1, FactStats::kBoxes);
        lastDay = day;
        lastRight = isRight;
        ++asked;
        if (isRight)
            ++right;
        else
            lastMissed = id;
        last = ((last << 1) | (isRight ? 1u : 0u)) & 7u;
        lastCount = std::min(lastCount + 1, 3);
        if (timed)
            seconds.push_back(secs);
    }

    double median()
    {
        if (seconds.empty())
            return 0;
        const size_t mid = seconds.size() / 2;
        std::nth_element(seconds.begin(), seconds.begin() + ptrdiff_t(mid), seconds.end());
        const double upper = seconds[mid];
        if (seconds.size() % 2)
            return upper;
        const double lower = *std::max_element(seconds.begin(), seconds.begin() + ptrdiff_t(mid));
        return (lower + upper) / 2;
    }

    void fill(FactStats &fact, QDate firstDay)
    {
        fact.asked = asked;
        fact.right = right;
        fact.lastMissed = lastMissed;
        fact.mastery = masteryOfLast(last, lastCount);
        fact.typicalSeconds = median();
        fact.firstAsked = firstAsked;
        fact.lastAsked = lastAsked;
        fact.lastRight = lastRight;
        fact.box = box;
        fact.due = firstDay.addDays(lastDay + FactStats::intervalDays(box));
    }
};

// A text column as bytes, valid until the statement steps again. Its length is taken up to the
// terminating NUL, which SQLite always adds: cheaper per row than asking for it.
struct Bytes
{
    const char *data;
    size_t size;

    Bytes(sqlite3_stmt *stmt, int column)
        : data(reinterpret_cast<const char *>(sqlite3_column_text(stmt, column))),
          size(data ? std::strlen(data) : 0)
    {
    }
    bool operator==(const std::string &other) const
    {
        return size == other.size() && std::equal(data, data + size, other.data());
    }
    int number() const
    {
        int value = 0;
        std::from_chars(data, data + size, value);
        return value;
    }
    QString text() const
    {
        const bool ascii = std::all_of(data, data + size, [](char c) { return c > 0; });
        return ascii ? QString::fromLatin1(data, qsizetype(size))
                     : QString::fromUtf8(data, qsizetype(size));
    }
};

bool hasHistory(Database &db)
{
    Statement table(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                                       "name = 'Attempts'"));
    return table.ok() && table.step();
}

} // namespace

Mastery masteryOf(const QList<bool> &firstAttemptsRight)
{
    unsigned bits = 0;
    int count = 0;
    for (bool right : firstAttemptsRight) {
        bits = ((bits << 1) | (right ? 1u : 0u)) & 7u;
        count = std::min(count + 1, 3);
    }
    return masteryOfLast(bits, count);
}

QChar masteryLetter(Mastery mastery)
{
    switch (mastery) {
    case Mastery::NotAsked:
        return u'-';
    case Mastery::Missed:
        return u'M';
    case Mastery::Mixed:
        return u'S';
    case Mastery::Known:
        return u'K';
    }
    return u'-';
}

QString masteryName(Mastery mastery)
{
    switch (mastery) {
    case Mastery::NotAsked:
        break;
    case Mastery::Missed:
        return QStringLiteral("Missed");
    case Mastery::Mixed:
        return QStringLiteral("Mixed");
    case Mastery::Known:
        return QStringLiteral("Known");
    }
    return QStringLiteral("Not asked");
}

QString operationTitle(const QString &type)
{
    const Operation *op = operation(type);
    return op ? QString(op->title) : type;
}

QString operationWord(const QString &type)
{
    const Operation *op = operation(type);
    return op ? QString(op->word) : type;
}

QString FactStats::accessibleName() const
{
    if (!isFact)
        return QStringLiteral("No fact: no number is divided by 0");
    const QString problem = num1Text + u' ' + operationWord(type) + u' ' + num2Text;
    if (asked == 0)
        return problem + QStringLiteral(": not asked yet");
    return problem + QStringLiteral(": right %1 of %2").arg(right).arg(asked);
}

namespace {

// What a reading of a range of operation codes needs and gathers.
struct Part
{
    QStringList wheres; // conditions, one pass each, in index order; empty: every attempt
    QString bound;      // ?1 of the conditions
    FactStats *grid = nullptr;
    const std::vector<qint64> *midnights = nullptr;
    const QStringList *typeNames = nullptr;
    QDate firstDay; // day number 0

    int attempts = 0;
    std::vector<DayScore> days;
    // Facts becoming known (+1) or no longer known (-1): [0] before the first day, [d + 1] on
    // day d (a later one counts on the last).
    std::vector<int> knownChanges;
    QList<FactStats> others; // facts outside the grid, in index order
    QString error;
};

void readPass(sqlite3 *db, const QString &where, Part &part)
{
    const QByteArray sql = "SELECT type, num1, num2, id, right, asked_at, seconds FROM Attempts " +
                           (where.isEmpty() ? QByteArray() : "WHERE " + where.toUtf8()) +
                           " ORDER BY type, num1, num2, id";
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        part.error = QString::fromUtf8(sqlite3_errmsg(db));
        return;
    }
    const QByteArray bound = part.bound.toUtf8();
    sqlite3_bind_text(stmt, 1, bound.constData(), int(bound.size()), SQLITE_STATIC);
    const std::vector<qint64> &midnights = *part.midnights;
    const int dayCount = int(midnights.size()) - 1;
    // The day an attempt was on, counted from the first day shown; days outside those shown
    // are whole days of 24 hours from them.
    auto dayNumber = [&](qint64 at) {
        if (at < midnights.front())
            return int(-1 - (midnights.front() - at - 1) / 86400);
        if (at >= midnights.back())
            return dayCount + int((at - midnights.back()) / 86400);
        return int(std::upper_bound(midnights.begin(), midnights.end(), at) - midnights.begin() -
                   1);
    };
    Tally tally;
    std::string type, num1, num2; // the fact being tallied
    FactStats *current = nullptr;
    auto finish = [&] {
        if (current)
            tally.fill(*current, part.firstDay);
        tally.clear();
    };
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        ++part.attempts;
        const Bytes rowType(stmt, 0), rowNum1(stmt, 1), rowNum2(stmt, 2);
        const qint64 id = sqlite3_column_int64(stmt, 3);
        if (!current || !(rowNum2 == num2 && rowNum1 == num1 && rowType == type)) {
            finish();
            type.assign(rowType.data, rowType.size);
            num1.assign(rowNum1.data, rowNum1.size);
            num2.assign(rowNum2.data, rowNum2.size);
            const int t = typeIndex(rowType.data, int(rowType.size));
            const int square =
                gridSquare(t, rowNum1.data, rowNum1.size, rowNum2.data, rowNum2.size);
            if (square >= 0) {
                current = part.grid + t * kSide * kSide + square;
            } else {
                // Only the last fact is still being tallied: growing the list moves none that
                // current points to.
                FactStats &fact = part.others.emplace_back();
                fact.type = t >= 0 ? part.typeNames->at(t) : rowType.text();
                fact.num1Text = rowNum1.text();
                fact.num2Text = rowNum2.text();
                fact.num1 = rowNum1.number();
                fact.num2 = rowNum2.number();
                current = &fact;
            }
        }
        const bool right = sqlite3_column_int(stmt, 4) != 0;
        const qint64 askedAt = sqlite3_column_int64(stmt, 5);
        const bool timed = sqlite3_column_type(stmt, 6) != SQLITE_NULL;
        const int day = dayNumber(askedAt);
        const bool wasKnown = tally.known();
        tally.add(right, id, askedAt, day, timed, timed ? sqlite3_column_double(stmt, 6) : 0.0);
        if (tally.known() != wasKnown)
            part.knownChanges[size_t(std::clamp(day + 1, 0, dayCount))] += wasKnown ? -1 : 1;

        if (day >= 0 && day < dayCount) {
            DayScore &score = part.days[size_t(day)];
            ++score.asked;
            if (right)
                ++score.right;
        }
    }
    finish();
    if (rc != SQLITE_DONE)
        part.error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
}

void readPart(sqlite3 *db, Part &part)
{
    if (part.wheres.isEmpty())
        readPass(db, QString(), part);
    for (const QString &where : std::as_const(part.wheres)) {
        if (part.error.isEmpty())
            readPass(db, where, part);
    }
}

// A connection of a reading thread's own; null when the file cannot be opened so.
// A second connection on the file, opened the way the first was, but never for writing.
sqlite3 *openReader(const Database &from)
{
    sqlite3 *db = nullptr;
    const int flags = (from.openFlags() & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) |
                      SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(from.openName().constData(), &db, flags, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_exec(db, "PRAGMA mmap_size=268435456", nullptr, nullptr, nullptr);
    return db;
}

// Below this many attempts one reading on the caller's connection is quicker than starting
// threads; the largest id tells without counting.
constexpr qint64 kParallelFrom = 20000;

} // namespace

namespace {

// The key a fact is looked up by among the problems.
QString factKey(const QString &type, const QString &num1, const QString &num2)
{
    return type + u'\x1f' + num1 + u'\x1f' + num2;
}

// The facts to practise now, each with a problem that asks it. A fact is asked by the problem
// it was last asked by while that still is the fact, else by the first problem that is; one with
// no problem left (its library deleted, its problems edited) gives way to the next.
QList<FactStats> practiseNow(Database &db, const ProgressReport &report, QDate today)
{
    // Due first, then a latest miss before a latest right, then the latest missed first.
    struct Candidate
    {
        int group; // 0 due and missed last, 1 due, 2 missed last, 3 the others
        qint64 lastMissed;
        const FactStats *fact;
        bool operator<(const Candidate &o) const
        {
            return group != o.group ? group < o.group : lastMissed > o.lastMissed;
        }
    };
    std::vector<Candidate> candidates;
    for (const QList<FactStats> *list : {&report.facts, &report.otherFacts}) {
        for (const FactStats &fact : *list) {
            if (fact.asked > 0 && !fact.isKnown())
                candidates.push_back({(fact.isDue(today) ? 0 : 2) + (fact.lastRight ? 1 : 0),
                                      fact.lastMissed, &fact});
        }
    }
    // Most facts listed first have a problem: only the head is put in order, the rest when it
    // runs out.
    const size_t head = std::min(candidates.size(), size_t(4 * ProgressReport::kPractise));
    std::partial_sort(candidates.begin(), candidates.begin() + ptrdiff_t(head), candidates.end());
    QList<FactStats> chosen;
    Statement last(
        db, QStringLiteral("SELECT t.id FROM Attempts a JOIN Table2 t ON t.id = a.problem WHERE "
                           "a.type = ?1 AND a.num1 = ?2 AND a.num2 = ?3 AND t.type = a.type AND "
                           "t.num1 = a.num1 AND t.num2 = a.num2 ORDER BY a.id DESC LIMIT 1"));
    QHash<QString, qint64> problems; // every fact of Table2, read once when first needed
    bool problemsRead = false;
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (chosen.size() >= ProgressReport::kPractise)
            break;
        if (i == head)
            std::sort(candidates.begin() + ptrdiff_t(head), candidates.end());
        const FactStats *fact = candidates[i].fact;
        qint64 problem = 0;
        if (last.ok()) {
            last.reset();
            last.bind(1, fact->type);
            last.bind(2, fact->num1Text);
            last.bind(3, fact->num2Text);
            if (last.step())
                problem = sqlite3_column_int64(last.get(), 0);
        }
        if (problem == 0) {
            if (!std::exchange(problemsRead, true)) {
                Statement all(db, QStringLiteral("SELECT id, type, num1, num2 FROM Table2 ORDER "
                                                 "BY id DESC"));
                while (all.ok() && all.step()) {
                    auto text = [&](int c) {
                        return QString::fromUtf8(
                            reinterpret_cast<const char *>(sqlite3_column_text(all.get(), c)));
                    };
                    problems.insert(factKey(text(1), text(2), text(3)),
                                    sqlite3_column_int64(all.get(), 0));
                }
            }
            problem = problems.value(factKey(fact->type, fact->num1Text, fact->num2Text));
        }
        if (problem == 0)
            continue;
        FactStats &f = chosen.emplace_back(*fact);
        f.problem = problem;
    }
    return chosen;
}

} // namespace

ProgressReport readProgressReport(Database &db, QDate today, int weeks)
{
    ProgressReport report;
    report.today = today;
    QStringList typeNames;
    for (const Operation &op : kOperations)
        typeNames << QString(op.code);
    report.types = typeNames;
    // Every square holds the fact it stands for, asked or not.
    report.facts.reserve(kTypes * kSide * kSide);
    for (int t = 0; t < kTypes; ++t) {
        for (int row = 0; row < kSide; ++row) {
            for (int column = 0; column < kSide; ++column) {
                FactStats fact;
                fact.type = typeNames.at(t);
                if (t == kSubtraction) {
                    fact.num1 = row + column;
                    fact.num2 = row;
                } else if (t == kDivision) {
                    fact.num1 = row * column;
                    fact.num2 = row;
                    fact.isFact = row > 0;
                } else {
                    fact.num1 = row;
                    fact.num2 = column;
                }
                if (fact.isFact) {
                    fact.num1Text = QString::number(fact.num1);
                    fact.num2Text = QString::number(fact.num2);
                } else {
                    fact.num1 = fact.num2 = 0;
                }
                report.facts.append(fact);
            }
        }
    }
    if (!hasHistory(db))
        return report;

    // Local midnights of the days shown: an attempt's day is found among them by its time.
    const int dayCount = std::max(0, weeks * 7);
    const QDate firstDay = today.addDays(1 - dayCount);
    std::vector<qint64> midnights(size_t(dayCount) + 1);
    for (int d = 0; d <= dayCount; ++d)
        midnights[size_t(d)] = QDateTime(firstDay.addDays(d), QTime(0, 0)).toSecsSinceEpoch();

    // The covering index hands the attempts over fact by fact, each fact's oldest first. A
    // long history is read in four ranges of codes at once, each fact in one range only.
    Statement largest(db, QStringLiteral("SELECT max(id) FROM Attempts"));
    const bool parallel = largest.ok() && largest.step() &&
                          sqlite3_column_int64(largest.get(), 0) >= kParallelFrom &&
                          std::thread::hardware_concurrency() >= 4;
    std::vector<Part> parts(parallel ? 4 : 1);
    if (parallel) {
        parts[0].wheres = {QStringLiteral("type IS NULL"), QStringLiteral("type < ?1")};
        parts[0].bound = QStringLiteral("div");
        parts[1].wheres = {QStringLiteral("type >= 'div' AND type < ?1")};
        parts[1].bound = QStringLiteral("sub");
        parts[2].wheres = {QStringLiteral("type >= 'sub' AND type < ?1")};
        parts[2].bound = QStringLiteral("time");
        parts[3].wheres = {QStringLiteral("type >= ?1")};
        parts[3].bound = QStringLiteral("time");
    }
    for (Part &part : parts) {
        part.grid = report.facts.data();
        part.midnights = &midnights;
        part.typeNames = &typeNames;
        part.firstDay = firstDay;
        part.days.resize(size_t(dayCount));
        part.knownChanges.resize(size_t(dayCount) + 1);
    }
    std::vector<std::thread> threads;
    std::vector<Part *> onCaller{&parts[0]};
    for (size_t i = 1; i < parts.size(); ++i) {
        sqlite3 *reader = openReader(db);
        if (!reader) {
            onCaller.push_back(&parts[i]);
            continue;
        }
        threads.emplace_back([reader, part = &parts[i]] {
            readPart(reader, *part);
            sqlite3_close_v2(reader);
        });
    }
    for (Part *part : onCaller)
        readPart(db.handle(), *part);
    for (std::thread &thread : threads)
        thread.join();

    std::vector<DayScore> days(static_cast<size_t>(dayCount));
    std::vector<int> knownChanges(size_t(dayCount) + 1);
    for (Part &part : parts) {
        if (!part.error.isEmpty() && report.error.isEmpty())
            report.error = part.error;
        report.attempts += part.attempts;
        for (size_t d = 0; d < days.size(); ++d) {
            days[d].asked += part.days[d].asked;
            days[d].right += part.days[d].right;
        }
        for (size_t d = 0; d < knownChanges.size(); ++d)
            knownChanges[d] += part.knownChanges[d];
        report.otherFacts.append(std::move(part.others));
    }
    if (!report.error.isEmpty())
        return report;

    int known = knownChanges[0];
    for (int d = 0; d < dayCount; ++d) {
        DayScore &day = days[size_t(d)];
        known += knownChanges[size_t(d) + 1];
        day.day = firstDay.addDays(d);
        day.known = known;
        report.allDays.append(day);
        if (day.asked > 0)
            report.days.append(day);
        if (day.asked > 0 && day.day.year() == today.year() && day.day.month() == today.month())
            ++report.daysThisMonth;
        if (day.day == today.addDays(-28))
            report.knownFourWeeksAgo = known;
    }
    report.knownNow = known;
    report.practise = practiseNow(db, report, today);
    return report;
}

// RFC 4180: a field with a comma, a quote or a line break is quoted, its quotes doubled. A
// text a spreadsheet would take for a formula ("=...", "+...", "@...", but not "-3") is kept
// as text by a leading apostrophe: operands come from the editor, typed by anyone.
QString csvField(const QString &given)
{
    QString text = given;
    bool number = false;
    text.toDouble(&number);
    if (!number && !text.isEmpty() && QStringView(u"=+-@\t\r").contains(text.front()))
        text.prepend(u'\'');
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString csvRow(const QStringList &fields)
{
    QStringList out;
    for (const QString &field : fields)
        out << csvField(field);
    return out.join(u',') + QStringLiteral("\r\n");
}

// The file appears whole or not at all.
bool writeCsvFile(const QString &text, const QString &path, const QString &what, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        if (error)
            *error = QStringLiteral("%1 could not be written to %2: %3.")
                         .arg(what, path, file.errorString());
        return false;
    }
    return true;
}

namespace {

QString isoDate(QDate day)
{
    return day.isValid() ? day.toString(Qt::ISODate) : QString();
}

// Local date and time to the minute, as a spreadsheet reads it; "" for never.
QString localTime(qint64 secs)
{
    if (secs <= 0)
        return {};
    return QDateTime::fromSecsSinceEpoch(secs).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace

bool writeProgressCsv(const ProgressReport &report, const QString &learnerName, const QString &path,
                      QString *error)
{
    QString text = csvRow(
        {QStringLiteral("Learner"), QStringLiteral("Operation"), QStringLiteral("First number"),
         QStringLiteral("Second number"), QStringLiteral("Times asked"), QStringLiteral("Right"),
         QStringLiteral("Share right (%)"), QStringLiteral("Typical seconds"),
         QStringLiteral("Mastery"), QStringLiteral("First asked"), QStringLiteral("Last asked"),
         QStringLiteral("Box"), QStringLiteral("Due")});
    auto add = [&](const FactStats &fact) {
        if (fact.asked == 0)
            return;
        text += csvRow({learnerName, operationTitle(fact.type), fact.num1Text, fact.num2Text,
                        QString::number(fact.asked), QString::number(fact.right),
                        QString::number(qRound(100.0 * fact.right / fact.asked)),
                        QString::number(fact.typicalSeconds, 'f', 1), masteryName(fact.mastery),
                        localTime(fact.firstAsked), localTime(fact.lastAsked),
                        QString::number(fact.box), isoDate(fact.due)});
    };
    for (const FactStats &fact : report.facts)
        add(fact);
    for (const FactStats &fact : report.otherFacts)
        add(fact);
    return writeCsvFile(text, path, QStringLiteral("The progress report"), error);
}

bool writeProgressDaysCsv(const ProgressReport &report, const QString &learnerName,
                          const QString &path, QString *error)
{
    QString text =
        csvRow({QStringLiteral("Learner"), QStringLiteral("Date"), QStringLiteral("Asked"),
                QStringLiteral("Right"), QStringLiteral("Facts known")});
    // From the first day with answers on: the days between count too, so the facts known read
    // as a line.
    bool begun = false;
    for (const DayScore &day : report.allDays) {
        begun = begun || day.asked > 0;
        if (begun)
            text += csvRow({learnerName, isoDate(day.day), QString::number(day.asked),
                            QString::number(day.right), QString::number(day.known)});
    }
    return writeCsvFile(text, path, QStringLiteral("The progress report"), error);
}

} // namespace nivra
