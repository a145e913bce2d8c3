/*
 * Tests the cursor that reads and edits the problem table of an SQLite file, by the rows, signals
 * and error texts it gives and by what the file holds afterwards. Each test, and each of its data
 * rows, starts on a fresh temporary database with three added problems, on which a DataSource runs
 * a Query and is then walked, edited or queried again. A value given to setValue stays pending in
 * the source until a move, save, requery, close or destruction stores it, so tests compare
 * ds.value with test::storedValue. Shuffles draw from m_random, and reseeding it fixes their
 * order.
 */
#include "database.h"
#include "datasource.h"
#include "random.h"
#include "testsupport.h"

#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

#include <sqlite3.h>

using namespace nivra;

namespace {

// Returns the named column of the whole set in the set's order. The walk leaves the cursor past
// the last row, so a caller has to move before it reads a current row again. A moveFirst that
// fails gives the same empty list as an empty set.
QStringList column(DataSource &ds, const QString &name)
{
    QStringList values;
    if (!ds.moveFirst())
        return values;
    while (!ds.atEnd()) {
        values << ds.value(name);
        // Stepping off the last row still returns true and atEnd() ends the loop. False means a
        // pending value could not be stored and the cursor stayed where it was, so going on would
        // repeat the same row forever.
        if (!ds.moveNext())
            break;
    }
    return values;
}

// Every row from the current one to the end, each as its values in column order.
QList<QStringList> rows(DataSource &ds)
{
    QList<QStringList> out;
    // Rewinds before reading, so the list starts at the set's first row wherever the cursor stood.
    // As in column(), the cursor ends past the last row.
    if (!ds.moveFirst())
        return out;
    while (!ds.atEnd()) {
        QStringList values;
        // The values follow ds.columns(), which is why tests can pick them by number: in the
        // start-up set index 0 is id, 5 is snoop, 6 is answer and 7 is elephant.
        for (const QString &name : ds.columns())
            values << ds.value(name);
        out << values;
        if (!ds.moveNext())
            break;
    }
    return out;
}

// What a shuffle of the whole problem table gave when it read every row: the columns of all
// rows in stored order, one fraction drawn for each row in turn, a stable sort ascending.
QList<QStringList> shuffledAsAFullRead(Database &db, const QString &columns, Random &random)
{
    QList<QStringList> stored;
    // The column list becomes part of the SQL text, so it has to be a valid select list. The
    // caller's order of names is also the order of values in each returned row.
    Statement stmt(db, QStringLiteral("SELECT %1 FROM Table2").arg(columns));
    while (stmt.step()) {
        QStringList values;
        // For an SQL NULL, SQLite gives a null pointer and a length of 0, which makes a null
        // QString; that compares equal to the empty text a DataSource gives for such a column.
        for (int c = 0; c < sqlite3_column_count(stmt.get()); ++c)
            values << QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(stmt.get(), c)),
                sqlite3_column_bytes(stmt.get(), c));
        stored << values;
    }
    std::vector<std::pair<double, qsizetype>> draws;
    // One draw for each row, none skipped, so the generator advances by exactly the number of
    // rows. The index ties the draw to its row once the draws are sorted.
    for (qsizetype i = 0; i < stored.size(); ++i)
        draws.emplace_back(random.fraction(), i);
    // Only the fractions are compared, and stability keeps rows with equal draws in stored order.
    // Draws of 0.7, 0.2 and 0.5 for rows 0, 1 and 2 give the order 1, 2, 0.
    std::stable_sort(draws.begin(), draws.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<QStringList> shuffled;
    for (const auto &draw : draws)
        shuffled << stored.at(draw.second);
    return shuffled;
}

} // namespace

// Qt Test runs the private slots in turn on one object, with init() before and cleanup() after
// each test function and each of its data rows. A slot named with _data fills the table that its
// namesake reads with QFETCH.
class TestDataSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void writeBack_data();
    void writeBack();
    void emptyAndUnselectedReadEmpty();
    void queryForms_data();
    void queryForms();
    void samples();
    void newOrderOnRequeryOnly();
    void wholeTableShuffleAsAFullRead_data();
    void wholeTableShuffleAsAFullRead();
    void wholeTableShuffleReadsAsRun_data();
    void wholeTableShuffleReadsAsRun();
    void wholeTableShuffleEdited();
    void sourcesSeeEachOthersStores();
    void failedWriteReachesCaller();
    void rowDeletedElsewhere_data();
    void rowDeletedElsewhere();
    void walkOverDeletedRows_data();
    void walkOverDeletedRows();
    void editorOperations();
    void openFailures_data();
    void openFailures();

private:
    // Members are destroyed in reverse order, so the database goes first, then the generator it
    // draws from, then the directory that holds its file. Keep this order when adding members.
    std::unique_ptr<test::TempAppDir> m_dir;
    // Seeded once for the whole run and not by init(), so its state carries over from one test to
    // the next. A test that needs a known order has to call seed() itself.
    Random m_random{7};
    std::unique_ptr<Database> m_db;
};

void TestDataSource::init()
{
    m_dir = std::make_unique<test::TempAppDir>();
    QVERIFY(m_dir->isValid());
    QString error;
    // The database goes on drawing from m_random after this call: reseeding the member later
    // changes the order of the next shuffle run through m_db.
    m_db = Database::open(m_dir->dbPath(), m_random, &error);
    QVERIFY2(m_db, qPrintable(error));
    // A library whose names need care: quotes, wildcards, SQL, letters outside ASCII.
    QVERIFY(m_db->exec(
        QStringLiteral("INSERT INTO Table3 (Chapter) VALUES ('Sam''s \"Best\" 100%_'), ('Ärger');"
                       "INSERT INTO Table2 (type, num1, num2, answer, week) VALUES"
                       " ('add', '1', '1', '2', 'Sam''s \"Best\" 100%_'),"
                       " ('add', '2', '2', '4', 'Sam''s \"Best\" 100%_'),"
                       " ('time', '3', '3', '9', 'ÄRGER');")));
}

