// The library editor's rules on a copy of the shipped database and the real character service
// (silent): the answer worked out from the numbers, Save and its refusals, the type-ahead,
// library lookup and creation, New, Edit and Cancel, nothing stored but by Save, a way out of
// every state, browsing, the library list's question, the main window's apologies, the tour
// and what it leaves the person, and the deletion of libraries.
#include "librarydeletion.h"
#include "libraryeditor.h"
#include "maincommands.h"
#include "problemanswer.h"
#include "tutorfixture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace nivra;
using namespace Qt::StringLiterals;
using C = LibraryEditor::Control;

namespace {

// Fixture for one editor under test. open() fills it, type() and run() act as the person, and the
// query helpers read back what was stored. The base class must outlive both windows, because the
// editor is built on its database, state, dialogs and character service. Tests therefore create an
// Editor as a local and let it take everything down in reverse order.
struct Editor : test::TutorFixture
{
    // Null until open() has got past setUp(). A test that calls setUp() alone, as openingApology
    // does, must not touch it or the helpers that go through it.
    std::unique_ptr<LibraryEditor> editor;
    // Declared after editor so that it is destroyed first, since it is built on a reference to the
    // editor. It stays null until the tour asks for the deletion window or a test makes one
    // itself, so a non-null value after a tour shows that the tour got that far.
    std::unique_ptr<LibraryDeletion> deletion;
    // Control names in the order the editor asked for the focus, including requests made during
    // load(). Tests that look at the first request clear it beforehand.
    QStringList focus;

    // Prepares the database with the extra SQL and builds the editor on it. Returns an empty
    // string on success and the reason otherwise, which OPEN turns into a test failure. Both
    // signals are connected before load(), so nothing the editor emits while loading is missed.
    QString open(const QString &sql = {})
    {
        const QString failure = setUp(sql);
        if (!failure.isEmpty())
            return failure;
        editor = std::make_unique<LibraryEditor>(*db, *state, dialogs, trace->service);
        // The editor is also the context object, so the connection ends with it. The lambda holds
        // the address of this fixture, which therefore has to stay where it was when open() ran.
        QObject::connect(editor.get(), &LibraryEditor::focusRequested, editor.get(),
                         [this](C c) { focus << LibraryEditor::controlName(c); });
        // The tour opens the deletion window: here its rules, on the editor's sets.
        QObject::connect(editor.get(), &LibraryEditor::deleteLibraryRequested, editor.get(),
                         [this] {
                             // A second request reuses the existing window and does not load it
                             // again.
                             if (!deletion) {
                                 deletion = std::make_unique<LibraryDeletion>(*editor);
                                 deletion->load();
                             }
                         });
        editor->load();
        return {};
    }
    // Types into a box as a person does: the key presses, then the box is left.
    void type(C box, const QString &text)
    {
        // The editor is given the text the box held before the key, then the whole new text, then
        // the loss of focus. The key is the same A whatever is typed, because the content arrives
        // through boxEdited(). An empty text clears the box.
        editor->keyPressed(box, Qt::Key_A, u"a"_s, editor->text(box));
        editor->boxEdited(box, text);
        // Leaving the box is what triggers the working out of the answer for a number box and the
        // check of the name for the library box. A test that needs an edit still under way has to
        // skip this step, as "poke" does.
        editor->focusLost(box);
    }
    // The person's steps, by word: the commands, the options ("add" ...), "box=text" typed into
    // a box (num1, num2, answer, week) and left, "poke=text" written into the first number
    // box without leaving it, "leave" for leaving the library box, "library=row" for a
    // click on the library list and "yes" to answer the next question Yes.
    void run(const QString &steps)
    {
        // The three tables and the words tested by hand below share one vocabulary. A word is
        // looked up among the commands first, then the options, then the boxes, so a new word must
        // not already be in use.
        const QHash<QString, C> boxes{{u"num1"_s, C::txtWord},
                                      {u"num2"_s, C::txtWord2},
                                      {u"answer"_s, C::txtWordAnswer},
                                      {u"week"_s, C::txtWeek}};
        const QHash<QString, C> options{{u"add"_s, C::optAdd},
                                        {u"sub"_s, C::optSub},
                                        {u"times"_s, C::optTimes},
                                        {u"div"_s, C::optDiv}};
        // Pointers to member functions let one lookup call any command that takes no argument.
        // Commands with an argument, such as libraryClicked(), need a branch of their own.
        const QHash<QString, void (LibraryEditor::*)()> commands{
            {u"new"_s, &LibraryEditor::newProblem}, {u"cancel"_s, &LibraryEditor::cancel},
            {u"next"_s, &LibraryEditor::next},      {u"back"_s, &LibraryEditor::back},
            {u"first"_s, &LibraryEditor::first},    {u"last"_s, &LibraryEditor::last},
            {u"edit"_s, &LibraryEditor::edit},      {u"lock"_s, &LibraryEditor::lock},
            {u"save"_s, &LibraryEditor::save},      {u"showall"_s, &LibraryEditor::showAll},
            {u"exit"_s, &LibraryEditor::exit},      {u"tour"_s, &LibraryEditor::startTour}};
        // Steps are separated by blanks, so a value cannot contain one; tests that need blanks
        // inside a name call type() directly. Empty parts are skipped, which lets callers join
        // step strings without minding extra blanks.
        for (const QString &step : steps.split(u' ', Qt::SkipEmptyParts)) {
            // "num1=5" gives the word "num1" and the value "5". "week=" gives an empty value and
            // so clears the library box, while a plain "save" has no value at all.
            const QString word = step.section(u'=', 0, 0);
            const QString value = step.section(u'=', 1);
            if (commands.contains(word))
                (editor.get()->*commands.value(word))();
            else if (options.contains(word))
                editor->optionClicked(options.value(word));
            else if (boxes.contains(word))
                type(boxes.value(word), value);
            else if (word == u"poke") {
                // The same start as type() but without focusLost(), so the answer is not worked
                // out and the edit is still in the middle of the box when the next step comes.
                editor->keyPressed(C::txtWord, Qt::Key_A, u"a"_s, editor->text(C::txtWord));
                editor->boxEdited(C::txtWord, value);
            } else if (word == u"leave")
                editor->focusLost(C::txtWeek);
            else if (word == u"library")
                editor->libraryClicked(value.toInt());
            else if (word == u"yes")
                dialogs.answers << Dialogs::Answer::Yes;
            else
                QTest::qFail(qPrintable(u"unknown step "_s + step), __FILE__, __LINE__);
        }
    }
    // Asks the database file by its path and not the editor's record sets, so a change that is
    // only pending in memory does not show. Several callers give a query with ORDER BY ... DESC
    // and no LIMIT and count on the value of the first row.
    QString sql(const QString &query) const { return test::storedValue(app.dbPath(), query); }
    // The names joined by a bar in the order the table yields them. createLibraryTrims relies on a
    // new library coming last, so that the expected text is the old one with "|Shelf" added.
    QString libraries() const { return sql(u"SELECT group_concat(Chapter, '|') FROM Table3"_s); }
    // The count comes back as text. Compare it with a text, or convert it with toInt() before
    // doing sums.
    QString count(const QString &table) const { return sql(u"SELECT count(*) FROM "_s + table); }
    // Every column of every problem, as stored.
    QString problems() const
    {
        // quote() keeps NULL, an empty text and a number apart. Without it a single NULL column
        // would turn the joined row into NULL, and group_concat would leave that row out. The
        // sorted subquery fixes the order of the rows. sqlite_sequence is added because it
        // remembers the last id handed out in AUTOINCREMENT tables, so a row inserted and deleted
        // again still shows as a difference.
        return sql(u"SELECT group_concat(quote(id) || quote(type) || quote(num1) || quote(num2) ||"
                   " quote(answer) || quote(correct) || quote(snoop) || quote(elephant) ||"
                   " quote(week) || quote(problems) || quote(Cap) || quote(words), '|') FROM"
                   " (SELECT * FROM Table2 ORDER BY rowid)"_s) +
               sql(u"SELECT group_concat(name || seq) FROM sqlite_sequence"_s);
    }
    // Titles of the boxes shown since dialogs.asked was last cleared, oldest first.
    QStringList titles() const
    {
        QStringList t;
        for (const auto &asked : dialogs.asked)
            t << asked.title;
        return t;
    }
};

// A macro and not a function, because QVERIFY2 leaves the function it stands in: only when
// expanded inside the test itself does a failed setup end that test. The variable arguments make
// the SQL optional, and the do-while makes the whole a single statement.
#define OPEN(fixture, ...)                                                                         \
    do {                                                                                           \
        const QString failure = (fixture).open(__VA_ARGS__);                                       \
        QVERIFY2(failure.isEmpty(), qPrintable(failure));                                          \
    } while (false)

// Numeric in form, far beyond the range of a problem's numbers, and longer than a box can hold, so
// one constant serves the tests of all three limits.
const QString k500Digits = QString(500, u'9');

} // namespace

// Qt Test calls the private slots in the order declared, and runs a slot once for each row that
// its _data partner adds. Each test that needs a database builds its own Editor, so no row sees
// what another one changed. answer() and numeric() call the problemanswer functions directly and
// need no fixture.
class TestLibraryEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answer_data();
    void answer();
    void numeric_data();
    void numeric();
    void answerInTheEditor_data();
    void answerInTheEditor();
    void saveRefusals_data();
    void saveRefusals();
    void saveStoresANewProblem();
    void saveStoresAChange();
    void saveFailingKeepsNoLibrary();
    void typeAhead_data();
    void typeAhead();
    void lookup_data();
    void lookup();
    void newThenCancel_data();
    void newThenCancel();
    void changingCanBeCancelled();
    void recordSetStoresOnlyOnSave_data();
    void recordSetStoresOnlyOnSave();
    void nothingStoredButBySave_data();
    void nothingStoredButBySave();
    void editKeepsTheProblemsOwnType_data();
    void editKeepsTheProblemsOwnType();
    void everyStateHasAWayOut_data();
    void everyStateHasAWayOut();
    void cancelLandsOnARowThatExists_data();
    void cancelLandsOnARowThatExists();
    void createLibraryTrims_data();
    void createLibraryTrims();
    void tourNeverDropsTypedText_data();
    void tourNeverDropsTypedText();
    void tourGivesWayToThePerson_data();
    void tourGivesWayToThePerson();
    void navigation_data();
    void navigation();
    void sign_data();
    void sign();
    void emptyLibraryQuestion_data();
    void emptyLibraryQuestion();
    void openingApology_data();
    void openingApology();
    void tourRunsToItsEnd();
    void tourStops();
    void tourWaitsForTheLearnersBox();
    void protectedNames_data();
    void protectedNames();
    void deletionRemovesExactlyTheLibrary();
    void deletionFailingHalfWayRemovesNothing();
    void deletionDeclinedOrEmpty_data();
    void deletionDeclinedOrEmpty();
};

