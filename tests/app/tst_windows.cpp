// Every window of the tutor opened from the real main window: what a screen reader is told of
// each top-level window, the mnemonics of each, options and lists chosen through the
// accessibility interface as a click chooses them, and the main window's test controls while
// the Big Test reads the TestSet.
#include "form1.h"
#include "form1fixture.h"
#include "form1widgets.h"
#include "frmdelete.h"
#include "frmedit.h"
#include "frmselctlibrary.h"
#include "frmtest.h"
#include "librarydeletion.h"
#include "libraryeditor.h"
#include "libraryselection.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QtTest>

using namespace nivra;
using namespace Qt::StringLiterals;
using F = TutorState::Field;

namespace {

using Fixture = test::Form1Fixture;

QWidget *topLevel(const QString &name)
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == name && w->isVisible())
            return w;
    }
    return nullptr;
}

// Opens the named window the way the learner does, from the main window.
QWidget *openWindow(Fixture &f, const QString &name)
{
    Form1 &form = *f.form;
    if (name == u"Form1")
        form.show();
    else if (name == u"frmSelctLibrary")
        form.showLibrarySelection();
    else if (name == u"frmEdit")
        form.showLibraryEditor();
    else if (name == u"frmDelete") {
        form.showLibraryEditor();
        form.libraryEditor()->findChild<QAction *>(u"mnuDeleteLibrary"_s)->trigger();
    } else if (name == u"frmPrint")
        form.mnuPrintList->trigger();
    else if (name == u"frmTest")
        form.showBigTest();
    else if (name == u"frmSpeaks")
        form.showStoryWindow();
    else if (name == u"frmAgent")
        form.showCharacterChoice();
    else if (name == u"frmProgress")
        form.showProgress();
    else if (name == u"frmAbout")
        form.mnuAbout->trigger();
    else if (name == u"HelpViewer")
        form.mnuContents->trigger();
    return topLevel(name);
}

const QStringList kWindows = {u"Form1"_s,     u"frmSelctLibrary"_s, u"frmEdit"_s,
                              u"frmDelete"_s, u"frmPrint"_s,        u"frmTest"_s,
                              u"frmSpeaks"_s, u"frmAgent"_s,        u"frmProgress"_s,
                              u"frmAbout"_s,  u"HelpViewer"_s};

// The letter after a lone "&" of a caption, small; "" when it has none.
QString mnemonic(const QString &caption)
{
    const QRegularExpressionMatch m = QRegularExpression(u"(?<!&)&([^&\\s])"_s).match(caption);
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

// The window of the row's "window" column, opened from a fresh main window.
#define OPEN_WINDOW(fixture, widget)                                                               \
    QFETCH(QString, window);                                                                       \
    Fixture fixture;                                                                               \
    (fixture).open();                                                                              \
    QWidget *widget = openWindow(fixture, window);                                                 \
    QVERIFY2(widget, qPrintable(window + u" did not open"_s))

QAccessibleInterface *accessible(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

} // namespace

class TestWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void windowRoles_data();
    void windowRoles();
    void mnemonicsDistinct_data();
    void mnemonicsDistinct();
    void choicesThroughAccessibility_data();
    void choicesThroughAccessibility();
    void mainWindowWaitsForTheBigTest_data();
    void mainWindowWaitsForTheBigTest();
};

void TestWindows::windowRoles_data()
{
    QTest::addColumn<QString>("window");
    for (const QString &w : kWindows)
        QTest::newRow(qPrintable(w)) << w;
}

// A screen reader meets each window as a frame or a dialog named by its caption.
void TestWindows::windowRoles()
{
    OPEN_WINDOW(f, w);
    QAccessibleInterface *iface = accessible(w);
    QVERIFY(iface);
    const QAccessible::Role role = iface->role();
    QVERIFY2(role == QAccessible::Window || role == QAccessible::Dialog,
             qPrintable(u"role "_s + QString::number(role)));
    QVERIFY(!w->windowTitle().isEmpty());
    QCOMPARE(iface->text(QAccessible::Name), w->windowTitle());
}

void TestWindows::mnemonicsDistinct_data()
{
    windowRoles_data();
}

// No two buttons, options or menus of one window answer the same Alt+letter, whether shown
// or not.
void TestWindows::mnemonicsDistinct()
{
    OPEN_WINDOW(f, w);
    // The buttons and options, and the menus of the window's menu bar.
    QStringList captions;
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
        if (b->window() == w)
            captions << b->text();
    }
    for (QMenuBar *bar : w->findChildren<QMenuBar *>()) {
        for (QAction *menu : bar->actions())
            captions << menu->text();
    }
    QHash<QString, QString> taken;
    for (const QString &caption : captions) {
        const QString letter = mnemonic(caption);
        if (letter.isEmpty())
            continue;
        QVERIFY2(!taken.contains(letter),
                 qPrintable(u"\""_s + caption + u"\" and \""_s + taken.value(letter) +
                            u"\" share "_s + letter));
        taken.insert(letter, caption);
    }
}