void TestDataSource::cleanup()
{
    // Closes the database before its directory goes, since an open file can keep the directory
    // from being removed on some platforms. Both resets also work on a null pointer, which
    // openFailures() leaves in m_db.
    m_db.reset();
    m_dir.reset();
}

void TestDataSource::writeBack_data()
{
    // Each text picks one branch in writeBack(). A text that matches none of the compared names
    // falls through to destroying the source, as "destroyed" does.
    QTest::addColumn<QString>("moment");
    QTest::newRow("moveNext") << "moveNext";
    QTest::newRow("moveFirst") << "moveFirst";
    QTest::newRow("saveCurrentRow") << "saveCurrentRow";
    QTest::newRow("requery") << "requery";
    QTest::newRow("close") << "close";
    QTest::newRow("destroyed") << "destroyed";
}

void TestDataSource::writeBack()
{
    QFETCH(QString, moment);
    auto ds = std::make_unique<DataSource>(*m_db);
    QVERIFY(ds->requery(Query::startupSet()));
    // Leaves the first row, so that the later moveFirst really moves away from the row with the
    // pending value.
    QVERIFY(ds->moveNext());
    const QString id = ds->value(QStringLiteral("id"));
    const QString sql = QStringLiteral("SELECT elephant FROM Table2 WHERE id = ") + id;

    // From here the new value exists only in the source: the source reads it back at once, while
    // the file still gives an empty value for the same row.
    QVERIFY(ds->setValue(QStringLiteral("elephant"), QStringLiteral("Unanswered")));
    QCOMPARE(ds->value(QStringLiteral("elephant")), QStringLiteral("Unanswered"));
    QCOMPARE(test::storedValue(m_dir->dbPath(), sql), QString());

    // Starts as true because destroying the source returns nothing to check; the other branches
    // overwrite it with their own result.
    bool ok = true;
    if (moment == QLatin1String("moveNext"))
        ok = ds->moveNext();
    else if (moment == QLatin1String("moveFirst"))
        ok = ds->moveFirst();
    else if (moment == QLatin1String("saveCurrentRow"))
        ok = ds->saveCurrentRow();
    else if (moment == QLatin1String("requery"))
        ok = ds->requery(Query::missedAll());
    else if (moment == QLatin1String("close"))
        ok = ds->close();
    else
        ds.reset();
    QVERIFY(ok);
    QCOMPARE(test::storedValue(m_dir->dbPath(), sql), QStringLiteral("Unanswered"));
    // Only the one column of the one row changed.
    QCOMPARE(test::storedValue(m_dir->dbPath(),
                               QStringLiteral("SELECT count(*) FROM Table2 WHERE elephant <> ''")),
             QStringLiteral("1"));
}

void TestDataSource::emptyAndUnselectedReadEmpty()
{
    DataSource ds(*m_db);
    // A library nobody has gives a successful query with no rows, not an error. The cursor is then
    // at the end at once, each column reads as an empty string and setValue refuses, as there is
    // no row to hold the value.
    QVERIFY(ds.requery(Query::libraryShuffled(QStringLiteral("No Such Library"))));
    QVERIFY(ds.atEnd());
    for (const char *name : {"answer", "snoop", "week", "id"})
        QCOMPARE(ds.value(QString::fromLatin1(name)), QString());
    QVERIFY(!ds.setValue(QStringLiteral("snoop"), QStringLiteral("No")));

    QVERIFY(ds.requery(Query::startupSet()));
    // The start-up set takes in the whole problem table: the 663 problems the database came with
    // and the three that init() adds.
    QCOMPARE(ds.rowCount(), 666);
    QVERIFY(!ds.value(QStringLiteral("answer")).isEmpty());
    QCOMPARE(ds.value(QStringLiteral("week")), QString()); // not selected
    QCOMPARE(ds.value(QStringLiteral("problems")), QString());
    QVERIFY(ds.moveLast());
    // Moving on from the last row succeeds and puts the cursor past the end, where values read
    // empty. The return value therefore tells failure from success and not whether a row is there;
    // atEnd() tells that.
    QVERIFY(ds.moveNext());
    QVERIFY(ds.atEnd());
    QCOMPARE(ds.value(QStringLiteral("answer")), QString());
}

void TestDataSource::queryForms_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("library");
    QTest::addColumn<int>("rows");
    // The spelling stored in the rows, which may differ in case from the library asked for. Empty
    // means that queryForms() skips the check, as for forms with no rows or no such column.
    QTest::addColumn<QString>("week");

    QTest::newRow("library in other case") << "LibraryShuffled"
                                           << "mULTIPLICATION" << 169 << "Multiplication";
    // Finding ÄRGER by ärger needs case folding beyond ASCII. SQLite's built-in LIKE and NOCASE
    // fold only A to Z and would find no row here.
    QTest::newRow("letters outside ASCII") << "LibraryShuffled"
                                           << "ärger" << 1 << "ÄRGER";
    QTest::newRow("quotes and wildcards") << "LibraryShuffled"
                                          << "SAM'S \"best\" 100%_" << 2 << "Sam's \"Best\" 100%_";
    // Taken as a LIKE pattern, a lone % would match every library. The 0 rows show that it is
    // compared as an ordinary character.
    QTest::newRow("wildcards are plain") << "LibraryShuffled"
                                         << "%" << 0 << "";
    // Pasted between quotes in a statement, this text would end the string and add a condition
    // that is true for every row. As a plain name it matches nothing.
    QTest::newRow("SQL is plain") << "LibraryShuffled"
                                  << "x' OR '1'='1" << 0 << "";
    QTest::newRow("stored order") << "LibraryProblems"
                                  << "division" << 156 << "Division";
    // The lookup finds the library's own entry, not its problems: one row, although two problems
    // carry this name.
    QTest::newRow("lookup") << "LibraryLookup"
                            << "sam's \"BEST\" 100%_" << 1 << "";
    // The start of a library's name is not enough; the lookup compares whole names.
    QTest::newRow("lookup none") << "LibraryLookup"
                                 << "Sam" << 0 << "";
}