// num1 | num2 | code | the answer worked out, or "!" and the number at fault (first, second,
// operation) and a piece of the line that says why.
void TestLibraryEditor::answer_data()
{
    QTest::addColumn<QString>("num1");
    QTest::addColumn<QString>("num2");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");

    // Appended to the expected text where the refusal has to quote both limits. Rows that leave it
    // out check only a shorter piece of the same kind of message.
    const QString range = u"Numbers in a problem can go from -32768 to 32767."_s;
    const QString whole = u"whole numbers only"_s;
    QTest::newRow("8 div 2") << u"8"_s << u"2"_s << u"div"_s << u"4"_s;
    // 7 divided by 2 leaves 1 over. The refusal blames the second number, and the editor sends the
    // focus to the box of the number at fault, as the 10 div 3 row of saveRefusals shows.
    QTest::newRow("7 div 2 is uneven")
        << u"7"_s << u"2"_s << u"div"_s << u"!second 7 \u00F7 2 does not come out even"_s;
    QTest::newRow("10 div 3 is uneven")
        << u"10"_s << u"3"_s << u"div"_s << u"!second 10 \u00F7 3 does not come out even"_s;
    QTest::newRow("-12 div 4") << u"-12"_s << u"4"_s << u"div"_s << u"-3"_s;
    QTest::newRow("5 div 0") << u"5"_s << u"0"_s << u"div"_s
                             << u"!second A number cannot be divided by 0."_s;
    QTest::newRow("0 div -5") << u"0"_s << u"-5"_s << u"div"_s << u"0"_s;
    // The one division of two numbers within the range whose result leaves it: -32768 / -1 is
    // 32768, one more than the largest number allowed. The first number is blamed, as in the other
    // rows where the answer is out of range.
    QTest::newRow("-32768 div -1 beyond the range")
        << u"-32768"_s << u"-1"_s << u"div"_s << u"!first The answer 32768 is too big. "_s + range;
    // The stored code for a multiplication is "time", although the option is called optTimes. 200
    // x 200 = 40000 is over 32767.
    QTest::newRow("200 times 200")
        << u"200"_s << u"200"_s << u"time"_s << u"!first The answer 40000 is too big. "_s + range;
    // 181 x 181 = 32761 is the largest square that still fits; 182 x 182 would be 33124.
    QTest::newRow("181 times 181") << u"181"_s << u"181"_s << u"time"_s << u"32761"_s;
    // This number does not fit in 32 bits either, so a reading that wrapped round could pass for a
    // small number. It must be refused as a number that is too big before any sum is done.
    QTest::newRow("1000000000000 + 3") << u"1000000000000"_s << u"3"_s << u"add"_s
                                       << u"!first The first number is too big. "_s + range;
    QTest::newRow("-1000000000000 + 3") << u"-1000000000000"_s << u"3"_s << u"add"_s
                                        << u"!first The first number is too small. "_s + range;
    // Numeric in form, so the refusal is "whole numbers only" and not "must hold a number", which
    // is kept for text such as 12abc that is no number at all.
    QTest::newRow("1e3 + 3") << u"1e3"_s << u"3"_s << u"add"_s << u"!first "_s + whole;
    QTest::newRow("2.5 is no whole number")
        << u"2.5"_s << u"0"_s << u"add"_s << u"!first "_s + whole;
    // The way the number is written decides: 3.0 is refused although its value is whole.
    QTest::newRow("3.0 is no whole number")
        << u"3"_s << u"3.0"_s << u"add"_s << u"!second "_s + whole;
    QTest::newRow("letters") << u"abc"_s << u"5"_s << u"add"_s << u"!first must hold a number"_s;
    QTest::newRow("empty first") << QString() << u"5"_s << u"add"_s << u"!first must hold"_s;
    QTest::newRow("empty second") << u"4"_s << QString() << u"time"_s << u"!second must hold"_s;
    QTest::newRow("blanks around") << u"  12 "_s << u"\t3"_s << u"add"_s << u"15"_s;
    // 5 - (-3) = 8. A leading sign is accepted on either number, and the plus is dropped from the
    // number that is kept.
    QTest::newRow("signs") << u"+5"_s << u"-3"_s << u"sub"_s << u"8"_s;
    // 7 x 0 = 0. The numbers kept must read "7" and "0", without the zeros in front and without a
    // minus on the zero.
    QTest::newRow("leading zeros") << u"007"_s << u"-0"_s << u"time"_s << u"0"_s;
    QTest::newRow("12 then letters") << u"12abc"_s << u"3"_s << u"add"_s << u"!first must hold"_s;
    // U+0663 is a digit in Unicode but not one of 0 to 9, so a test by Unicode digit class would
    // wrongly let it through.
    QTest::newRow("arabic-indic digit") << u"\u0663"_s << u"1"_s << u"add"_s << u"!first must"_s;
    QTest::newRow("--4") << u"--4"_s << u"1"_s << u"sub"_s << u"!first must hold"_s;
    QTest::newRow("0x10") << u"0x10"_s << u"3"_s << u"add"_s << u"!first must hold"_s;
    QTest::newRow("500 digits") << k500Digits << u"1"_s << u"add"_s << u"!first too big"_s;
    // The value is too small for a double and would be rounded to exactly 0, which looks whole.
    // The row makes sure that the refusal does not depend on such a conversion.
    QTest::newRow("500 zeros and a one")
        << u"0."_s + QString(500, u'0') + u"1"_s << u"2"_s << u"add"_s << u"!first "_s + whole;
    QTest::newRow("emoji") << u"\U0001F600"_s << u"4"_s << u"add"_s << u"!first must hold"_s;
    QTest::newRow("sum beyond the range")
        << u"32767"_s << u"1"_s << u"add"_s << u"!first too big"_s;
    // -32767 - 1 = -32768 is still allowed, while the next row goes one lower to -32769. Together
    // they pin the lower limit exactly.
    QTest::newRow("difference at the bottom") << u"-32767"_s << u"1"_s << u"sub"_s << u"-32768"_s;
    QTest::newRow("difference below the bottom")
        << u"-32768"_s << u"1"_s << u"sub"_s << u"!first The answer -32769 is too small."_s;
    // With both numbers good and the code unknown, the fault is the operation, so neither number
    // box is blamed.
    QTest::newRow("unknown code") << u"2"_s << u"3"_s << u"pow"_s << u"!operation Please choose"_s;
}

void TestLibraryEditor::answer()
{
    QFETCH(QString, num1);
    QFETCH(QString, num2);
    QFETCH(QString, code);
    QFETCH(QString, expected);
    const problemanswer::Worked worked = problemanswer::work(num1, num2, code);
    // A leading "!" marks a row that expects a refusal. All other rows expect success, an exact
    // answer and an empty refusal text.
    if (!expected.startsWith(u'!')) {
        QVERIFY2(worked.ok(), qPrintable(worked.refusal));
        QCOMPARE(worked.answer, expected);
        QVERIFY(worked.refusal.isEmpty());
        // The numbers are kept as they are read.
        QCOMPARE(worked.first, QString::number(num1.trimmed().toInt()));
        QCOMPARE(worked.second, QString::number(num2.trimmed().toInt()));
        return;
    }
    // "!second 7 ÷ 2 does not come out even" splits into the fault "second" and the reason "7 ÷ 2
    // does not come out even". Both cuts are made at the first blank, so the fault has to be a
    // single word.
    const QString fault = expected.mid(1).section(u' ', 0, 0);
    const QString why = expected.section(u' ', 1);
    // Indexed by the value of worked.fault, so the words must stay in the order of that
    // enumeration. A new kind of fault needs its word here, or the lookup runs past the end.
    const char *const faults[] = {"none", "first", "second", "operation"};
    QCOMPARE(QLatin1String(faults[worked.fault]), fault);
    // Only a piece of the sentence is looked for, so the wording around it may change without
    // touching the table.
    QVERIFY2(worked.refusal.contains(why), qPrintable(worked.refusal));
    QVERIFY(worked.answer.isEmpty());
}

void TestLibraryEditor::numeric_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("numeric");
    QTest::newRow("whole") << u"12"_s << true;
    QTest::newRow("blanks around") << u"  -3.5 "_s << true;
    // isNumeric() is wider than what a problem accepts: an exponent or a decimal point passes here
    // and is refused later by work() for not being whole.
    QTest::newRow("exponent") << u"1e5"_s << true;
    QTest::newRow("signed exponent") << u"2.5E-3"_s << true;
    QTest::newRow("point only after") << u"5."_s << true;
    QTest::newRow("point first") << u".5"_s << true;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("blanks") << u"   "_s << false;
    QTest::newRow("12 then letters") << u"12abc"_s << false;
    QTest::newRow("double sign") << u"--4"_s << false;
    QTest::newRow("hex") << u"0x10"_s << false;
    QTest::newRow("arabic-indic digit") << u"\u0663"_s << false;
    QTest::newRow("emoji") << u"\U0001F600"_s << false;
    // At least one digit is needed beside the point, so "5." and ".5" pass while "." does not. An
    // exponent needs digits of its own in the same way.
    QTest::newRow("point alone") << u"."_s << false;
    QTest::newRow("exponent without digits") << u"1e"_s << false;
    // Size plays no part in this check; the range is tested by work().
    QTest::newRow("500 digits") << k500Digits << true;
}

void TestLibraryEditor::numeric()
{
    QFETCH(QString, text);
    QFETCH(bool, numeric);
    QCOMPARE(problemanswer::isNumeric(text), numeric);
}

