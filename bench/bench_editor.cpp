// The library editor on a database of 100,000 problems in 50 libraries: the window from its
// creation to its first paint, moving to the next record, a Save of a changed record and the
// deletion of a library (of 2,000 problems and of 100,000), each with the window shown and the
// real character service on its silent path.
#include "database.h"
#include "datasource.h"
#include "frmdelete.h"
#include "frmedit.h"
#include "librarydeletion.h"
#include "random.h"
#include "testsupport.h"
#include "tutorstate.h"
#include "tutortrace.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <memory>

using namespace nivra;
using C = LibraryEditor::Control;

namespace {

// Each library holds 2,000 problems of all four kinds, entered one library after another.
const char *const kFill =
    "DELETE FROM Table2; DELETE FROM Table3;"
    "WITH RECURSIVE lib(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM lib WHERE k < 50)"
    " INSERT INTO Table3 (Chapter) SELECT 'Chapter ' || k FROM lib;"
    "WITH RECURSIVE p(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM p WHERE i < 99999),"
    " q(i, a, b, t) AS (SELECT i, i % 12 + 1, i / 12 % 12 + 1, i % 4 FROM p)"
    " INSERT INTO Table2 (type, num1, num2, answer, week, problems)"
    " SELECT CASE t WHEN 0 THEN 'add' WHEN 1 THEN 'sub' WHEN 2 THEN 'time' ELSE 'div' END,"
    "  CASE t WHEN 3 THEN a * b ELSE a END, b,"
    "  CASE t WHEN 0 THEN a + b WHEN 1 THEN a - b ELSE a * (t = 2) * b + a * (t = 3) END,"
    "  'Chapter ' || (i / 2000 + 1), '' FROM q;"
    "UPDATE Table2 SET problems = num1 || ' ' || CASE type WHEN 'add' THEN '+' WHEN 'sub' THEN"
    " '-' WHEN 'time' THEN 'x' ELSE char(247) END || ' ' || num2 || ' = ' || answer;";

// Members are destroyed in reverse order, so the temporary folder goes last, after the database in
// it has been closed, and the state goes before the two sources it was built on. All benchmarks
// share this object, including the records they change.
struct BigEditor
{
    test::TempAppDir app;
    Random random{9};
    ManualClock clock;
    std::unique_ptr<Database> db;
    std::unique_ptr<DataSource> profile, testSet;
    std::unique_ptr<TutorState> state;
    test::ScriptedDialogs dialogs;
    std::unique_ptr<test::CharacterTrace> trace;

    // Fills the tables from kFill, where i decides everything about a row. For i = 4003, a = 8, b
    // = 10 and t = 3, a division: num1 is a * b = 80, num2 is 10, the answer is 8, and 4003 / 2000
    // + 1 puts it in Chapter 3. Division is built backwards from its answer, so it always comes
    // out even; subtraction may go below zero.
    BigEditor()
    {
        QString error;
        db = Database::open(app.dbPath(), random, &error);
        // Without the data no figure would mean anything, so a failure ends the program. The
        // message comes from the database if it was opened, otherwise from the failed opening.
        if (!db || !db->exec(QString::fromLatin1(kFill)) ||
            !db->exec(QStringLiteral("UPDATE Table1 SET Name = 'Sam', Agent = 'genie'")))
            qFatal("%s", qPrintable(db ? db->lastError() : error));
        profile = std::make_unique<DataSource>(*db);
        testSet = std::make_unique<DataSource>(*db);
        // Both sources are given their queries before the state is built over them.
        profile->requery(Query::profileSource());
        testSet->requery(Query::startupSet());
        state = std::make_unique<TutorState>(*profile, *testSet);
        trace = std::make_unique<test::CharacterTrace>(clock);
    }

