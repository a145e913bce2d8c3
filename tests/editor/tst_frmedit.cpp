// The library editor and deletion windows as a person meets them: every control under its
// name with its caption and first state, the menus, the problem list as a model, a problem
// entered with the keyboard alone, Exit closing both windows, the busy cursor of a deletion,
// and the main window's menu and Edit cloud opening one editor however often they are used.
#include "form1.h"
#include "frmdelete.h"
#include "frmedit.h"
#include "tutorfixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QtTest>

using namespace nivra;
using namespace Qt::StringLiterals;
using C = LibraryEditor::Control;

namespace {

// Each test builds its own instance, so no test sees another's edits. The editor is held through a
// QPointer because Exit destroys it from inside; the pointer then reads null instead of dangling,
// which exitClosesBoth relies on.
struct Window : test::TutorFixture
{
    QPointer<frmEdit> form;

    // Returns an empty string on success. If setUp reports a failure, that text is passed on and
    // form stays null, so nothing may be looked up in the window until the result has been
    // checked.
    QString open()
    {
        const QString failure = setUp(QString());
        if (!failure.isEmpty())
            return failure;
        form = new frmEdit(EditorServices{*state, *db, trace->service, dialogs});
        form->load();
        form->resize(frmEdit::kDesignSize + QSize(0, 30));
        form->show();
        return {};
    }
    // The body runs before the fixture base is torn down, so the editor goes before the state,
    // database and dialogs it was given. After an Exit the pointer is already null and the delete
    // does nothing.
    ~Window() { delete form.data(); }
    template <typename T> T *find(const QString &name) const { return form->findChild<T *>(name); }
    // Queries the database by its path instead of asking the editor, so a test sees what was
    // stored and not what the window shows.
    QString sql(const QString &query) const { return test::storedValue(app.dbPath(), query); }
};

// Events are processed after the key so that work the key has queued, such as a focus change, is
// done before the next line looks. Callers that pass QApplication::focusWidget() have it evaluated
// before the key is sent.
void press(QWidget *w, Qt::Key key)
{
    QTest::keyClick(w, key);
    QApplication::processEvents();
}

} // namespace

class TestFrmEdit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controls_data();
    void controls();
    void menus();
    void problemListIsAModel();
    void keyboardAlone();
    void cancelPastAnEmptyLibraryBox();
    void exitClosesBoth();
    void deletionShowsTheBusyCursor();
    void mainWindowOpensOneEditor();
};

// name | caption | enabled | visible
void TestFrmEdit::controls_data()
{
    // The columns must keep the order in which the loop below streams its values, and their names
    // and types must match the QFETCH lines in controls().
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visible");
    // Captions include the ampersand that marks the shortcut letter. Enabled and visible are
    // separate facts: cmdLock and cmdStop start hidden although they are enabled.
    const struct
    {
        const char *name, *caption;
        bool enabled, visible;
    } rows[] = {
        {"optAdd", "Addition", false, true},        {"optSub", "Subtraction", false, true},
        {"optTimes", "Mutiplication", false, true}, {"optDiv", "Division", false, true},
        {"cmdFirst", "F&irst", true, true},         {"cmdBack", "<Back<", true, true},
        {"cmdNext", ">Next>", true, true},          {"cmdLast", "Last", true, true},
        {"cmdExit", "E&xit", true, true},           {"cmdNew", "New", true, true},
        {"cmdCancel", "Cancel", false, true},       {"cmdSave", "Save", false, true},
        {"cmdEdit", "&Edit", true, true},           {"cmdLock", "&Lock", true, false},
        {"cmdDelete", "Delete", true, true},        {"cmdShowAll", "Show All Problems", true, true},
        {"cmdNivra", "&Nivra", true, true},         {"cmdStop", "&Stop", true, false},
    };
    // The row is named after the control, so a failure report says which one differs.
    for (const auto &r : rows)
        QTest::newRow(r.name) << QString::fromLatin1(r.name) << QString::fromLatin1(r.caption)
                              << r.enabled << r.visible;
}