// Leaving any number box computes the answer from the option's type, in the editor's box.
void TestLibraryEditor::answerInTheEditor_data()
{
    // The option travels through the table as an int and is cast back to C in the test.
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("num1");
    QTest::addColumn<QString>("num2");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // The typed 9 is replaced by 8 / 2 = 4 as soon as the answer box is left.
    QTest::newRow("8 div 2") << int(C::optDiv) << u"8"_s << u"2"_s << u"9"_s << u"4"_s;
    // The answer box never keeps an old answer beside numbers that give none.
    QTest::newRow("7 div 2 shows no answer")
        << int(C::optDiv) << u"7"_s << u"2"_s << u"9"_s << QString();
    QTest::newRow("2 div 0 shows no answer")
        << int(C::optDiv) << u"2"_s << u"0"_s << u"9"_s << QString();
    QTest::newRow("200 times 200 shows no answer")
        << int(C::optTimes) << u"200"_s << u"200"_s << u"0"_s << QString();
    // 9 - 4 = 5 takes the place of the 7, so a wrong answer typed by hand does not survive leaving
    // the box.
    QTest::newRow("typed answer replaced")
        << int(C::optSub) << u"9"_s << u"4"_s << u"7"_s << u"5"_s;
    QTest::newRow("500 digits typed are cut to the box")
        << int(C::optAdd) << k500Digits << u"1"_s << u"9"_s << QString();
}

void TestLibraryEditor::answerInTheEditor()
{
    QFETCH(int, option);
    QFETCH(QString, num1);
    QFETCH(QString, num2);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    Editor f;
    OPEN(f);
    // New has to come first, since the boxes are read-only while browsing. The option follows
    // before any number is typed, so that each box left already has an operation to work with.
    f.editor->newProblem();
    f.editor->optionClicked(C(option));
    f.type(C::txtWord, num1);
    f.type(C::txtWord2, num2);
    // The answer box is left last, after a value was typed into it, so the comparison shows what
    // the editor puts there in place of the typed text.
    f.type(C::txtWordAnswer, typed);
    QCOMPARE(f.editor->text(C::txtWordAnswer), expected);
    // However long the text typed, the first number box keeps at most kBoxLength characters.
    QVERIFY(f.editor->text(C::txtWord).size() <= LibraryEditor::kBoxLength);
}

// Each refusal: the boxes | the option | the box titles asked | what was said | the focus.
// Save stays enabled and the navigation disabled after every one.
void TestLibraryEditor::saveRefusals_data()
{
    // Four texts in the order first number, second number, answer, library. "-" stands for a box
    // left empty, which keeps it apart from a box filled with blanks.
    QTest::addColumn<QStringList>("boxes");
    // ControlCount is no real control and means here that no option is clicked.
    QTest::addColumn<int>("option");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("focus");

    const QString toeNails =
        u"Hey ! Sam Are you typing with your toe nails? That is no number sport."_s;
    // A box whose text is no number at all is reported by the character as well as by a message
    // under this title. Numbers that are well formed but give no usable answer come under the
    // title "Nivra Math" and have no speech to check.
    const QStringList numberBox{u"Nivra Speaks"_s};
    QTest::newRow("12 followed by letters")
        << QStringList{u"12abc"_s, u"3"_s, u"15"_s, u"Nivra"_s} << int(C::optAdd) << numberBox
        << toeNails << u"txtWord"_s;
    QTest::newRow("second not a number")
        << QStringList{u"12"_s, u"x"_s, u"15"_s, u"Nivra"_s} << int(C::optAdd) << numberBox
        << u"Hey! Sam That is not a number buddy"_s << u"txtWord2"_s;
    // The answer is worked out by Save: left empty, it is no refusal of its own.
    QTest::newRow("answer left empty, no option")
        << QStringList{u"12"_s, u"3"_s, u"-"_s, u"Nivra"_s} << int(C::ControlCount)
        << QStringList{u"Larkmoor Nivra Math"_s} << QString() << QString();
    const QStringList worked{u"Nivra Math"_s};
    QTest::newRow("200 x 200 via Tab") << QStringList{u"200"_s, u"200"_s, u"0"_s, u"Nivra"_s}
                                       << int(C::optTimes) << worked << QString() << u"txtWord"_s;
    // The typed answer 103 does not help: Save works the problem out again and refuses it because
    // of the first number.
    QTest::newRow("1000000000000 + 3")
        << QStringList{u"1000000000000"_s, u"3"_s, u"103"_s, u"Nivra"_s} << int(C::optAdd) << worked
        << QString() << u"txtWord"_s;
    QTest::newRow("5 div 0") << QStringList{u"5"_s, u"0"_s, u"99"_s, u"Nivra"_s} << int(C::optDiv)
                             << worked << QString() << u"txtWord2"_s;
    QTest::newRow("1e3 + 3") << QStringList{u"1e3"_s, u"3"_s, u"4"_s, u"Nivra"_s} << int(C::optAdd)
                             << worked << QString() << u"txtWord"_s;
    QTest::newRow("10 div 3") << QStringList{u"10"_s, u"3"_s, u"3.33333333333333"_s, u"Nivra"_s}
                              << int(C::optDiv) << worked << QString() << u"txtWord2"_s;
    QTest::newRow("arabic-indic digit") << QStringList{u"\u0663"_s, u"3"_s, u"3"_s, u"Nivra"_s}
                                        << int(C::optAdd) << numberBox << toeNails << u"txtWord"_s;
    QTest::newRow("--4") << QStringList{u"--4"_s, u"3"_s, u"3"_s, u"Nivra"_s} << int(C::optAdd)
                         << numberBox << toeNails << u"txtWord"_s;
    QTest::newRow("0x10") << QStringList{u"0x10"_s, u"3"_s, u"3"_s, u"Nivra"_s} << int(C::optAdd)
                          << numberBox << toeNails << u"txtWord"_s;
    QTest::newRow("emoji") << QStringList{u"\U0001F600"_s, u"3"_s, u"3"_s, u"Nivra"_s}
                           << int(C::optAdd) << numberBox << toeNails << u"txtWord"_s;
    // Two titles are listed but only the last is compared. The first belongs to the question asked
    // when the library box is left empty, and the test clears that away before Save; the second is
    // the refusal of Save itself.
    QTest::newRow("no library") << QStringList{u"12"_s, u"3"_s, u"15"_s, u"-"_s} << int(C::optAdd)
                                << QStringList{u"Nivra Math"_s, u"Larkmoor Speaks"_s} << QString()
                                << u"txtWeek"_s;
    // A name made only of blanks counts as no name, so this row expects the same as the one before
    // it.
    QTest::newRow("library of blanks")
        << QStringList{u"12"_s, u"3"_s, u"15"_s, u"   "_s} << int(C::optAdd)
        << QStringList{u"Nivra Math"_s, u"Larkmoor Speaks"_s} << QString() << u"txtWeek"_s;
    // Nothing was said and no focus is listed, so the test skips both checks for this row. An
    // empty column means "not checked" and not "nothing happened".
    QTest::newRow("no option") << QStringList{u"12"_s, u"3"_s, u"15"_s, u"Nivra"_s}
                               << int(C::ControlCount) << QStringList{u"Larkmoor Nivra Math"_s}
                               << QString() << QString();
}

void TestLibraryEditor::saveRefusals()
{
    QFETCH(QStringList, boxes);
    QFETCH(int, option);
    QFETCH(QStringList, titles);
    QFETCH(QString, said);
    QFETCH(QString, focus);
    Editor f;
    OPEN(f);
    // Taken before New, so the comparison at the end covers everything from opening the problem to
    // the refused Save.
    const QString before = f.problems();
    f.editor->newProblem();
    if (option != int(C::ControlCount))
        f.editor->optionClicked(C(option));
    // This order must match the order of the texts in the "boxes" column.
    const C order[] = {C::txtWord, C::txtWord2, C::txtWordAnswer, C::txtWeek};
    for (int i = 0; i < 4; ++i)
        f.type(order[i], boxes.at(i) == u"-" ? QString() : boxes.at(i));
    // An answer typed last is not recomputed before Save, as when Save is clicked at once.
    if (boxes.at(2) != u"-")
        f.editor->boxEdited(C::txtWordAnswer, boxes.at(2));
    // Leaving the boxes may already have asked, moved the focus or made the character speak.
    // Clearing the lists, and reading requests() once to empty it, leaves only what Save itself
    // causes.
    f.dialogs.asked.clear();
    f.focus.clear();
    f.requests();
    f.editor->save();

    QCOMPARE(f.titles(), titles.mid(titles.size() - 1));
    if (!said.isEmpty())
        QCOMPARE(f.requests(), (QStringList{u"play Uncertain"_s, u"speak "_s + said}));
    // value(0) gives an empty string when no focus was asked for, so a missing request shows as a
    // failed comparison and not as an access beyond the list. Only the first request counts.
    if (!focus.isEmpty())
        QCOMPARE(f.focus.value(0), focus);
    QVERIFY(f.editor->state(C::cmdSave).enabled);
    QVERIFY(!f.editor->state(C::cmdNext).enabled);
    // The refused problem can be put right, or left by Cancel; nothing else is open.
    QVERIFY(f.editor->state(C::cmdCancel).enabled);
    QVERIFY(!f.editor->state(C::cmdShowAll).enabled && !f.editor->state(C::List2).enabled);
    if (said.isEmpty())
        QVERIFY(f.editor->state(C::optAdd).enabled);
    // Called directly although its button is disabled: the command itself must leave the new
    // problem pending, not just the button.
    f.editor->showAll();
    QVERIFY(f.editor->Data1().newPending());
    QCOMPARE(f.problems(), before);
    // The four shipped libraries and no more. In most rows "Nivra" was typed as a new library, and
    // a refused Save must not create it.
    QCOMPARE(f.count(u"Table3"_s), u"4"_s);
}