void TestDataSource::queryForms()
{
    QFETCH(QString, form);
    QFETCH(QString, library);
    QFETCH(int, rows);
    QFETCH(QString, week);

    DataSource ds(*m_db);
    // Any form other than the two compared here runs the lookup, so a new form in the data table
    // also needs a branch here.
    const Query q = form == QLatin1String("LibraryShuffled")   ? Query::libraryShuffled(library)
                    : form == QLatin1String("LibraryProblems") ? Query::libraryProblems(library)
                                                               : Query::libraryLookup(library);
    QVERIFY2(ds.requery(q), qPrintable(ds.lastError()));
    QCOMPARE(ds.rowCount(), rows);
    if (!week.isEmpty()) {
        const QStringList weeks = column(ds, QStringLiteral("week"));
        // The set folds equal values into one, so this holds only if every row carries the same
        // stored name. A single row from another library would add a second element.
        QCOMPARE(QSet<QString>(weeks.begin(), weeks.end()), QSet<QString>{week});
    }
    if (form == QLatin1String("LibraryProblems")) {
        QStringList ids = column(ds, QStringLiteral("id"));
        QStringList sorted = ids;
        // Keys are compared as numbers, because as text "10" would sort before "9". Equality with
        // the sorted copy shows that the query gave them in ascending order.
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString &a, const QString &b) { return a.toInt() < b.toInt(); });
        QCOMPARE(ids, sorted);
    }
    // Every form that returns problems carries all their columns.
    if (form != QLatin1String("LibraryLookup") && rows > 0)
        QVERIFY(ds.hasColumn(QStringLiteral("words")) && ds.hasColumn(QStringLiteral("Cap")));
}

void TestDataSource::samples()
{
    DataSource ds(*m_db);
    QVERIFY(ds.requery(Query::librarySample(20, QStringLiteral("addition"))));
    QStringList ids = column(ds, QStringLiteral("id"));
    QCOMPARE(ids.size(), 20);
    // Equal sizes mean that no problem was drawn twice: a repeated key would shrink the set below
    // 20.
    QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), 20);

    // Asking for more than the library holds gives the whole library, 169 rows here, without an
    // error and without repeats to fill up to 500.
    QVERIFY(ds.requery(Query::librarySample(500, QStringLiteral("Subtraction"))));
    QCOMPARE(ds.rowCount(), 169);

    QVERIFY(ds.requery(Query::allSample(30)));
    QCOMPARE(ds.rowCount(), 30);

    // Limits the library to the problems whose first number is 7, and matches type and library
    // whatever their case. There are 13 such rows, so a limit of 100 returns them all and the
    // limit of 5 below cuts them.
    QVERIFY(ds.requery(Query::timesTableSample(100, QStringLiteral("7"), QStringLiteral("TIME"),
                                               QStringLiteral("multiplication"))));
    QCOMPARE(ds.rowCount(), 13);
    const QStringList num1 = column(ds, QStringLiteral("num1"));
    QCOMPARE(QSet<QString>(num1.begin(), num1.end()), QSet<QString>{QStringLiteral("7")});
    QVERIFY(ds.requery(Query::timesTableSample(5, QStringLiteral("7"), QStringLiteral("time"),
                                               QStringLiteral("Multiplication"))));
    QCOMPARE(ds.rowCount(), 5);

    QVERIFY(!ds.requery(Query::allSample(0)));
    QVERIFY(!ds.lastError().isEmpty());
    QCOMPARE(ds.rowCount(), 5); // a refused query changes nothing

    // The keys lie in different libraries and one value is written in capitals, so the two queries
    // below show both the limit to a library and that 'NO' counts like 'No'.
    QVERIFY(m_db->exec(QStringLiteral("UPDATE Table2 SET snoop = 'No' WHERE id IN (3, 200, 400);"
                                      "UPDATE Table2 SET snoop = 'NO' WHERE id = 401;")));
    QVERIFY(ds.requery(Query::missedAll()));
    QCOMPARE(column(ds, QStringLiteral("id")),
             (QStringList{QStringLiteral("3"), QStringLiteral("200"), QStringLiteral("400"),
                          QStringLiteral("401")}));
    QVERIFY(ds.requery(Query::missedInLibrary(QStringLiteral("MULTIPLICATION"))));
    const QStringList missed = column(ds, QStringLiteral("id"));
    // Only 400 and 401 belong to Multiplication; 3 and 200 have to be left out. Comparing sets
    // leaves the order open, while missedAll above is held to ascending keys.
    QCOMPARE(QSet<QString>(missed.begin(), missed.end()),
             (QSet<QString>{QStringLiteral("400"), QStringLiteral("401")}));
}

void TestDataSource::newOrderOnRequeryOnly()
{
    DataSource ds(*m_db);
    QVERIFY(ds.requery(Query::libraryShuffled(QStringLiteral("Addition"))));
    const QStringList first = column(ds, QStringLiteral("id"));
    QCOMPARE(column(ds, QStringLiteral("id")), first); // MoveFirst does not reshuffle
    // The same query again without reseeding: the generator goes on from where the first run left
    // it, so the new draws give another order of the same rows. For a library of this size, an
    // equal order by chance is negligible.
    QVERIFY(ds.requery(Query::libraryShuffled(QStringLiteral("Addition"))));
    const QStringList second = column(ds, QStringLiteral("id"));
    QVERIFY(first != second);
    QCOMPARE(QSet<QString>(first.begin(), first.end()),
             QSet<QString>(second.begin(), second.end()));

    // A fixed seed gives a fixed order.
    m_random.seed(99);
    QVERIFY(ds.requery(Query::allProblemsShuffled()));
    const QStringList seeded = column(ds, QStringLiteral("id"));
    m_random.seed(99);
    QVERIFY(ds.requery(Query::allProblemsShuffled()));
    QCOMPARE(column(ds, QStringLiteral("id")), seeded);
}