void TestFrmEdit::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(bool, enabled);
    QFETCH(bool, visible);
    // A fresh window is opened for every row, and the checks on the boxes further down are
    // repeated with it.
    Window w;
    NIVRA_OPEN(w);
    QCOMPARE(w.form->windowTitle(), u"Edit Math Libraries"_s);
    // QAbstractButton is the common base of the radio buttons and push buttons, so one lookup
    // serves all rows.
    auto *button = w.find<QAbstractButton>(name);
    QVERIFY2(button, qPrintable(name));
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->isEnabled(), enabled);
    // Asks whether the button would show whenever the form does, so the answer does not depend on
    // the form being on screen.
    QCOMPARE(button->isVisibleTo(w.form), visible);
    QVERIFY(!button->accessibleName().isEmpty());
    // The boxes show the first problem, read-only, with the sign between the numbers.
    for (const char *box : {"txtWord", "txtWord2", "txtWordAnswer", "txtWeek"}) {
        auto *edit = w.find<QLineEdit>(QLatin1String(box));
        QVERIFY(edit && edit->isReadOnly() && edit->maxLength() == 20);
    }
    QCOMPARE(w.find<QLineEdit>(u"txtWeek"_s)->text(), u"Addition"_s);
    QCOMPARE(w.find<QLabel>(u"Symbol"_s)->text(), u"+"_s);
    QCOMPARE(w.find<QLabel>(u"FXLabel2"_s)->text(), u"="_s);
    QCOMPARE(w.find<QTextEdit>(u"txtProblems"_s)->toPlainText(), u"0 + 0 = 0"_s);
    QCOMPARE(w.find<QLineEdit>(u"txtLook"_s)->text(), u"txtLook"_s);
    QCOMPARE(w.find<QLineEdit>(u"txtReturn2"_s)->text(), u"601"_s);
    QCOMPARE(w.find<QPushButton>(u"cmdNivra"_s)->toolTip(),
             u"Nivra will give you a tour of this section"_s);
    QCOMPARE(w.find<QPushButton>(u"cmdStop"_s)->toolTip(), u"Stops Tour"_s);
    QCOMPARE(w.find<QListWidget>(u"List2"_s)->count(), 4);
}

void TestFrmEdit::menus()
{
    Window w;
    NIVRA_OPEN(w);
    // Each menu is flattened into one string: its title, then the entries split by bars, with "-"
    // for a separator and "name=text shortcut" for an action. Comparing the lists therefore
    // catches a change in order, caption, object name or shortcut at once.
    QStringList seen;
    for (QAction *menu : w.form->menuBar()->actions()) {
        QStringList entries;
        for (QAction *a : menu->menu()->actions())
            entries << (a->isSeparator()
                            ? u"-"_s
                            : a->objectName() + u'=' + a->text() +
                                  (a->shortcut().isEmpty() ? QString()
                                                           : u' ' + a->shortcut().toString()));
        seen << menu->text() + u'|' + entries.join(u'|');
    }
    QCOMPARE(seen, (QStringList{u"&File|mnuCreate=Create New Problem Library Ctrl+N|-|"
                                "mnuDeleteLibrary=Delete Problem Library Ctrl+D"_s,
                                u"&Help|mnuContents=Contents|-|mnuAbout=&About"_s}));
    // A spy records only what is emitted after it is made, so both must exist before the actions
    // are triggered.
    QSignalSpy help(w.form.data(), &frmEdit::helpRequested);
    QSignalSpy about(w.form.data(), &frmEdit::aboutRequested);
    w.find<QAction>(u"mnuContents"_s)->trigger();
    w.find<QAction>(u"mnuAbout"_s)->trigger();
    QCOMPARE(help.size(), 1);
    QCOMPARE(about.size(), 1);
}

void TestFrmEdit::problemListIsAModel()
{
    Window w;
    NIVRA_OPEN(w);
    auto *list = w.find<QListView>(u"List1"_s);
    // A QListWidget is also a QListView, so the lookup alone would accept one; the second half
    // rules it out.
    QVERIFY(list && !qobject_cast<QListWidget *>(list));
    QVERIFY(list->uniformItemSizes());
    // With 663 rows the last index is 662, which the next line reads.
    QCOMPARE(list->model()->rowCount(), 663);
    QCOMPARE(list->model()->index(662, 0).data().toString(), u"144 \u00F7 12 = 12"_s);
    // Choosing a problem in the list shows it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(2, 0)).center());
    // Row index 2 is the third problem, and the box reads 3.
    QCOMPARE(w.find<QLineEdit>(u"txtReturn1"_s)->text(), u"3"_s);
}