void TestLibraryEditor::saveStoresANewProblem()
{
    Editor f;
    OPEN(f);
    const QString rows = f.count(u"Table2"_s);
    f.editor->newProblem();
    QCOMPARE(f.editor->txtLook(), u"New"_s);
    f.editor->optionClicked(C::optDiv);
    f.type(C::txtWord, u"8"_s);
    f.type(C::txtWord2, u"2"_s);
    // The name has 23 characters and the box keeps 20, so "_Facts" becomes "_Fa". The quotes, the
    // percent sign and the underscore would upset a query that pasted the name in or compared it
    // with LIKE.
    f.type(C::txtWeek, u"O'Brien's \"100%\" _Facts"_s);
    f.requests();
    f.editor->save();
    QCOMPARE(f.count(u"Table2"_s).toInt(), rows.toInt() + 1);
    // No answer was typed, so the 4 comes from the editor. correct, snoop and elephant must stay
    // NULL for a new problem, and they are quoted because joining a bare NULL would make the whole
    // line NULL. Cap has to be 0.
    QCOMPARE(f.sql(u"SELECT type || '|' || num1 || '|' || num2 || '|' || answer || '|' || week || "
                   "'|' || problems || '|' || quote(correct) || quote(snoop) || quote(elephant) || "
                   "Cap FROM Table2 ORDER BY id DESC"_s),
             u"div|8|2|4|O'Brien's \"100%\" _Fa|8 \u00F7 2 = 4|NULLNULLNULL0"_s);
    // Exactly one library row under the shortened name, the same name the problem carries in week.
    // The apostrophe is doubled because it stands inside an SQL literal.
    QCOMPARE(f.sql(u"SELECT count(*) FROM Table3 WHERE Chapter = 'O''Brien''s \"100%\" _Fa'"_s),
             u"1"_s);
    // Browsing again, on the new problem, the last of the set.
    QCOMPARE(f.editor->txtLook(), u"Old"_s);
    QCOMPARE(f.editor->text(C::txtProblems), u"8 \u00F7 2 = 4"_s);
    // Save leads back to the browsing configuration: the buttons swap, the boxes close and the
    // options are off.
    QVERIFY(f.editor->state(C::cmdNext).enabled && !f.editor->state(C::cmdSave).enabled);
    QVERIFY(f.editor->state(C::txtWord).readOnly && f.editor->state(C::txtWeek).readOnly);
    QVERIFY(!f.editor->state(C::optAdd).enabled && !f.editor->state(C::cmdLock).visible);
    QCOMPARE(f.requests(), QStringList{u"play Write"_s});
    QCOMPARE(f.focus.last(), u"cmdNew"_s);
    QVERIFY(f.editor->libraries().contains(u"O'Brien's \"100%\" _Fa"_s));
}

void TestLibraryEditor::saveStoresAChange()
{
    Editor f;
    OPEN(f);
    f.editor->last();
    // txtReturn1 holds the id of the problem shown. It is noted before the edit so that the stored
    // row can be found without relying on what the editor shows after Save.
    const QString id = f.editor->txtReturn1();
    f.editor->edit();
    QVERIFY(f.editor->state(C::cmdLock).visible && !f.editor->state(C::cmdEdit).visible);
    f.editor->optionClicked(C::optTimes);
    f.type(C::txtWord, u"9"_s);
    f.editor->save();
    // Only the option and the first number were changed. The second number, 12, is the stored one,
    // and 9 x 12 = 108 shows that the answer and the problem text were both made anew.
    QCOMPARE(f.sql(u"SELECT type || ' ' || num1 || ' ' || answer || ' ' || problems FROM Table2 "
                   "WHERE id = "_s +
                   id),
             u"time 9 108 9 x 12 = 108"_s);
}

// A new library and its problem are kept together: a problem that cannot be stored leaves no
// library behind, and the edit can be tried again or left.
void TestLibraryEditor::saveFailingKeepsNoLibrary()
{
    Editor f;
    // The trigger lets the library be inserted and stops the problem. In SQLite, RAISE(ABORT)
    // undoes only the statement that failed, so the library disappears only if the editor undoes
    // both writes together.
    OPEN(f, u"CREATE TRIGGER full BEFORE INSERT ON Table2"
            " BEGIN SELECT RAISE(ABORT, 'the disk is full'); END;"_s);
    const QString table = f.problems();
    const QString libraries = f.libraries();
    // "Shelf" is not among the libraries yet, so this Save has two rows to write, one in each
    // table.
    f.run(u"new add num1=2 num2=3 week=Shelf save"_s);
    QCOMPARE(f.problems(), table);
    QCOMPARE(f.libraries(), libraries);
    QCOMPARE(f.dialogs.asked.size(), 1);
    QVERIFY2(f.dialogs.asked.last().text.contains(u"the disk is full"_s),
             qPrintable(f.dialogs.asked.last().text));
    // A failed Save leaves the edit open with the typed numbers still in the boxes; nothing is
    // thrown away until the person chooses Cancel.
    QVERIFY(f.editor->state(C::cmdSave).enabled && f.editor->state(C::cmdCancel).enabled);
    QCOMPARE(f.editor->text(C::txtWord), u"2"_s);
    f.editor->cancel();
    QVERIFY(f.editor->state(C::cmdExit).enabled);
    QCOMPARE(f.problems(), table);
}

// The library box before the key | the libraries | the entry selected afterwards.
void TestLibraryEditor::typeAhead_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("selected");
    // "before" is the text in the box when the key arrives. The key itself is X in all rows and
    // plays no part in the match: "m" selects Multiplication although x was pressed.
    QTest::newRow("empty box selects nothing") << QString() << QString();
    QTest::newRow("one letter before") << u"m"_s << u"Multiplication"_s;
    QTest::newRow("case ignored") << u"sUB"_s << u"Subtraction"_s;
    // Both added libraries begin with N, and Nivra comes first in the list, so it wins over Nine
    // Times.
    QTest::newRow("first match wins") << u"n"_s << u"Nivra"_s;
    QTest::newRow("no match keeps nothing") << u"q"_s << QString();
}

void TestLibraryEditor::typeAhead()
{
    QFETCH(QString, before);
    QFETCH(QString, selected);
    Editor f;
    OPEN(f, u"INSERT INTO Table3 (Chapter) VALUES ('Nivra'), ('Nine Times');"_s);
    f.editor->keyPressed(C::txtWeek, Qt::Key_X, u"x"_s, before);
    // A negative row means that nothing is selected. It is turned into an empty string here
    // because it must not be used as an index.
    const int row = f.editor->selectedLibrary();
    QCOMPARE(row < 0 ? QString() : f.editor->libraries().at(row), selected);
}

// The name left in the library box | rows of Table3 after Save beyond the shipped four | the
// library the problem is stored in | the box asked when the library box was left. Leaving
// the box makes no library; the Save that keeps the problem does.
void TestLibraryEditor::lookup_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("week");
    QTest::addColumn<QString>("asked");
    QTest::newRow("addition finds Addition")
        << u"addition"_s << QString() << u"Addition"_s << QString();
    QTest::newRow("new name") << u"Nivra"_s << u"Nivra"_s << u"Nivra"_s << QString();
    QTest::newRow("quotes") << u"O'Brien\"s"_s << u"O'Brien\"s"_s << u"O'Brien\"s"_s << QString();
    QTest::newRow("percent") << u"100%"_s << u"100%"_s << u"100%"_s << QString();
    QTest::newRow("underscore") << u"_"_s << u"_"_s << u"_"_s << QString();
    // The name is cut to 20 characters before it is stored, and the library row and the problem's
    // week must both carry the same cut name.
    QTest::newRow("10,000 characters")
        << QString(10000, u'n') << QString(20, u'n') << QString(20, u'n') << QString();
    // After trimming, this is the shipped library, so no row is added and the problem is filed
    // under "Addition" as the shipped table spells it.
    QTest::newRow("blanks around a core name")
        << u" Addition "_s << QString() << u"Addition"_s << QString();
    QTest::newRow("blanks around a new name")
        << u"  Shelf\t"_s << u"Shelf"_s << u"Shelf"_s << QString();
    QTest::newRow("empty") << QString() << QString() << QString()
                           << u"Please Enter A Library Name."_s;
    QTest::newRow("blanks only") << u"   "_s << QString() << QString()
                                 << u"Please Enter A Library Name."_s;
}

void TestLibraryEditor::lookup()
{
    QFETCH(QString, name);
    QFETCH(QString, added);
    QFETCH(QString, week);
    QFETCH(QString, asked);
    Editor f;
    OPEN(f);
    // The shipped libraries have the row ids 1 to 4, so this lists only what the test added.
    // group_concat over no rows gives NULL, which ifnull turns into an empty text that can be
    // compared.
    const QString libraries =
        u"SELECT ifnull(group_concat(Chapter), '') FROM Table3 WHERE rowid > 4"_s;
    const QString rows = f.count(u"Table2"_s);
    f.editor->newProblem();
    f.editor->optionClicked(C::optAdd);
    f.type(C::txtWord, u"6"_s);
    f.type(C::txtWord2, u"6"_s);
    f.type(C::txtWeek, name);
    // Checked between leaving the box and Save, which separates the two moments: the name has been
    // accepted but no library exists yet.
    QCOMPARE(f.sql(libraries), QString());
    QCOMPARE(f.dialogs.asked.isEmpty() ? QString() : f.dialogs.asked.last().text, asked);
    if (!asked.isEmpty()) {
        // No box pulls the focus back; Save and Cancel are the ways on.
        QVERIFY(!f.focus.contains(u"txtWeek"_s));
        QVERIFY(!f.editor->state(C::txtWeek).readOnly && f.editor->state(C::cmdSave).enabled);
        QVERIFY(f.editor->state(C::cmdCancel).enabled);
        QVERIFY(!f.editor->state(C::cmdFirst).enabled && !f.editor->state(C::List2).enabled);
    }
    f.editor->save();
    QCOMPARE(f.sql(libraries), added);
    // An empty week in the table marks the rows where Save has to refuse, and then the number of
    // problems must not change.
    QCOMPARE(f.count(u"Table2"_s).toInt(), rows.toInt() + (week.isEmpty() ? 0 : 1));
    if (!week.isEmpty())
        QCOMPARE(f.sql(u"SELECT week FROM Table2 ORDER BY rowid DESC"_s), week);
    if (week.isEmpty())
        return;
    // Leaving it again while merely browsing adds nothing more and asks nothing.
    const qsizetype asks = f.dialogs.asked.size();
    // By now the box shows the saved problem and is read-only. Losing the focus in that state must
    // not start another lookup.
    f.editor->focusLost(C::txtWeek);
    QCOMPARE(f.sql(libraries), added);
    QCOMPARE(f.dialogs.asked.size(), asks);
}

// What came before New | the id shown after Cancel.
void TestLibraryEditor::newThenCancel_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("shown");
    // Three moves from problem 1 lead to id 4. Cancel normally goes to 601 and not back there; the
    // next row removes 601 and then expects 4.
    QTest::newRow("601 shown") << QString() << 3 << u"601"_s;
    QTest::newRow("601 missing: back where New began")
        << u"DELETE FROM Table2 WHERE id = 601"_s << 3 << u"4"_s;
}