// The start-up set and the all-problems shuffle give the rows, the values and the order that
// reading the whole table and shuffling it gave, with the same draws of the generator, whether
// the keys run without a gap or not.
void TestDataSource::wholeTableShuffleAsAFullRead_data()
{
    // Index into the queries array in wholeTableShuffleAsAFullRead(), so the numbers here and the
    // order there have to change together.
    QTest::addColumn<int>("form");
    // Serves both as the select list of the full read and as the expected ds.columns() joined with
    // ", ", so names, order and spacing all count.
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("change");

    const QString startup =
        QStringLiteral("id, type, num1, num2, correct, snoop, answer, elephant");
    const QString selection =
        QStringLiteral("id, type, num1, num2, correct, snoop, answer, week, elephant, problems");
    const QString restoreA =
        QStringLiteral("id, type, num1, num2, week, problems, answer, correct, snoop, elephant");
    const QString restoreB =
        QStringLiteral("id, week, num1, num2, answer, type, problems, correct, snoop, elephant");
    // Makes holes all through the keys, then adds one key far above the rest and one below zero.
    // With 7 as divisor, the keys 3, 10, 17 and so on go.
    const QString gaps = QStringLiteral(
        "DELETE FROM Table2 WHERE id % 7 = 3; UPDATE Table2 SET snoop = 'No' WHERE id % 5 = 1;"
        "INSERT INTO Table2 (id, type, num1, num2, answer) VALUES (100000, 'add', '9', '9', "
        "'18'), (-4, 'sub', '9', '9', '0');");
    QTest::newRow("start-up set") << 0 << startup << QString();
    QTest::newRow("start-up set with gaps") << 0 << startup << gaps;
    QTest::newRow("start-up set, one problem")
        << 0 << startup << QStringLiteral("DELETE FROM Table2 WHERE id <> 17");
    QTest::newRow("start-up set, none") << 0 << startup << QStringLiteral("DELETE FROM Table2");
    // Leaves the keys -1, 0 and 1: a run without a gap that does not begin at 1, so a position in
    // it cannot be taken for a key.
    QTest::newRow("start-up set, keys from -1 on")
        << 0 << startup
        << QStringLiteral("DELETE FROM Table2 WHERE id > 1; INSERT INTO Table2 (id, type) VALUES "
                          "(-1, 'add'), (0, 'sub')");
    // The smallest and largest 64-bit keys together. Their distance does not fit into a signed
    // 64-bit integer, so working out the span as last minus first would overflow.
    QTest::newRow("start-up set, keys at both ends")
        << 0 << startup
        << QStringLiteral("DELETE FROM Table2 WHERE id > 2; INSERT INTO Table2 (id, type) VALUES "
                          "(-9223372036854775808, 'add'), (9223372036854775807, 'sub')");
    QTest::newRow("all problems") << 1 << selection << QString();
    QTest::newRow("all problems with gaps") << 1 << selection << gaps;
    QTest::newRow("all problems, restore A") << 2 << restoreA << gaps;
    QTest::newRow("all problems, restore B") << 3 << restoreB << QString();
}

void TestDataSource::wholeTableShuffleAsAFullRead()
{
    QFETCH(int, form);
    QFETCH(QString, columns);
    QFETCH(QString, change);
    if (!change.isEmpty())
        QVERIFY2(m_db->exec(change), qPrintable(m_db->lastError()));
    const Query queries[] = {Query::startupSet(), Query::allProblemsShuffled(),
                             Query::allProblemsShuffled(Query::Columns::RestoreA),
                             Query::allProblemsShuffled(Query::Columns::RestoreB)};

    // A generator of its own, with the seed that m_random gets below. The full read can use up its
    // draws without moving m_random, and both start the shuffle from the same state.
    Random before(1234);
    const QList<QStringList> expected = shuffledAsAFullRead(*m_db, columns, before);
    DataSource ds(*m_db);
    m_random.seed(1234);
    QVERIFY2(ds.requery(queries[form]), qPrintable(ds.lastError()));
    QCOMPARE(ds.columns().join(QStringLiteral(", ")), columns);
    QCOMPARE(ds.rowCount(), int(expected.size()));
    // The generator goes on from where the full read left it.
    QCOMPARE(m_random.fraction(), before.fraction());
    QCOMPARE(rows(ds), expected);
    // Walked again, and backwards, the same rows.
    QCOMPARE(rows(ds), expected);
    if (!expected.isEmpty()) {
        QVERIFY(ds.moveLast());
        // Walks from the last row to the first. The id can be read from index 0 because every
        // column list in the data table starts with it. Stepping back from the first row, in the
        // last round, has to succeed too.
        for (qsizetype i = expected.size() - 1; i >= 0; --i) {
            QCOMPARE(ds.value(QStringLiteral("id")), expected.at(i).at(0));
            QVERIFY(ds.movePrevious());
        }
        QVERIFY(ds.findFirstById(expected.last().at(0)));
        QCOMPARE(ds.position(), int(expected.size()) - 1);
    }
    // Keys are looked up by their exact text: "0017 " would read as 17 in a lenient conversion to
    // a number, but has to find nothing.
    QVERIFY(!ds.findFirstById(QStringLiteral("0017 ")));
    // A search that fails leaves the cursor alone. It stands on the last row found above, or at
    // the end if the set has no rows.
    QVERIFY(ds.atEnd() == expected.isEmpty());
}