// window | control | how it is chosen | row | what it chose. "toggle" is the accessibility
// action of an option or a list entry, "select" selects a list's row through the list's table
// interface, "click" is the mouse.
void TestWindows::choicesThroughAccessibility_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("route");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("chosen");
    for (const QString &route : {u"click"_s, u"toggle"_s}) {
        QTest::newRow(qPrintable(u"library number by "_s + route))
            << u"frmSelctLibrary"_s << u"opt5"_s << route << -1 << u"number 5"_s;
        QTest::newRow(qPrintable(u"library operation by "_s + route))
            << u"frmSelctLibrary"_s << u"optAdd"_s << route << -1 << u"Create Addition Tables"_s;
        QTest::newRow(qPrintable(u"editor operation by "_s + route))
            << u"frmEdit"_s << u"optDiv"_s << route << -1 << u"sign"_s;
        QTest::newRow(qPrintable(u"Big Test pace by "_s + route))
            << u"frmTest"_s << u"opt45"_s << route << -1 << u"pace 4"_s;
    }
    for (const QString &route : {u"click"_s, u"select"_s, u"toggle"_s}) {
        QTest::newRow(qPrintable(u"library list by "_s + route))
            << u"frmSelctLibrary"_s << u"List1"_s << route << 2 << u"library 2"_s;
        QTest::newRow(qPrintable(u"editor libraries by "_s + route))
            << u"frmEdit"_s << u"List2"_s << route << 1 << u"library 1"_s;
        QTest::newRow(qPrintable(u"editor problems by "_s + route))
            << u"frmEdit"_s << u"List1"_s << route << 3 << u"problem 3"_s;
        QTest::newRow(qPrintable(u"deletion libraries by "_s + route))
            << u"frmDelete"_s << u"List2"_s << route << 2 << u"library 2"_s;
    }
    // An empty library asks its question once, however it is chosen.
    QTest::newRow("empty library by click")
        << u"frmEdit"_s << u"List2"_s << u"click"_s << -2 << u"asked once"_s;
    QTest::newRow("empty library by select")
        << u"frmEdit"_s << u"List2"_s << u"select"_s << -2 << u"asked once"_s;
}

void TestWindows::choicesThroughAccessibility()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, route);
    QFETCH(int, row);
    QFETCH(QString, chosen);
    Fixture f;
    if (row == -2)
        QVERIFY(f.db->exec(u"INSERT INTO Table3 (Chapter) VALUES ('Nothing Yet')"_s));
    f.open();
    QWidget *w = openWindow(f, window);
    QVERIFY2(w, qPrintable(window + u" did not open"_s));
    QVERIFY(QTest::qWaitForWindowExposed(w));
    if (window == u"frmEdit" && control.startsWith(u"opt")) {
        // The options answer while a problem is edited.
        auto *edit = static_cast<frmEdit *>(w);
        QTest::mouseClick(edit->cmdEdit, Qt::LeftButton);
        QVERIFY(w->findChild<QRadioButton *>(control)->isEnabled());
    }
    QWidget *widget = w->findChild<QWidget *>(control);
    QVERIFY2(widget, qPrintable(control));
    const qsizetype askedBefore = f.dialogs.asked.size();

    if (auto *option = qobject_cast<QRadioButton *>(widget)) {
        QVERIFY(!option->isChecked());
        if (route == u"click") {
            QTest::mouseClick(option, Qt::LeftButton);
        } else {
            QAccessibleActionInterface *actions = accessible(option)->actionInterface();
            QVERIFY(actions);
            const QString toggle = QAccessibleActionInterface::toggleAction();
            QVERIFY(actions->actionNames().contains(toggle));
            actions->doAction(toggle);
        }
        QVERIFY(option->isChecked());
    } else {
        auto *list = qobject_cast<QAbstractItemView *>(widget);
        QVERIFY(list);
        if (row == -2)
            row = list->model()->rowCount() - 1;
        QVERIFY(row < list->model()->rowCount());
        const QModelIndex index = list->model()->index(row, 0);
        if (route == u"click") {
            list->scrollTo(index);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(index).center());
        } else {
            QAccessibleTableInterface *table = accessible(list)->tableInterface();
            QVERIFY(table);
            if (route == u"select") {
                QVERIFY(table->selectRow(row));
            } else {
                // The entry's own action.
                QAccessibleInterface *entry = table->cellAt(row, 0);
                QVERIFY(entry && entry->actionInterface());
                entry->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            }
        }
        QCOMPARE(list->currentIndex().row(), row);
    }

    if (chosen == u"number 5") {
        QCOMPARE(static_cast<frmSelctLibrary *>(w)->logic().number(), 5);
    } else if (chosen.startsWith(u"Create")) {
        QCOMPARE(static_cast<frmSelctLibrary *>(w)->logic().cmdTimesCaption(), chosen);
    } else if (chosen == u"sign") {
        QCOMPARE(static_cast<frmEdit *>(w)->logic().symbol(), QString(QChar(0xF7)));
    } else if (chosen == u"pace 4") {
        QCOMPARE(static_cast<frmTest *>(w)->logic().pace(), 4);
    } else if (chosen.startsWith(u"library") && window == u"frmSelctLibrary") {
        QCOMPARE(static_cast<frmSelctLibrary *>(w)->logic().chosenIndex(), row);
    } else if (chosen.startsWith(u"library") && window == u"frmEdit") {
        auto *edit = static_cast<frmEdit *>(w);
        QCOMPARE(edit->logic().selectedLibrary(), row);
        QCOMPARE(edit->logic().text(LibraryEditor::txtWeek), edit->List2->item(row)->text());
    } else if (chosen.startsWith(u"problem")) {
        auto *edit = static_cast<frmEdit *>(w);
        QCOMPARE(edit->logic().Data1().position(),
                 edit->logic().Data1().rowOfKey(edit->logic().Data2().keyAt(row)));
    } else if (window == u"frmDelete") {
        auto *deletion = static_cast<frmDelete *>(w);
        QCOMPARE(deletion->logic().TestNum2(), deletion->List2->item(row)->text());
        QVERIFY(deletion->logic().deleteEnabled());
    } else if (chosen == u"asked once") {
        QCOMPARE(f.dialogs.asked.size() - askedBefore, 1);
        QVERIFY(f.dialogs.asked.last().text.startsWith(u"You have no math problems"_s));
    } else {
        QFAIL(qPrintable(u"unknown outcome "_s + chosen));
    }
}