void TestLibraryEditor::newThenCancel()
{
    QFETCH(QString, sql);
    QFETCH(int, before);
    QFETCH(QString, shown);
    Editor f;
    OPEN(f, sql);
    for (int i = 0; i < before; ++i)
        f.editor->next();
    const QString table = f.problems();
    f.editor->newProblem();
    QVERIFY(f.editor->state(C::cmdCancel).enabled);
    f.editor->optionClicked(C::optAdd);
    f.type(C::txtWord, u"5"_s);
    f.type(C::txtWord2, u"6"_s);
    f.editor->cancel();
    QCOMPARE(f.problems(), table);
    QCOMPARE(f.editor->txtReturn1(), shown);
    // txtReturn2 reads 601 in both rows, even where no such problem exists and the editor went
    // back to 4.
    QCOMPARE(f.editor->txtReturn2(), u"601"_s);
    QVERIFY(f.editor->state(C::cmdNext).enabled && !f.editor->state(C::cmdCancel).enabled);
    QVERIFY(!f.editor->Data1().newPending());
    // Back to browsing: nothing can be typed into the problem shown.
    for (C box : {C::txtWord, C::txtWord2, C::txtWordAnswer, C::txtWeek})
        QVERIFY(f.editor->state(box).readOnly);
    QVERIFY(!f.editor->state(C::optAdd).enabled && f.editor->state(C::cmdShowAll).enabled);
}

// Which columns an UPDATE of Table2 names, in order.
const QString kWrittenLog =
    u"CREATE TABLE written (col TEXT);"
    "CREATE TRIGGER w1 AFTER UPDATE OF type ON Table2 BEGIN INSERT INTO written VALUES ('type'); "
    "END;"
    "CREATE TRIGGER w2 AFTER UPDATE OF num1 ON Table2 BEGIN INSERT INTO written VALUES ('num1'); "
    "END;"
    "CREATE TRIGGER w3 AFTER UPDATE OF num2 ON Table2 BEGIN INSERT INTO written VALUES ('num2'); "
    "END;"
    "CREATE TRIGGER w4 AFTER UPDATE OF answer ON Table2 BEGIN INSERT INTO written VALUES "
    "('answer');"
    " END;"
    "CREATE TRIGGER w5 AFTER UPDATE OF week ON Table2 BEGIN INSERT INTO written VALUES ('week'); "
    "END;"
    "CREATE TRIGGER w6 AFTER UPDATE OF problems ON Table2 BEGIN INSERT INTO written VALUES"
    " ('problems'); END;"_s;

// The edit set's own moves, with a new row or a changed one pending: the move | the id then
// current ("" at end) | the rows of the set afterwards. Nothing reaches the table.
void TestLibraryEditor::recordSetStoresOnlyOnSave_data()
{
    QTest::addColumn<bool>("fromNew");
    QTest::addColumn<QString>("move");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("rows");
    // The tests start on the last of the 663 shipped problems. With a new row pending, one step
    // back is that last row, 663; with a changed row it is the one before, 662. The row count
    // stays 663 because a pending row is not part of it.
    for (bool fromNew : {true, false}) {
        const char *from = fromNew ? "new row" : "changed row";
        QTest::addRow("%s, first", from) << fromNew << u"first"_s << u"1"_s << 663;
        QTest::addRow("%s, last", from) << fromNew << u"last"_s << u"663"_s << 663;
        // The row before the new one is the last stored row.
        QTest::addRow("%s, back", from)
            << fromNew << u"back"_s << (fromNew ? u"663"_s : u"662"_s) << 663;
        QTest::addRow("%s, requery", from) << fromNew << u"requery"_s << u"1"_s << 663;
    }
    // Both a pending new row and the last stored row have nothing after them. The move still
    // succeeds but leaves the set at its end, where the id reads as an empty string.
    QTest::newRow("new row, next") << true << u"next"_s << QString() << 663;
    QTest::newRow("changed row, next") << false << u"next"_s << QString() << 663;
}

void TestLibraryEditor::recordSetStoresOnlyOnSave()
{
    QFETCH(bool, fromNew);
    QFETCH(QString, move);
    QFETCH(QString, shown);
    QFETCH(int, rows);
    Editor f;
    OPEN(f);
    const QString table = f.problems();
    ProblemSource &set = f.editor->Data1();
    QVERIFY(set.moveLast());
    if (fromNew)
        QVERIFY(set.addNew());
    // Makes the row pending, so each move that follows has something to drop.
    QVERIFY(set.setValue(u"num1"_s, u"77"_s));
    if (move == u"first")
        QVERIFY(set.moveFirst());
    else if (move == u"last")
        QVERIFY(set.moveLast());
    else if (move == u"back")
        QVERIFY(set.movePrevious());
    else if (move == u"next")
        QVERIFY(set.moveNext());
    else
        QVERIFY(set.reread());
    QCOMPARE(set.value(u"id"_s), shown);
    QCOMPARE(set.rowCount(), rows);
    // The move has discarded the pending row or change. It is neither stored nor carried along to
    // the next row.
    QVERIFY(!set.newPending() && !set.hasPending());
    // Closing is the last moment at which the set could still write, so the table is compared only
    // afterwards.
    set.close();
    QCOMPARE(f.problems(), table);
}

// The steps of a person (see Editor::run): whatever they do without a Save that stores, the
// problems, the libraries and every stored field stay as they were.
void TestLibraryEditor::nothingStoredButBySave_data()
{
    QTest::addColumn<QString>("steps");
    QTest::newRow("browsing") << u"next next back last back first next"_s;
    // The typing comes after Cancel, when the box is closed again. The following Next must not
    // take it for a change worth storing.
    QTest::newRow("New, Cancel, typing, Next") << u"new add num1=5 num2=6 cancel poke=77 next"_s;
    QTest::newRow("no library name, then Show All")
        << u"new add num1=5 num2=6 week= save showall"_s;
    QTest::newRow("a library typed, then Cancel") << u"new add num1=5 num2=6 week=Shelf cancel"_s;
    QTest::newRow("Edit, typing, Cancel, Next") << u"edit poke=9 times cancel next"_s;
    QTest::newRow("Edit, typing, Lock, Exit") << u"edit poke=9 lock exit next"_s;
    // The answer Yes is put in the queue before the click that asks the question. Rows count from
    // 0, so 4 is the Empty Shelf added behind the four shipped libraries, and the question starts
    // a new problem in it.
    QTest::newRow("the library question, Yes, Cancel") << u"yes library=4 num1=3 cancel"_s;
    // 7 / 2 is uneven, so Save refuses and the edit stays open until Cancel.
    QTest::newRow("a refused Save, then Cancel") << u"edit div num1=7 num2=2 save cancel"_s;
}

void TestLibraryEditor::nothingStoredButBySave()
{
    QFETCH(QString, steps);
    Editor f;
    // A stored problem text that browsing would recompose, and an empty library.
    OPEN(f, u"UPDATE Table2 SET problems = 'stale' WHERE id = 2;"
            "INSERT INTO Table3 (Chapter) VALUES ('Empty Shelf');"_s +
                kWrittenLog);
    const QString table = f.problems();
    const QString libraries = f.libraries();
    f.run(steps);
    QCOMPARE(f.problems(), table);
    QCOMPARE(f.libraries(), libraries);
    // An UPDATE trigger on a column fires when the statement names that column, even if the value
    // stays the same. This catches a rewrite with equal values, which comparing the tables cannot
    // show.
    QCOMPARE(f.sql(u"SELECT count(*) FROM written"_s), u"0"_s);
}

// The problem changed (by its id) | the first number typed | the option Edit must show | the
// row stored | the sign shown after Save | the columns written.
void TestLibraryEditor::editKeepsTheProblemsOwnType_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("num1");
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("sign");
    QTest::addColumn<QString>("written");
    // Problem 2 has 0 as its first number, so typing 5 gives 5 + 1 = 6. Only the number, the
    // answer and the text are written; type, num2 and week are not named in the update.
    QTest::newRow("an addition") << 2 << u"5"_s << int(C::optAdd) << u"add|5|1|6|5 + 1 = 6"_s
                                 << u"+"_s << u"answer,num1,problems"_s;
    QTest::newRow("a division") << 601 << u"90"_s << int(C::optDiv) << u"div|90|10|9|90 ÷ 10 = 9"_s
                                << u"÷"_s << u"answer,num1,problems"_s;
    // The typed " +09 " is stored as 9, and 9 x 7 = 63 is worked out from the tidied number.
    QTest::newRow("a multiplication, the number tidied")
        << 450 << u" +09 "_s << int(C::optTimes) << u"time|9|7|63|9 x 7 = 63"_s << u"x"_s
        << u"answer,num1,problems"_s;
    // Without a change, Save must not write a single column. The empty "stored" text tells the
    // test to expect the row exactly as it was.
    QTest::newRow("a subtraction, nothing changed")
        << 200 << QString() << int(C::optSub) << QString() << u"-"_s << QString();
}

void TestLibraryEditor::editKeepsTheProblemsOwnType()
{
    QFETCH(int, id);
    QFETCH(QString, num1);
    QFETCH(int, option);
    QFETCH(QString, stored);
    QFETCH(QString, sign);
    QFETCH(QString, written);
    Editor f;
    OPEN(f, kWrittenLog);
    const QString row = u"SELECT type || '|' || num1 || '|' || num2 || '|' || answer || '|' || "
                        "problems FROM Table2 WHERE id = %1"_s.arg(id);
    if (stored.isEmpty())
        stored = f.sql(row);
    // An option chosen for another problem is not what Edit shows.
    f.run(u"new times cancel"_s);
    // The list counts from 0 and the shipped ids run from 1 without gaps, so problem 601 stands in
    // row 600.
    f.editor->problemClicked(id - 1);
    QCOMPARE(f.editor->txtReturn1(), QString::number(id));
    f.editor->edit();
    QCOMPARE(int(f.editor->selectedOption()), option);
    // A key press whose text never changes the box. In the row without a new number this is all
    // the typing there is, and Save must still see nothing to write.
    f.editor->keyPressed(C::txtWord, Qt::Key_A, u"a"_s, f.editor->text(C::txtWord));
    if (!num1.isEmpty())
        f.type(C::txtWord, num1);
    f.editor->save();
    QCOMPARE(f.sql(row), stored);
    QCOMPARE(
        f.sql(
            u"SELECT ifnull(group_concat(col), '') FROM (SELECT col FROM written ORDER BY col)"_s),
        written);
    // Still on the saved problem, with its own sign.
    QCOMPARE(f.editor->txtReturn1(), QString::number(id));
    // The sign must follow the problem just saved and not the multiplication chosen in the
    // cancelled problem before.
    QCOMPARE(f.editor->symbol(), sign);
    QCOMPARE(f.editor->txtLook(), u"Old"_s);
}