// Stores made after the set ran, by other data sources on this connection or another, or by
// plain statements, do not show in the set until it runs again; a row deleted meanwhile reads
// as it was, and writing into it is reported once.
void TestDataSource::wholeTableShuffleReadsAsRun_data()
{
    // Chooses who makes the change: a source on the same connection, a source on a second one, or
    // plain SQL on m_db that goes past every DataSource.
    QTest::addColumn<QString>("writer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("changed by a source") << "source" << false;
    QTest::newRow("changed through another connection") << "other" << false;
    QTest::newRow("changed by a statement") << "statement" << false;
    QTest::newRow("deleted by a source") << "source" << true;
    QTest::newRow("deleted through another connection") << "other" << true;
    QTest::newRow("deleted by a statement") << "statement" << true;
}

void TestDataSource::wholeTableShuffleReadsAsRun()
{
    QFETCH(QString, writer);
    QFETCH(bool, deleted);
    Random otherRandom(3);
    QString error;
    auto other = Database::open(m_dir->dbPath(), otherRandom, &error);
    QVERIFY2(other, qPrintable(error));

    // Both names refer to connections that live longer than the sources: other is declared above,
    // so it is destroyed after them.
    DataSource set(*m_db), source(writer == QLatin1String("other") ? *other : *m_db);
    QVERIFY(set.requery(Query::startupSet()));
    QVERIFY(source.requery(Query::wholeProblemTable()));
    const QList<QStringList> asRun = rows(set);
    // One changed row was read before the change, one was not.
    const QStringList ids{asRun.first().at(0), asRun.last().at(0)};
    QVERIFY(set.moveFirst());
    QCOMPARE(set.value(QStringLiteral("snoop")), asRun.first().at(5));

    // Changes the first and the last row of the shuffled set, each by the chosen writer. The
    // source walks the table in its own order, so it finds them by key and not by position.
    for (const QString &id : ids) {
        if (writer == QLatin1String("statement")) {
            QVERIFY(m_db->exec(deleted ? QStringLiteral("DELETE FROM Table2 WHERE id = ") + id
                                       : QStringLiteral("UPDATE Table2 SET snoop = 'No', answer "
                                                        "= 'x' WHERE id = ") +
                                             id));
            continue;
        }
        QVERIFY(source.findFirstById(id));
        if (deleted) {
            QVERIFY(source.deleteCurrent());
        } else {
            QVERIFY(source.setValue(QStringLiteral("snoop"), QStringLiteral("No")));
            QVERIFY(source.setValue(QStringLiteral("answer"), QStringLiteral("x")));
            // Stores both pending columns of the row with one save. Without it the values of the
            // last key would still wait in the source when the set is read again.
            QVERIFY(source.saveCurrentRow());
        }
    }
    QCOMPARE(rows(set), asRun);

    QSignalSpy removed(&set, &DataSource::rowRemoved);
    // A deleted row keeps its place in the set, so it can still be found and takes a value. Only
    // the move to the first row tries to store it and, if the row is gone, reports the loss and
    // still succeeds.
    QVERIFY(set.findFirstById(ids.last()));
    QVERIFY(set.setValue(QStringLiteral("elephant"), QStringLiteral("Unanswered")));
    QVERIFY(set.moveFirst());
    QCOMPARE(removed.size(), deleted ? 1 : 0);
    QVERIFY(set.findFirstById(ids.last()));
    // For a deleted row the pending value is dropped and the column reads as it did when the query
    // ran, index 7 being elephant. For a row still there, the source's own store shows at once.
    QCOMPARE(set.value(QStringLiteral("elephant")),
             deleted ? asRun.last().at(7) : QStringLiteral("Unanswered"));
    // Storing elephant does not refresh the rest of the row: snoop still reads as it did when the
    // query ran, although the table now holds another value.
    QCOMPARE(set.value(QStringLiteral("snoop")), asRun.last().at(5));
    QCOMPARE(test::storedValue(m_dir->dbPath(),
                               QStringLiteral("SELECT count(*) FROM Table2 WHERE elephant <> ''")),
             deleted ? QStringLiteral("0") : QStringLiteral("1"));

    QVERIFY(set.requery(Query::startupSet()));
    // Running the query again is what takes in the changes: the two deleted rows are gone, or the
    // two changed ones show their new values.
    QCOMPARE(set.rowCount(), int(asRun.size()) - (deleted ? 2 : 0));
    if (!deleted) {
        QVERIFY(set.findFirstById(ids.first()));
        QCOMPARE(set.value(QStringLiteral("snoop")), QStringLiteral("No"));
        QCOMPARE(set.value(QStringLiteral("answer")), QStringLiteral("x"));
    }
}

// Deleting and adding rows in a whole-table shuffle keeps the other rows and their order.
void TestDataSource::wholeTableShuffleEdited()
{
    DataSource ds(*m_db);
    QVERIFY(ds.requery(Query::allProblemsShuffled()));
    QList<QStringList> expected = rows(ds);
    QVERIFY(ds.findFirstById(expected.at(100).at(0)));
    QVERIFY(ds.deleteCurrent());
    // After a deletion the cursor stands on the row that followed, which was at 101 and has moved
    // up to 100.
    QCOMPARE(ds.value(QStringLiteral("id")), expected.at(101).at(0));
    expected.removeAt(100);
    QCOMPARE(rows(ds), expected);
    QCOMPARE(test::storedValue(m_dir->dbPath(), QStringLiteral("SELECT count(*) FROM Table2")),
             QString::number(expected.size()));

    QVERIFY(ds.findFirstById(expected.at(5).at(0)));
    QVERIFY(ds.setValue(QStringLiteral("snoop"), QStringLiteral("No")));
    // The value set on row 5 is still pending here. Adding a row must not lose it: the walk below
    // expects it in row 5, and the new row to hold only what is set after this call.
    QVERIFY(ds.addNew());
    QVERIFY(ds.setValue(QStringLiteral("num1"), QStringLiteral("6")));
    QVERIFY(ds.saveCurrentRow());
    // Row 5, column 5: in this column list too, snoop has index 5.
    expected[5][5] = QStringLiteral("No");
    const QList<QStringList> after = rows(ds);
    // The new row comes after all the others and is not shuffled in, so the first rows have to
    // equal the edited list exactly.
    QCOMPARE(after.mid(0, expected.size()), expected);
    QCOMPARE(after.size(), expected.size() + 1);
    QCOMPARE(after.last().at(2), QStringLiteral("6"));
    QCOMPARE(after.last().at(0).toInt() > expected.first().at(0).toInt(), true);
}

void TestDataSource::sourcesSeeEachOthersStores()
{
    Random otherRandom(3);
    QString error;
    auto other = Database::open(m_dir->dbPath(), otherRandom, &error);
    QVERIFY2(other, qPrintable(error));

    DataSource writer(*m_db), sameConnection(*m_db), otherConnection(*other);
    QVERIFY(writer.requery(Query::libraryProblems(QStringLiteral("Addition"))));
    QVERIFY(sameConnection.requery(Query::libraryProblems(QStringLiteral("Addition"))));
    QVERIFY(otherConnection.requery(Query::libraryProblems(QStringLiteral("Addition"))));
    QVERIFY(writer.setValue(QStringLiteral("snoop"), QStringLiteral("No")));
    QVERIFY(writer.saveCurrentRow());

    for (DataSource *ds : {&sameConnection, &otherConnection}) {
        // Each source keeps what its query read, even when the store was made on the same
        // connection. The next query finds the one problem now marked, key 1, the first row of the
        // library.
        QCOMPARE(ds->value(QStringLiteral("snoop")), QString()); // until re-queried
        QVERIFY(ds->requery(Query::missedAll()));
        QCOMPARE(ds->rowCount(), 1);
        QCOMPARE(ds->value(QStringLiteral("id")), QStringLiteral("1"));
    }
}

void TestDataSource::failedWriteReachesCaller()
{
    DataSource ds(*m_db);
    QVERIFY(ds.requery(Query::wholeProblemTable()));
    QVERIFY(m_db->exec(QStringLiteral("PRAGMA query_only = 1"))); // as a read-only file would
    QVERIFY(ds.setValue(QStringLiteral("elephant"), QStringLiteral("Unanswered")));
    // The move has to store the pending value first, and with writing switched off that fails, so
    // the move is refused as well.
    QVERIFY(!ds.moveNext());
    QVERIFY(ds.lastError().contains(m_dir->dbPath()));
    QCOMPARE(ds.position(), 0); // the cursor stays on the row that could not be stored
    QCOMPARE(ds.value(QStringLiteral("elephant")), QStringLiteral("Unanswered"));
    QVERIFY(!ds.saveCurrentRow());
    // This query only reads, yet it is refused too: it would replace the set and with it the value
    // that could not be stored.
    QVERIFY(!ds.requery(Query::missedAll()));
    QVERIFY(m_db->exec(QStringLiteral("PRAGMA query_only = 0")));
    // The value stayed pending through all the refused calls, so the first move after writing is
    // possible again stores it without its being set a second time.
    QVERIFY(ds.moveNext());
    QCOMPARE(test::storedValue(m_dir->dbPath(),
                               QStringLiteral("SELECT elephant FROM Table2 WHERE id = 1")),
             QStringLiteral("Unanswered"));
}

// A pending value on a row that another data source deleted: the store reports it once,
// drops the value and still does what was asked.
void TestDataSource::rowDeletedElsewhere_data()
{
    QTest::addColumn<QString>("moment");
    // Where the cursor has to stand afterwards, counting from 0, with the deleted row at 1.
    // moveNext gives 2 and not 1, because the deleted row keeps its place until the query runs
    // again.
    QTest::addColumn<int>("position");
    QTest::newRow("moveNext") << "moveNext" << 2;
    QTest::newRow("moveFirst") << "moveFirst" << 0;
    QTest::newRow("requery") << "requery" << 0;
    QTest::newRow("saveCurrentRow") << "saveCurrentRow" << 1;
}

void TestDataSource::rowDeletedElsewhere()
{
    QFETCH(QString, moment);
    QFETCH(int, position);
    DataSource ds(*m_db), editor(*m_db);
    QVERIFY(ds.requery(Query::wholeProblemTable()));
    const int rows = ds.rowCount();
    QVERIFY(ds.moveNext());
    const QString id = ds.value(QStringLiteral("id"));
    QVERIFY(ds.setValue(QStringLiteral("elephant"), QStringLiteral("Unanswered")));
    QVERIFY(editor.requery(Query::wholeProblemTable()));
    QVERIFY(editor.findFirstById(id));
    // The row goes from the table while ds still holds a pending value for it. The spy is made
    // after this, so it counts only what ds reports from here on.
    QVERIFY(editor.deleteCurrent());

    QSignalSpy removed(&ds, &DataSource::rowRemoved);
    auto act = [&] {
        if (moment == QLatin1String("moveNext"))
            return ds.moveNext();
        if (moment == QLatin1String("moveFirst"))
            return ds.moveFirst();
        if (moment == QLatin1String("requery"))
            return ds.requery(Query::wholeProblemTable());
        return ds.saveCurrentRow();
    };
    QVERIFY2(act(), qPrintable(ds.lastError()));
    QCOMPARE(removed.size(), 1);
    // The signal carries the text for the user as its first argument. The checks below hold it to
    // saying that the problem was removed, not that the rows ran out.
    const QString message = removed.at(0).at(0).toString();
    QVERIFY2(message.contains(QStringLiteral("problem was removed")), qPrintable(message));
    QVERIFY(!message.contains(QStringLiteral("no more rows")));
    QVERIFY(!ds.hasPending());
    QCOMPARE(ds.position(), position);
    // Only a new run of the query drops the deleted row from the count; after the other calls the
    // set is as long as before.
    QCOMPARE(ds.rowCount(), moment == QLatin1String("requery") ? rows - 1 : rows);
    QVERIFY(ds.moveNext() && ds.moveFirst()); // nothing is left to report
    QCOMPARE(removed.size(), 1);
    QCOMPARE(test::storedValue(m_dir->dbPath(),
                               QStringLiteral("SELECT count(*) FROM Table2 WHERE elephant <> ''")),
             QStringLiteral("0"));
}

// A walk that writes every row of a set a tenth of which another data source has deleted:
// a walk of values the learner gave says the loss once for the whole set, a reset of every row
// not at all; the rows left get the value either way, as stored and as the set reads them.
void TestDataSource::walkOverDeletedRows_data()
{
    QTest::addColumn<bool>("reset");
    QTest::addColumn<bool>("keysOnly"); // the start-up set, read by key as asked
    QTest::newRow("the learner's values") << false << false;
    QTest::newRow("a reset") << true << false;
    QTest::newRow("a reset of the start-up set") << true << true;
}

void TestDataSource::walkOverDeletedRows()
{
    QFETCH(bool, reset);
    QFETCH(bool, keysOnly);
    DataSource ds(*m_db);
    const Query query = keysOnly ? Query::startupSet() : Query::wholeProblemTable();
    QVERIFY(ds.requery(query));
    const int rows = ds.rowCount();
    // Every key that ends in 3 goes, for example 3 and 13 of the keys 1 to 20. The deleted rows
    // are thus spread over the set and the walk meets them again and again.
    QVERIFY(m_db->exec(QStringLiteral("DELETE FROM Table2 WHERE id % 10 = 3")));
    const int left =
        test::storedValue(m_dir->dbPath(), QStringLiteral("SELECT count(*) FROM Table2")).toInt();
    // More than ten rows have to be gone, or one notice for the whole set could not be told from
    // one for each lost row.
    QVERIFY(left > 0 && left < rows - 10);

    QSignalSpy removed(&ds, &DataSource::rowRemoved);
    if (reset) {
        // Writes the value into all rows in one call, passes over the deleted ones without a
        // signal and leaves the cursor at the end.
        QVERIFY2(ds.storeInEveryRow(QStringLiteral("elephant"), QStringLiteral("Unanswered")),
                 qPrintable(ds.lastError()));
        QVERIFY(ds.atEnd());
    } else {
        QVERIFY(ds.moveFirst());
        while (!ds.atEnd()) {
            QVERIFY(ds.setValue(QStringLiteral("elephant"), QStringLiteral("Unanswered")));
            // Stores the value of the row being left. On a deleted row the store loses the value
            // but the move still succeeds, so the walk reaches the end.
            QVERIFY2(ds.moveNext(), qPrintable(ds.lastError()));
        }
    }
    QCOMPARE(removed.size(), reset ? 0 : 1);
    QCOMPARE(test::storedValue(m_dir->dbPath(), QStringLiteral("SELECT count(*) FROM Table2 "
                                                               "WHERE elephant = 'Unanswered'"))
                 .toInt(),
             left);
    int existing = 0;
    QVERIFY(ds.moveFirst());
    while (!ds.atEnd()) {
        // The set still holds the deleted rows, so the walk meets them too; currentRowExists()
        // tells them apart. Past the end it gives false, as checked below.
        if (ds.currentRowExists()) {
            ++existing;
            QCOMPARE(ds.value(QStringLiteral("elephant")), QStringLiteral("Unanswered"));
        }
        QVERIFY(ds.moveNext());
    }
    QVERIFY(!ds.currentRowExists());
    QCOMPARE(existing, left);

    // A new run of the query says a new loss again.
    QVERIFY(ds.requery(query));
    // Finds the row while it is still in the table, then deletes it by a statement, so that the
    // value set next is lost when it is saved.
    QVERIFY(ds.findFirstById(
        test::storedValue(m_dir->dbPath(), QStringLiteral("SELECT min(id) FROM Table2"))));
    QVERIFY(m_db->exec(QStringLiteral("DELETE FROM Table2 WHERE id = (SELECT min(id) FROM "
                                      "Table2)")));
    QVERIFY(ds.setValue(QStringLiteral("elephant"), QStringLiteral("Yes")));
    QVERIFY(ds.saveCurrentRow());
    // One more signal than before in both cases, so the notice for a set is given afresh after
    // each run of the query, also after a silent reset.
    QCOMPARE(removed.size(), reset ? 1 : 2);
}

void TestDataSource::editorOperations()
{
    DataSource ds(*m_db);
    QVERIFY(ds.requery(Query::wholeProblemTable()));
    const int before = ds.rowCount();
    QVERIFY(ds.addNew());
    QVERIFY(ds.setValue(QStringLiteral("num1"), QStringLiteral("6")));
    QVERIFY(ds.setValue(QStringLiteral("week"), QStringLiteral("Addition")));
    QVERIFY(ds.saveCurrentRow());
    const QString id = ds.value(QStringLiteral("id"));
    // The new row has its key as soon as it is saved, without a new query. It has to lie above the
    // number of rows there were, which rules out a reused low number.
    QVERIFY(id.toInt() > before);
    QCOMPARE(
        test::storedValue(
            m_dir->dbPath(),
            QStringLiteral("SELECT num1 || '/' || ifnull(snoop, '') FROM Table2 WHERE id = ") + id),
        QStringLiteral("6/"));

    QVERIFY(ds.findFirstById(QStringLiteral("5")));
    QCOMPARE(ds.value(QStringLiteral("id")), QStringLiteral("5"));
    QVERIFY(ds.movePrevious());
    QCOMPARE(ds.value(QStringLiteral("id")), QStringLiteral("4"));
    // A search for a missing key returns false and leaves the cursor on row 4, which is why
    // deleteCurrent() below removes that row.
    QVERIFY(!ds.findFirstById(QStringLiteral("999999")));
    QCOMPARE(ds.value(QStringLiteral("id")), QStringLiteral("4"));

    QVERIFY(ds.deleteCurrent());
    QCOMPARE(ds.value(QStringLiteral("id")), QStringLiteral("5"));
    QCOMPARE(test::storedValue(m_dir->dbPath(),
                               QStringLiteral("SELECT count(*) FROM Table2 WHERE id = 4")),
             QStringLiteral("0"));
    // The added row is the last of the set, and it stays there through the moves and the deletion
    // made since.
    QVERIFY(ds.moveLast());
    QCOMPARE(ds.value(QStringLiteral("id")), id);
}

void TestDataSource::openFailures_data()
{
    // Either a keyword that openFailures() compares with, an empty text for no file at all, or
    // SQL. Whatever is not a keyword runs as SQL on a copy of the good database, so a new keyword
    // needs its branch there.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << ""
                             << "is missing";
    QTest::newRow("a folder") << "mkdir"
                              << "is not a file";
    QTest::newRow("not SQLite") << "text"
                                << "is not a Nivra Math problem database";
    QTest::newRow("empty file") << "empty"
                                << "is not a Nivra Math problem database";
    QTest::newRow("no Table2") << "DROP TABLE Table2"
                               << "has no table Table2";
    // SQLite refuses to drop a column that an index uses, so the index has to go first.
    QTest::newRow("no snoop column")
        << "DROP INDEX Table2_snoop; ALTER TABLE Table2 DROP COLUMN snoop"
        << "has no column snoop in table Table2";
    // CREATE TABLE AS copies values and names but no primary key, so the rebuilt id is a plain
    // column of text such as 'p1'. All the column names are still there; only the kind of id is
    // wrong.
    QTest::newRow("text for the id")
        << "CREATE TABLE t AS SELECT 'p' || id AS id, type, num1, num2, answer, correct, snoop, "
           "elephant, week, problems, Cap, words FROM Table2; DROP TABLE Table2; "
           "ALTER TABLE t RENAME TO Table2"
        << "the column id of table Table2 is not a counter";
    QTest::newRow("corrupt") << "corrupt"
                             << "is damaged";
    QTest::newRow("truncated") << "truncate"
                               << "is damaged";
    // Damage past the schema reads well until a query reaches it.
    QTest::newRow("a page overwritten") << "page"
                                        << "is damaged";
}

void TestDataSource::openFailures()
{
    QFETCH(QString, setup);
    QFETCH(QString, reason);
    // Closes the database before its file is read or copied. Changes that are still only in a
    // write-ahead log would be absent from the copied bytes.
    m_db.reset();
    const QString path = m_dir->filePath(QStringLiteral("bad.mdb"));
    if (setup == QLatin1String("mkdir")) {
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("bad.mdb")));
    } else if (setup == QLatin1String("text") || setup == QLatin1String("empty")) {
        QFile f(path);
        // The QFile closes at the end of its block, which writes out its buffer, so the whole
        // content is on disk before the bytes are read below.
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (setup == QLatin1String("text"))
            f.write("Name,Agent\nks,genie\n");
    } else if (setup == QLatin1String("corrupt")) {
        QByteArray bytes = test::fileBytes(m_dir->dbPath());
        // Keeps the first 100 bytes, the length of SQLite's file header, and overwrites all the
        // rest. The file still passes as SQLite and so has to be reported as damaged, not as a
        // file of another kind.
        bytes.replace(100, bytes.size() - 100, QByteArray(bytes.size() - 100, '\x5a'));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    } else if (setup == QLatin1String("truncate") || setup == QLatin1String("page")) {
        QByteArray bytes = test::fileBytes(m_dir->dbPath());
        // Halving the file removes pages that its header still counts. The other branch overwrites
        // a stretch in the middle with as many bytes as it replaces, so the length stays right and
        // only the content is bad.
        if (setup == QLatin1String("truncate"))
            bytes.truncate(bytes.size() / 2);
        else
            bytes.replace(bytes.size() / 2, 4096, QByteArray(4096, '\x5a'));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    } else if (!setup.isEmpty()) {
        QVERIFY(QFile::copy(m_dir->dbPath(), path));
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, setup.toUtf8().constData(), nullptr, nullptr, nullptr),
                 SQLITE_OK);
        // If the copy uses a write-ahead log, this moves its content into the main file and
        // empties the log, so the bytes read next already hold the change made by the setup.
        sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    const QByteArray before = test::fileBytes(path);

    QString error;
    // No database object comes back on failure; the reason arrives through the error text, which
    // has to name the file as well.
    QVERIFY(!Database::open(path, m_random, &error));
    QVERIFY2(error.contains(path) && error.contains(reason), qPrintable(error));
    // A refused open has to leave the file byte for byte as it was, with no repair and no table
    // added.
    QCOMPARE(test::fileBytes(path), before);
    // A missing file has to stay missing: SQLite creates one by default when it opens a path that
    // does not exist.
    QCOMPARE(QFileInfo::exists(path), !setup.isEmpty());
}

// Supplies a main() with a QCoreApplication, so the tests run without a display. The moc file is
// included below because a class with Q_OBJECT that is declared in a .cpp file needs its generated
// code in the same translation unit.
QTEST_GUILESS_MAIN(TestDataSource)
#include "tst_datasource.moc"