void TestWindows::mainWindowWaitsForTheBigTest_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Enter in the answer box") << u"enter"_s;
    QTest::newRow("Start Test cloud") << u"cloud"_s;
    QTest::newRow("Enter on the Start Test cloud") << u"cloud key"_s;
    QTest::newRow("Tell Nivra") << u"tell"_s;
    QTest::newRow("I Give Up") << u"give up"_s;
    QTest::newRow("Ask Nivra To Repeat Problem") << u"repeat"_s;
    QTest::newRow("Review Problems Missed In This Test") << u"review"_s;
}

// While the Big Test reads the TestSet, the main window's test commands start no second test
// on it and answer nothing: the reading goes on where it was. Closed, the commands work again.
void TestWindows::mainWindowWaitsForTheBigTest()
{
    QFETCH(QString, command);
    Fixture f;
    f.open();
    Form1 &form = *f.form;
    form.show();
    form.showBigTest();
    frmTest *bigTest = form.bigTest();
    QVERIFY(bigTest);
    bigTest->logic().start();
    f.clock.advance(1);
    bigTest->logic().runDue();
    QCOMPARE(form.Data2().position(), 1);
    form.state().set(F::txtSpell, u"12"_s);
    f.requests();
    const QString total = form.state().get(F::txtTotal);
    const QString giveUp = form.state().get(F::txtIGiveUp);

    const auto run = [&] {
        if (command == u"enter")
            QTest::keyClick(form.txtSpell, Qt::Key_Return);
        else if (command == u"cloud")
            QTest::mouseClick(form.FXImage2, Qt::LeftButton);
        else if (command == u"cloud key")
            QTest::keyClick(form.FXImage2, Qt::Key_Return);
        else if (command == u"tell")
            QTest::mouseClick(form.Command3, Qt::LeftButton);
        else if (command == u"give up")
            QTest::mouseClick(form.cmdShow, Qt::LeftButton);
        else if (command == u"repeat")
            QTest::mouseClick(form.cmdRepeat, Qt::LeftButton);
        else if (command == u"review")
            form.mnuThisTest->trigger();
    };
    // The learner comes back to the main window and uses it.
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    run();
    // The Big Test comes forward instead.
    QTRY_VERIFY(bigTest->isActiveWindow());
    QCOMPARE(form.Data2().position(), 1);
    QCOMPARE(form.state().get(F::pod1), QString());
    QCOMPARE(form.state().get(F::txtTotal), total);
    QCOMPARE(form.state().get(F::txtIGiveUp), giveUp);
    QCOMPARE(f.requests(), QStringList());

    // Closed, the Big Test leaves the main window's commands to the learner again.
    bigTest->close();
    QTRY_VERIFY(!form.bigTest());
    f.requests();
    run();
    QVERIFY(!f.requests().isEmpty());
}

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