// The steps | after them, a visible way on or out: Cancel for an edit, Exit once browsing.
// Each ends back in browsing, from where the editor can be left.
void TestLibraryEditor::everyStateHasAWayOut_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("asked");
    const QString empty = u"DELETE FROM Table2"_s;
    QTest::newRow("Edit on an empty set") << empty << u"edit poke=5 save"_s << 1;
    QTest::newRow("the library box left on an empty set") << empty << u"leave leave leave"_s << 0;
    // The box is asked about once when "week=" leaves it empty and once more at "leave", hence two
    // questions. Neither may trap the person in the box.
    QTest::newRow("the library box left empty, twice") << QString() << u"new week= leave"_s << 2;
    QTest::newRow("a refused Save of a change") << QString() << u"edit poke=abc save"_s << 1;
    QTest::newRow("Edit, typing, Lock") << QString() << u"edit poke=5 lock"_s << 0;
    QTest::newRow("New on an empty set") << empty << u"new add num1=2 num2=2"_s << 0;
    QTest::newRow("no option") << QString() << u"new num1=2 num2=2 week=Nivra save"_s << 1;
}

void TestLibraryEditor::everyStateHasAWayOut()
{
    QFETCH(QString, sql);
    QFETCH(QString, steps);
    QFETCH(int, asked);
    Editor f;
    OPEN(f, sql);
    const QString table = f.problems();
    f.run(steps);
    QCOMPARE(f.dialogs.asked.size(), asked);
    // An enabled Save is taken as the mark of an open edit, and it decides which way out is looked
    // for: Cancel during an edit, Exit otherwise.
    const bool editing = f.editor->state(C::cmdSave).enabled;
    QVERIFY(f.editor->state(editing ? C::cmdCancel : C::cmdExit).enabled);
    bool writable = false;
    for (C box : {C::txtWord, C::txtWord2, C::txtWordAnswer, C::txtWeek})
        writable = writable || !f.editor->state(box).readOnly;
    // A box that takes keys belongs to an edit that Save or Cancel ends.
    QVERIFY(!writable || editing);
    // Called in every row, also where Lock was used or no edit was ever begun, so Cancel has to be
    // harmless while merely browsing.
    f.editor->cancel();
    QVERIFY(f.editor->state(C::cmdExit).enabled && !f.editor->state(C::cmdSave).enabled);
    QCOMPARE(f.problems(), table);
    // Exit is counted by its signal, because the fixture has no window that could close.
    QSignalSpy closed(f.editor.get(), &LibraryEditor::closeRequested);
    f.editor->exit();
    QCOMPARE(closed.size(), 1);
}

// What another copy of the program deleted meanwhile | New or Edit | the id Cancel lands on.
void TestLibraryEditor::cancelLandsOnARowThatExists_data()
{
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nothing") << QString() << u"new add num1=5"_s << u"601"_s;
    QTest::newRow("601") << u"601"_s << u"new add num1=5"_s << u"4"_s;
    // The landing places are tried in turn: 601, then the problem New was started from, then the
    // first one left in the set.
    QTest::newRow("601 and the one before New") << u"601, 4"_s << u"new add num1=5"_s << u"1"_s;
    // A change has no use for 601. Cancel goes back to the changed problem, and when that is gone
    // the first problem is shown.
    QTest::newRow("the problem being changed") << u"4"_s << u"edit poke=5"_s << u"1"_s;
}

void TestLibraryEditor::cancelLandsOnARowThatExists()
{
    QFETCH(QString, deleted);
    QFETCH(QString, steps);
    QFETCH(QString, shown);
    Editor f;
    OPEN(f);
    f.run(u"next next next "_s + steps);
    if (!deleted.isEmpty()) {
        QString error;
        // A second connection to the same file deletes the rows behind the editor's back while its
        // edit is pending, so its record sets still list problems that no longer exist.
        const std::unique_ptr<Database> other = Database::open(f.app.dbPath(), f.random, &error);
        QVERIFY2(other, qPrintable(error));
        QVERIFY(other->exec(u"DELETE FROM Table2 WHERE id IN (%1)"_s.arg(deleted)));
    }
    f.editor->cancel();
    QCOMPARE(f.editor->txtReturn1(), shown);
    QVERIFY(!f.editor->text(C::txtWord).isEmpty());
    // Cancel has to read the set again; otherwise it would still count the deleted rows and could
    // land on one of them.
    QCOMPARE(f.editor->Data2().rowCount(), f.count(u"Table2"_s).toInt());
    QVERIFY(f.dialogs.asked.isEmpty());
}

// The name typed for Create New Problem Library | the libraries after | the box asked.
void TestLibraryEditor::createLibraryTrims_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("asked");
    QTest::newRow("a core name in blanks")
        << u" Addition "_s << QString() << u"There already is a library called Addition."_s;
    // The tab and the blanks are trimmed before the name is stored.
    QTest::newRow("a new name in blanks") << u"	 Shelf  "_s << u"|Shelf"_s << QString();
    QTest::newRow("blanks only") << u"   "_s << QString() << QString();
}

void TestLibraryEditor::createLibraryTrims()
{
    QFETCH(QString, typed);
    QFETCH(QString, added);
    QFETCH(QString, asked);
    Editor f;
    OPEN(f);
    const QString before = f.libraries();
    f.dialogs.inputs = {typed};
    f.editor->createLibrary();
    QCOMPARE(f.libraries(), before + added);
    // The box that asks for the name counts as one entry, so a refusal makes two. A name of blanks
    // gets no message and is treated as if nothing had been entered.
    QCOMPARE(f.dialogs.asked.size(), asked.isEmpty() ? 1 : 2);
    if (!asked.isEmpty())
        QCOMPARE(f.dialogs.asked.last().text, asked);
}

// A tour started while a problem is half typed asks first: No keeps the problem, Yes puts it
// away and tours. A person who starts typing during the tour stops it.
void TestLibraryEditor::tourNeverDropsTypedText_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("No keeps the problem") << false;
    QTest::newRow("Yes tours") << true;
}

void TestLibraryEditor::tourNeverDropsTypedText()
{
    QFETCH(bool, yes);
    Editor f;
    OPEN(f);
    const QString table = f.problems();
    f.run(u"new add num1=5"_s);
    f.dialogs.answers = {yes ? Dialogs::Answer::Yes : Dialogs::Answer::No};
    f.editor->startTour();
    QCOMPARE(f.dialogs.asked.size(), 1);
    QCOMPARE(f.editor->state(C::cmdStop).visible, yes);
    // The same question decides both: with Yes the pending problem is gone and the tour runs, with
    // No the problem is still there and no tour has begun.
    QCOMPARE(f.editor->Data1().newPending(), !yes);
    // Yes: back on problem 601, as a Cancel would be.
    QCOMPARE(f.editor->text(C::txtWord), yes ? u"70"_s : u"5"_s);
    QCOMPARE(f.problems(), table);
    if (!yes)
        return;
    // The person starts a problem of their own: the tour gives way and touches nothing.
    f.run(u"new sub num1=8"_s);
    QVERIFY(f.editor->state(C::cmdNivra).visible && !f.editor->state(C::cmdStop).visible);
    // Lets the character finish whatever it still had to do. A tour step that came late would show
    // by changing the 8 in the box or adding a problem.
    f.trace->service.runUntilIdle();
    QCOMPARE(f.editor->text(C::txtWord), u"8"_s);
    QCOMPARE(f.problems(), table);
}

// A change of the current problem can always be abandoned: Cancel puts back what is stored.
void TestLibraryEditor::changingCanBeCancelled()
{
    Editor f;
    OPEN(f);
    f.editor->next();
    const QString table = f.problems();
    const QString shown = f.editor->text(C::txtProblems);
    f.editor->edit();
    // Typing without leaving the box, so the edit is abandoned from the middle of a box.
    f.editor->keyPressed(C::txtWord, Qt::Key_5, u"5"_s, f.editor->text(C::txtWord));
    f.editor->boxEdited(C::txtWord, u"5"_s);
    QVERIFY(f.editor->state(C::cmdSave).enabled);
    QVERIFY(f.editor->state(C::cmdCancel).enabled);
    QVERIFY(!f.editor->state(C::cmdNext).enabled && !f.editor->state(C::cmdExit).enabled);
    // Lock closes the boxes and the options but does not end the edit: the change is still
    // pending, and only Save or Cancel leads back to browsing.
    f.editor->lock();
    QVERIFY(f.editor->state(C::txtWord).readOnly && !f.editor->state(C::optAdd).enabled);
    QVERIFY(f.editor->state(C::cmdEdit).visible && !f.editor->state(C::cmdLock).visible);
    // The buttons keep the editing configuration until a Save or a Cancel.
    QVERIFY(f.editor->state(C::cmdSave).enabled && !f.editor->state(C::cmdNext).enabled);
    f.editor->cancel();
    QCOMPARE(f.problems(), table);
    // Still on problem 2, with its stored 0 in place of the typed 5. Cancelling a change stays on
    // the problem, while cancelling a new one goes to 601.
    QCOMPARE(f.editor->txtReturn1(), u"2"_s);
    QCOMPARE(f.editor->text(C::txtWord), u"0"_s);
    QCOMPARE(f.editor->text(C::txtProblems), shown);
    QVERIFY(f.editor->state(C::cmdExit).enabled && f.editor->state(C::cmdNext).enabled);
    QVERIFY(!f.editor->state(C::cmdSave).enabled && !f.editor->state(C::cmdCancel).enabled);
}

// The set | the moves | the id shown ("" at end).
void TestLibraryEditor::navigation_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("moves");
    QTest::addColumn<QString>("shown");
    QTest::newRow("back on the first") << QString() << u"back back"_s << u"1"_s;
    // Unlike the bare record set, which can stand at its end, the editor's Next stops on the last
    // problem.
    QTest::newRow("next on the last") << QString() << u"last next next"_s << u"663"_s;
    QTest::newRow("next, next, back") << QString() << u"next next back"_s << u"2"_s;
    QTest::newRow("first after last") << QString() << u"last first"_s << u"1"_s;
    // With no problems at all, the four moves leave the id empty and must not bring up a message.
    QTest::newRow("empty set") << u"DELETE FROM Table2"_s << u"next back first last"_s << QString();
}