void TestFrmEdit::keyboardAlone()
{
    Window w;
    NIVRA_OPEN(w);
    w.form->activateWindow();
    // Qt reports no focus widget while the window is inactive, so every focus check below depends
    // on this wait.
    QVERIFY(QTest::qWaitForWindowActive(w.form));
    auto *cmdNew = w.find<QPushButton>(u"cmdNew"_s);
    cmdNew->setFocus();
    press(cmdNew, Qt::Key_Space);
    auto *txtWord = w.find<QLineEdit>(u"txtWord"_s);
    QTRY_COMPARE(QApplication::focusWidget(), txtWord);
    QTest::keyClicks(txtWord, u"8"_s);
    press(txtWord, Qt::Key_Return);
    auto *txtWord2 = w.find<QLineEdit>(u"txtWord2"_s);
    QCOMPARE(QApplication::focusWidget(), txtWord2);
    QTest::keyClicks(txtWord2, u"2"_s);
    press(txtWord2, Qt::Key_Return);
    // Nothing is typed in the third box; Return just moves on. The answer 4 found in the stored
    // row at the end is thus the editor's own work.
    press(QApplication::focusWidget(), Qt::Key_Return);
    // The first option; each arrow key chooses the next one, and the focus goes back to the
    // first number as after a click.
    auto *optAdd = w.find<QRadioButton>(u"optAdd"_s);
    QCOMPARE(QApplication::focusWidget(), optAdd);
    press(optAdd, Qt::Key_Space);
    QTRY_COMPARE(QApplication::focusWidget(), txtWord);
    // Presses Tab until the focused widget satisfies the given test and returns whether it was
    // reached. The limit of 30 makes an unreachable target fail instead of looping forever.
    auto tabTo = [](auto isTarget) {
        for (int i = 0; i < 30 && !isTarget(QApplication::focusWidget()); ++i)
            press(QApplication::focusWidget(), Qt::Key_Tab);
        return isTarget(QApplication::focusWidget());
    };
    // Starting from optAdd, three presses of Right go through optSub and optTimes to optDiv. The
    // focus returns to txtWord after each choice, so the group has to be reached by Tab again
    // every time.
    for (int i = 0; i < 3; ++i) {
        QVERIFY(tabTo([](QWidget *at) { return qobject_cast<QRadioButton *>(at) != nullptr; }));
        press(QApplication::focusWidget(), Qt::Key_Right);
        QTRY_COMPARE(QApplication::focusWidget(), txtWord);
    }
    QCOMPARE(w.find<QLineEdit>(u"txtType"_s)->text(), u"div"_s);
    QVERIFY(w.find<QRadioButton>(u"optDiv"_s)->isChecked());
    auto *txtWeek = w.find<QLineEdit>(u"txtWeek"_s);
    QVERIFY(tabTo([txtWeek](QWidget *at) { return at == txtWeek; }));
    // Arriving by Tab selects the text of a line edit, so the typing replaces what was there and
    // does not add to it.
    QTest::keyClicks(QApplication::focusWidget(), u"Halves"_s);
    press(QApplication::focusWidget(), Qt::Key_Return);
    auto *cmdSave = w.find<QPushButton>(u"cmdSave"_s);
    QVERIFY(cmdSave->isEnabled());
    cmdSave->setFocus();
    press(cmdSave, Qt::Key_Space);
    // The highest id comes first, so the row read is the one just saved. Joining the columns
    // checks them all in one value; in SQL a single NULL among them would make the whole result
    // NULL and fail the comparison.
    QCOMPARE(w.sql(u"SELECT num1 || ' ' || type || ' ' || num2 || ' ' || answer || ' ' || week || "
                   "' ' || problems FROM Table2 ORDER BY id DESC"_s),
             u"8 div 2 4 Halves 8 \u00F7 2 = 4"_s);
    // Saving under a library name that was new also adds one row for it to Table3.
    QCOMPARE(w.sql(u"SELECT count(*) FROM Table3 WHERE Chapter = 'Halves'"_s), u"1"_s);
    QVERIFY(w.dialogs.asked.isEmpty());
}

// Leaving the library box empty asks for a name, but not on the way to Cancel: the click
// cancels at once.
void TestFrmEdit::cancelPastAnEmptyLibraryBox()
{
    Window w;
    NIVRA_OPEN(w);
    w.form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.form));
    auto *txtWord = w.find<QLineEdit>(u"txtWord"_s);
    // Counted before New is pressed, so the comparison at the end shows that the abandoned problem
    // left no row behind.
    const QString stored = w.sql(u"SELECT count(*) FROM Table2"_s);
    QTest::mouseClick(w.find<QPushButton>(u"cmdNew"_s), Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), txtWord);
    QTest::keyClicks(txtWord, u"10"_s);
    auto *txtWeek = w.find<QLineEdit>(u"txtWeek"_s);
    QTest::mouseClick(txtWeek, Qt::LeftButton);
    QTRY_COMPARE(QApplication::focusWidget(), txtWeek);
    QVERIFY(w.dialogs.asked.isEmpty());
    auto *cmdCancel = w.find<QPushButton>(u"cmdCancel"_s);
    QTest::mouseClick(cmdCancel, Qt::LeftButton);
    // Lets anything the focus change has queued run first; otherwise a question asked a moment
    // late would go unnoticed by the next check.
    QApplication::processEvents();
    QVERIFY(w.dialogs.asked.isEmpty());
    QCOMPARE(w.sql(u"SELECT count(*) FROM Table2"_s), stored);
    QVERIFY(txtWord->text() != u"10"_s);
    QVERIFY(txtWord->isReadOnly());
    QVERIFY(!cmdCancel->isEnabled());
}