    // A new editor over the shared state and database, neither loaded nor shown; the caller owns
    // it.
    std::unique_ptr<frmEdit> window()
    {
        return std::make_unique<frmEdit>(EditorServices{*state, *db, trace->service, dialogs});
    }
    // The editor loaded and painted as a person first sees it.
    std::unique_ptr<frmEdit> shownWindow();
};

// Built once, on the first call. Each benchmark calls it ahead of its loop, so the fill is not
// part of a measurement.
BigEditor &big()
{
    static BigEditor editor;
    return editor;
}

// Paints the window now, as the first expose would.
void paint(QWidget &w)
{
    w.show();
    // repaint() draws before it returns, whereas update() would only queue a paint; the events
    // left over from showing the window are handled after it.
    w.repaint();
    QCoreApplication::processEvents();
}

std::unique_ptr<frmEdit> BigEditor::shownWindow()
{
    auto form = window();
    form->load();
    form->resize(1280, 800);
    paint(*form);
    return form;
}

void OpenToFirstPaint(benchmark::State &state)
{
    BigEditor &b = big();
    for (auto _ : state) {
        auto form = b.shownWindow();
        // Only opening is measured: the clock stands still while the window is destroyed and its
        // remaining events are handled.
        state.PauseTiming();
        form.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void NextRecord(benchmark::State &state)
{
    BigEditor &b = big();
    // One window serves the whole run, so each pass moves on from the record where the one before
    // stopped, and opening it is not counted.
    auto form = b.shownWindow();
    for (auto _ : state) {
        form->logic().next();
        form->repaint();
    }
}

void SaveChangedRecord(benchmark::State &state)
{
    BigEditor &b = big();
    auto form = b.shownWindow();
    LibraryEditor &editor = form->logic();
    // Moves to the last record before the loop, so the saves start from the far end of the 100,000
    // rows.
    editor.last();
    int n = 0;
    for (auto _ : state) {
        // Editing is preparation and is left out of the time. The steps follow the order a person
        // would cause: start editing, pick the kind, type in the box, leave the box, and only then
        // save.
        state.PauseTiming();
        editor.edit();
        editor.optionClicked(C::optAdd);
        // The number runs 1, 2, up to 99, then 0 and round again, so two saves in a row never
        // enter the same value and each has a change to write.
        editor.boxEdited(C::txtWord, QString::number(++n % 100));
        editor.focusLost(C::txtWord);
        state.ResumeTiming();
        editor.save();
        form->repaint();
    }
    // A question would mean that Save took another path than the plain one, and its time would not
    // be that of a simple save.
    if (!b.dialogs.asked.isEmpty())
        state.SkipWithError("Save asked a question");
}

// The deletion of a library of state.range(0) problems, from the warning's Yes to the
// window painted again.
void DeleteLibrary(benchmark::State &state)
{
    const auto size = state.range(0);
    BigEditor &b = big();
    auto form = b.shownWindow();
    LibraryDeletion deletion(form->logic());
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString name = QStringLiteral("Doomed %1").arg(++n);
        // Puts back a library of exactly the wanted size under a new name, since the pass before
        // deleted its own. The recursion starts at 0 and stops at size - 1: for 2,000 problems i
        // runs from 0 to 1999.
        b.db->exec(
            QStringLiteral(
                "INSERT INTO Table3 (Chapter) VALUES ('%1');"
                "WITH RECURSIVE p(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM p WHERE i < %2)"
                " INSERT INTO Table2 (type, num1, num2, answer, week, problems)"
                " SELECT 'add', i % 10, 1, i % 10 + 1, '%1', '' FROM p;")
                .arg(name)
                .arg(size - 1));
        // Loaded after the insert, so that the new library is in the list from which it is chosen
        // by name.
        deletion.load();
        deletion.choose(int(deletion.libraries().indexOf(name)));
        // The Yes is laid ready before the clock starts again, so deleteChosen() gets its answer
        // without waiting for anyone.
        b.dialogs.answers = {Dialogs::Answer::Yes};
        state.ResumeTiming();
        deletion.deleteChosen();
        form->repaint();
        state.PauseTiming();
        // Checks the database file itself, with the clock stopped: no problem may still carry the
        // name of the deleted library.
        if (b.db->exec(QStringLiteral("SELECT 1")) &&
            test::storedValue(
                b.app.dbPath(),
                QStringLiteral("SELECT count(*) FROM Table2 WHERE week = '%1'").arg(name)) !=
                QLatin1String("0"))
            state.SkipWithError("the library was not deleted");
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(OpenToFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(NextRecord)->Unit(benchmark::kMicrosecond);
BENCHMARK(SaveChangedRecord)->Unit(benchmark::kMicrosecond);
// The number of passes is fixed because the untimed refill is costly: left to itself, the library
// would choose a count from the measured part alone and might insert the rows many more times.
BENCHMARK(DeleteLibrary)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(DeleteLibrary)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