void TestLibraryEditor::navigation()
{
    QFETCH(QString, sql);
    QFETCH(QString, moves);
    QFETCH(QString, shown);
    Editor f;
    OPEN(f, sql);
    for (const QString &move : moves.split(u' ')) {
        if (move == u"next")
            f.editor->next();
        else if (move == u"back")
            f.editor->back();
        else if (move == u"first")
            f.editor->first();
        else
            f.editor->last();
    }
    QCOMPARE(f.editor->txtReturn1(), shown);
    QVERIFY(f.dialogs.asked.isEmpty());
}

// Which rule sets the sign, and when the problem text is recomposed: not by the library
// list, by every navigation.
void TestLibraryEditor::sign_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("signAfterList");
    QTest::addColumn<QString>("signAfterNext");
    QTest::addColumn<QString>("textAfterNext");
    // The name of a core library sets the sign at once. The second division, 0 ÷ 2 = 0, then has
    // its sign and text made from the problem itself.
    QTest::newRow("core library") << u"Division"_s << u"\u00F7"_s << u"\u00F7"_s
                                  << u"0 \u00F7 2 = 0"_s;
    // "Mixed" is no core name, so the sign stays "+" although its first problem is a subtraction,
    // and that problem's stored text "stale" is shown as it is. Next goes to the multiplication,
    // whose empty text becomes "2 x 3 = 6" and whose sign is taken from its type.
    QTest::newRow("other library keeps the sign")
        << u"Mixed"_s << u"+"_s << u"x"_s << u"2 x 3 = 6"_s;
}

void TestLibraryEditor::sign()
{
    QFETCH(QString, library);
    QFETCH(QString, signAfterList);
    QFETCH(QString, signAfterNext);
    QFETCH(QString, textAfterNext);
    Editor f;
    OPEN(f, u"INSERT INTO Table3 (Chapter) VALUES ('Mixed');"
            "INSERT INTO Table2 (type, num1, num2, answer, week, problems) VALUES"
            " ('sub', '9', '3', '6', 'Mixed', 'stale'), ('time', '2', '3', '6', 'Mixed', '');"_s);
    // The starting sign, which the second row expects to find unchanged after the click on the
    // list.
    QCOMPARE(f.editor->symbol(), u"+"_s);
    f.editor->libraryClicked(int(f.editor->libraries().indexOf(library)));
    QCOMPARE(f.editor->symbol(), signAfterList);
    if (library == u"Mixed")
        QCOMPARE(f.editor->text(C::txtProblems), u"stale"_s);
    f.editor->next();
    QCOMPARE(f.editor->symbol(), signAfterNext);
    QCOMPARE(f.editor->text(C::txtProblems), textAfterNext);
}

void TestLibraryEditor::emptyLibraryQuestion_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("No shows all") << false;
    QTest::newRow("Yes starts a problem in it") << true;
}

void TestLibraryEditor::emptyLibraryQuestion()
{
    QFETCH(bool, yes);
    Editor f;
    OPEN(f, u"INSERT INTO Table3 (Chapter) VALUES ('Empty Shelf');"_s);
    f.dialogs.answers = {yes ? Dialogs::Answer::Yes : Dialogs::Answer::No};
    // Row 4, counted from 0, is the added library behind the four shipped ones.
    f.editor->libraryClicked(4);
    QCOMPARE(f.dialogs.asked.size(), 1);
    QCOMPARE(f.dialogs.asked.first().text,
             u"You have no math problems in this Library.  Would you like to add some?"_s);
    // Whatever the answer, the set goes back to the whole table and does not stay on an empty
    // selection.
    QCOMPARE(f.editor->Data1().query().form(), Query::Form::WholeProblemTable);
    QCOMPARE(f.editor->Data2().rowCount(), 663);
    // After No the field still holds its own name, which is what it contains before anything sets
    // it; only New has written to it after Yes.
    QCOMPARE(f.editor->txtLook(), yes ? u"New"_s : u"txtLook"_s);
    QCOMPARE(f.editor->text(C::txtWeek), yes ? u"Empty Shelf"_s : u"Addition"_s);
    if (yes)
        QCOMPARE(f.focus.last(), u"txtWord"_s);
}

// txtPosition before | what the character is asked | txtPosition after.
void TestLibraryEditor::openingApology_data()
{
    QTest::addColumn<QString>("position");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QString>("after");
    QTest::newRow("at home") << u"Cal"_s
                             << QStringList{u"stopAll"_s, u"play Surprised"_s,
                                            u"speak Oops, sorry, I'm in the way of the calander."_s,
                                            u"moveTo 520,50"_s}
                             << u"Position2"_s;
    // The field's own name as its value stands for a position that was never set. The apology then
    // speaks of the number box and not of the calendar, but the move is the same.
    QTest::newRow("never moved")
        << u"txtPosition"_s
        << QStringList{u"stopAll"_s, u"play Surprised"_s,
                       u"speak Goodness!, Look At Me, I'm in the way of the number entry box."_s,
                       u"moveTo 520,50"_s}
        << u"Position2"_s;
    // A character already out of the way is only told to stop; it neither apologizes nor moves,
    // and its position is kept.
    QTest::newRow("already aside") << u"Position3"_s << QStringList{u"stopAll"_s} << u"Position3"_s;
}

void TestLibraryEditor::openingApology()
{
    QFETCH(QString, position);
    QFETCH(QStringList, requests);
    QFETCH(QString, after);
    Editor f;
    // setUp() is used and not open(), because the apology belongs to the main window's commands
    // and has to work before any editor exists.
    const QString failure = f.setUp(QString());
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    MainCommands commands(*f.state, f.dialogs, f.sound, f.clock, f.random, u"pop.wav"_s);
    commands.setCharacter(f.trace->handle);
    QSignalSpy opened(&commands, &MainCommands::openEditor);
    f.state->set(TutorState::txtPosition, position);
    f.requests();
    commands.editList();
    QCOMPARE(opened.size(), 1);
    // One sound is expected in all rows, also where the character has nothing to say.
    QCOMPARE(f.sound.count(), 1);
    QCOMPARE(f.requests(), requests);
    QCOMPARE(f.state->get(TutorState::txtPosition), after);
}

void TestLibraryEditor::tourRunsToItsEnd()
{
    Editor f;
    OPEN(f);
    // The bookmarks are the tour's clock: they arrive as the character reaches them in its speech,
    // and the editor takes its next step at each one.
    QSignalSpy marks(&f.editor->Agent1(), &AgentConnection::bookmark);
    const int rows = f.count(u"Table2"_s).toInt();
    f.editor->startTour();
    QVERIFY(f.editor->state(C::cmdStop).visible && !f.editor->state(C::cmdNivra).visible);
    f.trace->service.runUntilIdle();
    // All ten must come, once each and in order, since a later step builds on the problem that the
    // earlier ones typed.
    QCOMPARE(marks.size(), 10);
    for (int n = 1; n <= 10; ++n)
        QCOMPARE(marks.at(n - 1).at(0).toInt(), n);
    QVERIFY(!f.editor->state(C::cmdStop).visible && f.editor->state(C::cmdNivra).visible);
    // The tour saves a real problem, 10 x 6 = 60, and it stays behind together with its library
    // Nivra. Exactly one row of each may be added.
    QCOMPARE(f.count(u"Table2"_s).toInt(), rows + 1);
    QCOMPARE(f.sql(u"SELECT type || ' ' || week || ' ' || problems FROM Table2 ORDER BY id DESC"_s),
             u"time Nivra 10 x 6 = 60"_s);
    QCOMPARE(f.sql(u"SELECT count(*) FROM Table3 WHERE Chapter = 'Nivra'"_s), u"1"_s);
    // Set by the fixture when the editor asked for the deletion window, which shows that the tour
    // got to that part.
    QVERIFY(f.deletion);
    QVERIFY(f.editor->state(C::cmdEdit).visible && f.editor->state(C::txtWord).readOnly);
    QVERIFY(f.dialogs.asked.isEmpty());
    QVERIFY(f.trace->spoken().contains(
        u"Double click on the list box to select the library you would like to delete."_s));
}

void TestLibraryEditor::tourStops()
{
    Editor f;
    OPEN(f);
    QSignalSpy marks(&f.editor->Agent1(), &AgentConnection::bookmark);
    const QString table = f.problems();
    f.editor->startTour();
    // Stopped before the service has run, so the character has not reached a bookmark. Running the
    // service afterwards proves that no queued speech is left to set off a step.
    f.editor->stopTour();
    f.trace->service.runUntilIdle();
    QCOMPARE(marks.size(), 0);
    QVERIFY(f.editor->state(C::cmdNivra).visible && !f.editor->state(C::cmdStop).visible);
    QCOMPARE(f.problems(), table);
}

// The tour's steps change the set and open the deletion window: never under a box the learner
// has open.
void TestLibraryEditor::tourWaitsForTheLearnersBox()
{
    Editor f;
    OPEN(f);
    const QString table = f.problems();
    f.editor->startTour();
    // Runs while the message box is open and sends all ten bookmarks at that moment, as if the
    // character had spoken on underneath it.
    f.dialogs.whileOpen = [&] {
        for (int n = 1; n <= 10; ++n)
            Q_EMIT f.editor->Agent1().bookmark(n);
    };
    f.dialogs.messageBox(nullptr, u"A box the learner opened"_s, u"Nivra Math"_s,
                         Dialogs::Buttons::Ok, Dialogs::Icon::None);
    // Cleared so that a box shown later does not send the bookmarks again.
    f.dialogs.whileOpen = {};
    QCOMPARE(f.dialogs.asked.size(), 1);
    QCOMPARE(f.problems(), table);
    QVERIFY(!f.deletion);
    QVERIFY(f.editor->state(C::txtWord).readOnly);
    // The tour is held back and not ended: Stop is still on offer.
    QVERIFY(f.editor->state(C::cmdStop).visible);
}

void TestLibraryEditor::protectedNames_data()
{
    QTest::addColumn<QString>("name");
    for (const char *core : {"Addition", "Subtraction", "Multiplication", "Division"}) {
        const QString name = QLatin1String(core);
        // Three spellings of each of the four names give twelve rows, and the three below bring
        // the total to fifteen.
        for (const QString &form : {name, name.toLower(), name.toUpper()})
            QTest::newRow(qPrintable(form)) << form;
    }
    QTest::newRow("mixed case") << u"AdDition"_s;
    QTest::newRow("trailing blank") << u"addition "_s;
    QTest::newRow("blanks around") << u"  DIVISION  "_s;
}