void TestFrmEdit::exitClosesBoth()
{
    Window w;
    NIVRA_OPEN(w);
    w.find<QAction>(u"mnuDeleteLibrary"_s)->trigger();
    QPointer<frmDelete> deletion = w.form->deletion();
    QVERIFY(deletion && deletion->isVisible());
    QCOMPARE(deletion->windowTitle(), u"Delete Library And All Contents"_s);
    QCOMPARE(deletion->Label1->text(), u"Double Click On Library You Wish To Delete"_s);
    QVERIFY(!deletion->cmdDelete->isEnabled() && deletion->TestNum2->isReadOnly());
    QCOMPARE(deletion->List2->count(), 4);
    // The window's own close button does nothing: Exit is the way out.
    w.form->close();
    QVERIFY(w.form && w.form->isVisible());
    w.find<QPushButton>(u"cmdExit"_s)->click();
    // Polls while events run, as the editor need not be gone when click() returns. The deletion
    // window must have gone by the same moment, so it is checked without a wait.
    QTRY_VERIFY(!w.form);
    QVERIFY(!deletion);
}

// The busy cursor stands while a library is deleted and is gone afterwards.
void TestFrmEdit::deletionShowsTheBusyCursor()
{
    Window w;
    NIVRA_OPEN(w);
    // The recursion stops at i = 999, so the new library holds 1000 problems, from 0 + 1 = 1 to
    // 999 + 1 = 1000.
    QVERIFY(w.db->exec(
        u"INSERT INTO Table3 (Chapter) VALUES ('Big');"
        "WITH RECURSIVE p(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM p WHERE i < 999)"
        " INSERT INTO Table2 (type, num1, num2, answer, week) SELECT 'add', i, 1, i + 1, 'Big'"
        " FROM p;"_s));
    w.find<QAction>(u"mnuDeleteLibrary"_s)->trigger();
    QPointer<frmDelete> deletion = w.form->deletion();
    QVERIFY(deletion);
    deletion->load();
    LibraryDeletion &rules = deletion->logic();
    // choose() takes a position in libraries(), so the index is looked up by name and does not
    // depend on how the list is sorted.
    rules.choose(int(rules.libraries().indexOf(u"Big"_s)));
    // One entry per busy signal: the shape of the override cursor at that moment, or -1 when none
    // is set.
    QList<int> shapes;
    // After the window's own handling of the signal: the cursor it set is seen here.
    connect(&rules, &LibraryDeletion::busy, this, [&shapes] {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        shapes << (cursor ? int(cursor->shape()) : -1);
    });
    // The reply must be in place before the click, because the confirmation is answered from this
    // list while the click is being handled.
    w.dialogs.answers = {Dialogs::Answer::Yes};
    deletion->cmdDelete->click();
    // Exactly two signals are expected, the first with the wait cursor up and the second with no
    // override cursor left. Nothing is awaited here, so the deletion has to finish within the
    // click.
    QCOMPARE(shapes, (QList<int>{int(Qt::WaitCursor), -1}));
    QCOMPARE(w.sql(u"SELECT count(*) FROM Table2 WHERE week = 'Big'"_s), u"0"_s);
}

void TestFrmEdit::mainWindowOpensOneEditor()
{
    test::TutorFixture f;
    NIVRA_SET_UP(f, QString());
    // Declared after the fixture, so the form is destroyed before the database, dialogs and sound
    // it refers to.
    Form1 form({f.app.path(), *f.db, f.random, f.clock, f.dialogs, f.sound, f.trace->service});
    form.load();
    form.findChild<QAction *>(u"mnuEditList"_s)->trigger();
    QPointer<frmEdit> editor = form.libraryEditor();
    QVERIFY(editor && editor->isVisible());
    QCOMPARE(form.state().get(TutorState::txtPosition), u"Position2"_s);
    // The second way in, used while the editor is still open. It must lead to the same object, and
    // counting the children shows that no extra editor was created out of sight.
    form.commands().editCloud();
    QCOMPARE(form.libraryEditor(), editor.data());
    QCOMPARE(form.findChildren<frmEdit *>().size(), 1);
    editor->logic().exit();
    QTRY_VERIFY(!editor);
}

QTEST_MAIN(TestFrmEdit)
#include "tst_frmedit.moc"