void TestLibraryEditor::protectedNames()
{
    QFETCH(QString, name);
    Editor f;
    OPEN(f, u"INSERT INTO Table3 (Chapter) VALUES ('%1');"_s.arg(name));
    const QString table = f.problems();
    const QString libraries = f.count(u"Table3"_s);
    f.deletion = std::make_unique<LibraryDeletion>(*f.editor);
    f.deletion->load();
    // The exact spelling occurs twice in the list, once shipped and once added. lastIndexOf picks
    // the added one, so the protection has to go by the name and not by the row.
    f.deletion->choose(int(f.deletion->libraries().lastIndexOf(name)));
    QCOMPARE(f.deletion->TestNum2(), name);
    // A core name can be chosen and the button is enabled; the refusal comes only when deletion is
    // attempted.
    QVERIFY(f.deletion->deleteEnabled());
    // A Yes is ready in case the warning is shown after all, so a core library that was not
    // protected would really be deleted and the test would notice.
    f.dialogs.answers = {Dialogs::Answer::Yes};
    f.deletion->deleteChosen();
    QCOMPARE(f.dialogs.asked.size(), 1);
    QCOMPARE(f.dialogs.asked.first().text,
             u"Sorry, "_s + name + u" is a core library, and can not be deleted Sam"_s);
    QCOMPARE(f.dialogs.asked.first().title, u"Nivra Math"_s);
    QCOMPARE(f.dialogs.asked.first().icon, Dialogs::Icon::Question);
    QVERIFY(!f.deletion->deleteEnabled());
    QCOMPARE(f.problems(), table);
    QCOMPARE(f.count(u"Table3"_s), libraries);
}

void TestLibraryEditor::deletionRemovesExactlyTheLibrary()
{
    Editor f;
    // The five problems get the ids 664 to 668. "NIVRA" belongs to the library because case is
    // ignored, while "Nivra " with its blank does not. Three of the five go, which leaves 663 + 5
    // - 3 = 665.
    OPEN(f, u"INSERT INTO Table3 (Chapter) VALUES ('Nivra'), ('Other');"
            "INSERT INTO Table2 (type, num1, num2, answer, week) VALUES"
            " ('add', '1', '1', '2', 'Nivra'), ('add', '2', '2', '4', 'Other'),"
            " ('add', '3', '3', '6', 'NIVRA'), ('add', '4', '4', '8', 'Nivra '),"
            " ('add', '5', '5', '10', 'Nivra');"_s);
    f.deletion = std::make_unique<LibraryDeletion>(*f.editor);
    f.deletion->load();
    f.deletion->choose(4);
    f.dialogs.answers = {Dialogs::Answer::Yes};
    // The signal is expected twice, first with true and then with false, so that the busy state is
    // ended again once the deletion is over.
    QSignalSpy busy(f.deletion.get(), &LibraryDeletion::busy);
    f.deletion->deleteChosen();
    // The busy cursor shows while the deletion works, and only then.
    QCOMPARE(busy.size(), 2);
    QVERIFY(busy.at(0).at(0).toBool() && !busy.at(1).at(0).toBool());
    QCOMPARE(f.dialogs.asked.size(), 1);
    QCOMPARE(f.dialogs.asked.first().text,
             u"WARNING - You are about to delete a Library  Nivra  and all the problems contained "
             "in it.  Are you sure this is what you would like to do??"_s);
    // A hasty Enter keeps the library.
    QCOMPARE(f.dialogs.asked.first().buttons, Dialogs::Buttons::YesNoDefaultNo);
    QCOMPARE(f.dialogs.asked.first().icon, Dialogs::Icon::Critical);
    QCOMPARE(f.sql(u"SELECT group_concat(Chapter) FROM Table3"_s),
             u"Addition,Subtraction,Multiplication,Division,Other"_s);
    // Ids above 663 are the problems added here, so this shows exactly which of them survived.
    QCOMPARE(f.sql(u"SELECT group_concat(week) FROM Table2 WHERE id > 663"_s), u"Other,Nivra "_s);
    QCOMPARE(f.count(u"Table2"_s), u"665"_s);
    // Both lists follow; nothing is chosen; the editor shows the first of all problems.
    QVERIFY(!f.deletion->libraries().contains(u"Nivra"_s));
    QVERIFY(!f.editor->libraries().contains(u"Nivra"_s));
    QCOMPARE(f.deletion->TestNum2(), QString());
    QVERIFY(!f.deletion->deleteEnabled());
    QCOMPARE(f.editor->txtReturn1(), u"1"_s);
    QCOMPARE(f.editor->Data2().rowCount(), 665);
}

void TestLibraryEditor::deletionFailingHalfWayRemovesNothing()
{
    Editor f;
    // The problem with num1 '2' refuses to go while the ones beside it could be deleted. Whatever
    // was already removed when the failure comes has to be put back, along with the library's own
    // row.
    OPEN(f, u"INSERT INTO Table3 (Chapter) VALUES ('Nivra');"
            "INSERT INTO Table2 (type, num1, num2, answer, week) VALUES"
            " ('add', '1', '1', '2', 'Nivra'), ('add', '2', '2', '4', 'Nivra'),"
            " ('add', '3', '3', '6', 'Nivra');"
            // The second problem cannot be deleted: the deletion breaks off half way.
            "CREATE TRIGGER keep BEFORE DELETE ON Table2 WHEN old.num1 = '2'"
            " BEGIN SELECT RAISE(ABORT, 'the disk is full'); END;"_s);
    const QString table = f.problems();
    f.deletion = std::make_unique<LibraryDeletion>(*f.editor);
    f.deletion->load();
    f.deletion->choose(4);
    f.dialogs.answers = {Dialogs::Answer::Yes};
    f.deletion->deleteChosen();
    QCOMPARE(f.problems(), table);
    QCOMPARE(f.sql(u"SELECT count(*) FROM Table3 WHERE Chapter = 'Nivra'"_s), u"1"_s);
    // The first box is the warning answered with Yes, the second the report of the failure.
    QCOMPARE(f.dialogs.asked.size(), 2);
    QCOMPARE(f.dialogs.asked.last().title, u"Nivra Math"_s);
    QVERIFY(f.dialogs.asked.last().text.startsWith(
        u"The library Nivra could not be deleted, so it is still there with all of its problems."_s));
    QVERIFY(f.deletion->libraries().contains(u"Nivra"_s));
    QVERIFY(f.editor->libraries().contains(u"Nivra"_s));
    // 663 shipped and 3 added problems: both record sets have to show all 666 again after the
    // failure.
    QCOMPARE(f.editor->Data1().rowCount(), 666);
    QCOMPARE(f.editor->Data2().rowCount(), 666);
}

// What the person does while the tour is under way: the tour stops, and none of its steps
// changes the problem the person moved to.
void TestLibraryEditor::tourGivesWayToThePerson_data()
{
    QTest::addColumn<QString>("steps");
    // The step string also serves as the name of the row. "edit lock", "new save" and "new cancel"
    // check that ending or refusing the person's own edit does not bring the tour back.
    for (const char *steps : {"next", "back", "first", "last", "showall", "new", "edit",
                              "yes library=4", "times", "edit lock", "new save", "new cancel"})
        QTest::newRow(steps) << QString::fromLatin1(steps);
}

void TestLibraryEditor::tourGivesWayToThePerson()
{
    QFETCH(QString, steps);
    Editor f;
    OPEN(f, u"INSERT INTO Table3 (Chapter) VALUES ('Empty Shelf');"_s);
    const QString table = f.problems();
    f.editor->startTour();
    QVERIFY(f.editor->state(C::cmdStop).visible);
    // The options are open only once the tour has begun its problem.
    if (steps == u"times")
        Q_EMIT f.editor->Agent1().bookmark(1);
    f.run(steps);
    QVERIFY(f.editor->state(C::cmdNivra).visible && !f.editor->state(C::cmdStop).visible);
    // Plays out the rest of the character's requests after the tour has given way; any step still
    // taken would add the tour's problem to the table.
    f.trace->service.runUntilIdle();
    QCOMPARE(f.problems(), table);
}

// The chosen name | the editor's steps before | boxes asked. The warning is declined.
void TestLibraryEditor::deletionDeclinedOrEmpty_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("asked");
    QTest::newRow("declined") << u"Nivra"_s << QString() << 1;
    // With an empty name, or the name "0" in the next row, nothing counts as chosen, so there is
    // no warning to decline and nothing is deleted, although such a library exists in the table.
    QTest::newRow("empty name") << QString() << QString() << 0;
    QTest::newRow("the name 0") << u"0"_s << QString() << 0;
    // Reading the problems again would drop the editor's unsaved problem: refused instead.
    QTest::newRow("a problem half typed") << u"Nivra"_s << u"new add num1=5"_s << 1;
    QTest::newRow("a change half typed") << u"Nivra"_s << u"edit poke=5"_s << 1;
}

void TestLibraryEditor::deletionDeclinedOrEmpty()
{
    QFETCH(QString, name);
    QFETCH(QString, steps);
    QFETCH(int, asked);
    Editor f;
    OPEN(
        f,
        u"INSERT INTO Table3 (Chapter) VALUES ('%1');"
        "INSERT INTO Table2 (type, num1, num2, answer, week) VALUES ('add', '1', '1', '2', '%1');"_s
            .arg(name));
    const QString table = f.problems();
    f.run(steps);
    // Taken after the steps, so for a half typed problem this is the unsaved text, and it has to
    // be in the box still after the refused deletion.
    const QString shown = f.editor->text(C::txtWord);
    f.deletion = std::make_unique<LibraryDeletion>(*f.editor);
    f.deletion->load();
    f.deletion->choose(4);
    f.dialogs.answers = {Dialogs::Answer::No};
    f.deletion->deleteChosen();
    QCOMPARE(f.dialogs.asked.size(), asked);
    // Where an edit is open, the single box is the request to save or cancel it first and not the
    // warning, so the No waiting in the queue is never put to the deletion.
    if (!steps.isEmpty())
        QVERIFY(f.dialogs.asked.last().text.startsWith(u"Please save or cancel"_s));
    QCOMPARE(f.editor->text(C::txtWord), shown);
    QVERIFY(!f.deletion->deleteEnabled());
    QCOMPARE(f.problems(), table);
    // The four shipped libraries and the one added for this row.
    QCOMPARE(f.count(u"Table3"_s), u"5"_s);
}

// The guiless main creates a QCoreApplication, so the tests run without a display; the editor's
// rules are reached through its methods and signals alone. The include after it is needed because
// the class with Q_OBJECT is defined in this .cpp.
QTEST_GUILESS_MAIN(TestLibraryEditor)
#include "tst_libraryeditor.moc"
