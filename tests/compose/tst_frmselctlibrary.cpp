// The library selection window as a person meets it: every control at its place with its
// name, the two option groups, the tour buttons, no way out but a composing command, and the
// main window's menus and Library cloud opening one window however often they are used. Over
// the main window: its keys, clicks and boxes stay its own, a tour's box never goes over the
// learner's, and leaving ends the tour.
#include "designsurface.h"
#include "form1.h"
#include "form1fixture.h"
#include "form1widgets.h"
#include "frmselctlibrary.h"
#include "tutorfixture.h"

#include "qtdialogs.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>
#include <QWindow>

using namespace nivra;
using namespace Qt::StringLiterals;
using F = TutorState::Field;

namespace {

struct Window : test::TutorFixture
{
    std::unique_ptr<frmSelctLibrary> form;

    QString open()
    {
        const QString failure = setUp();
        if (!failure.isEmpty())
            return failure;
        form = std::make_unique<frmSelctLibrary>(
            SelectLibraryServices{*state, trace->service, dialogs, clock, random});
        form->load();
        // At its design size the layout's pixels are the window's.
        form->resize(frmSelctLibrary::kDesignSize);
        form->show();
        return {};
    }

    template <typename T = QWidget> T *control(const QString &name)
    {
        return form->findChild<T *>(name);
    }
};

// The main window on the screen and the library window opened over it from its menu.
struct OverMain
{
    test::Form1Fixture f{9, u"UPDATE Table1 SET Name = 'Sam', Agent = 'genie'"_s};
    QPointer<frmSelctLibrary> library;

    bool open(Dialogs *boxes = nullptr)
    {
        if (!f.db)
            return false;
        f.open(boxes);
        f.form->show();
        if (!QTest::qWaitForWindowActive(f.form.get()))
            return false;
        f.form->mnuSelectLibrary->trigger();
        library = f.form->librarySelection();
        // Not qWaitForWindowActive: a window standing over another counts as active as soon as
        // that one is.
        return library &&
               QTest::qWaitFor([this] { return QApplication::activeWindow() == library; });
    }
    QPushButton *button(const char *name) const
    {
        return library->findChild<QPushButton *>(QLatin1String(name));
    }
    bool exiting() const { return f.form->state().get(F::txtBye) == u"Bye"_s; }
};

// Every key press the window system hands to one of the program's windows, by window.
class KeyLog : public QObject
{
public:
    KeyLog() { qApp->installEventFilter(this); }
    QStringList presses;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched->isWindowType() && event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            const bool modifier = key->key() == Qt::Key_Alt || key->key() == Qt::Key_Shift ||
                                  key->key() == Qt::Key_Control || key->key() == Qt::Key_Meta;
            if (!key->isAutoRepeat() && !modifier)
                presses << QKeySequence(key->keyCombination()).toString() + u" in "_s +
                               static_cast<QWindow *>(watched)->objectName();
        }
        return false;
    }
};

// Keys typed on the X server, as a person types them; the window manager sees them first.
bool typeOnServer(const QStringList &arguments)
{
    return QProcess::execute(u"xdotool"_s, arguments) == 0;
}

// One press and release on a window at a point of the screen, at a moment of the window
// system's clock: two such within the double-click interval are a double-click wherever
// they land.
void clickAt(QWindow *window, QPoint local, QPoint global, int timestamp)
{
    qt_handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton,
                        QEvent::MouseButtonPress, Qt::NoModifier, timestamp);
    qt_handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton,
                        QEvent::MouseButtonRelease, Qt::NoModifier, timestamp + 30);
    QCoreApplication::processEvents();
}

} // namespace

class TestFrmSelctLibrary : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void controlsAtTheirPlaces_data();
    void controlsAtTheirPlaces();
    void listShowsEveryLibrary();
    void oneOptionOnInEachGroup();
    void tourButtons();
    void closesOnlyByAComposingCommand();
    void mainWindowOpensOneWindow();
    void keysStayInTheWindow();
    void doubleClickStaysInItsWindow();
    void tourBoxWaitsForTheLearnersBox();
    void leavingEndsTheTour();
    void boxesHandTheFocusBack_data();
    void boxesHandTheFocusBack();
};

void TestFrmSelctLibrary::controlsAtTheirPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("text");

    // Wider than the design (1455 twips), so that "Multiplication" fits in type a child reads.
    QTest::newRow("List1") << "List1" << twips(5280 + 1440, 720 + 480, 2250, 2055) << "";
    QTest::newRow("Mh3dFrame1") << "Mh3dFrame1" << QRect(8, 8, 201, 177) << "";
    QTest::newRow("Mh3dFrame2") << "Mh3dFrame2" << QRect(24, 188, 151, 130) << "";
    QTest::newRow("Mh3dFrame3") << "Mh3dFrame3" << QRect(64, 360, 497, 81) << "";
    const char *numbers[] = {"opt0", "opt1", "opt2", "opt3",  "opt4",  "opt5", "opt6",
                             "opt7", "opt8", "opt9", "opy10", "opt11", "opt12"};
    for (int n = 0; n <= 12; ++n) {
        const int column = n <= 4 ? 0 : n <= 8 ? 1 : 2;
        const int row = n <= 4 ? n : n <= 8 ? n - 5 : n - 9;
        QTest::newRow(numbers[n]) << numbers[n] << QRect(14 + 62 * column, 12 + 34 * row, 56, 31)
                                  << QString::number(n);
    }
    const char *operations[] = {"optAdd", "optSub", "optTimes", "optDiv"};
    const char *captions[] = {"Addition", "Subtraction", "Multiplication", "Division"};
    for (int i = 0; i < 4; ++i)
        QTest::newRow(operations[i])
            << operations[i] << QRect(36, 192 + 31 * i, 130, 30) << captions[i];
    QTest::newRow("cmdTimes") << "cmdTimes" << QRect(16, 322, 158, 34) << "&Create Times Tables";
    QTest::newRow("Command2") << "Command2" << QRect(70, 364, 240, 35)
                              << "Select Size Of Test From All Libraries";
    QTest::newRow("cmdAll") << "cmdAll" << QRect(70, 402, 240, 35) << "All Math Problems And E&xit";
    QTest::newRow("cmdChoose") << "cmdChoose" << QRect(316, 364, 240, 35)
                               << "Choose Size Of Test And Leave";
    QTest::newRow("Command1") << "Command1" << QRect(316, 402, 240, 35)
                              << "Select All Problems In Library And &Leave";
    QTest::newRow("FXImage1") << "FXImage1" << twips(5280, 720, 4395, 4425) << "";
    QTest::newRow("cmdNivra") << "cmdNivra" << QRect(536, 316, 62, 31) << "&Nivra";
    QTest::newRow("FXImage2") << "FXImage2" << twips(3000, 120, 1245, 1260) << "";
    QTest::newRow("FXImage3") << "FXImage3" << twips(6720, 240, 1500, 525) << "";
    QTest::newRow("Mh3dFrame4") << "Mh3dFrame4" << twips(2640, 4080, 975, 855) << "";
    QTest::newRow("Mh3dFrame5") << "Mh3dFrame5" << twips(4800, 4080, 975, 855) << "";
    QTest::newRow("Mh3dFrame6") << "Mh3dFrame6" << twips(3720, 4080, 975, 855) << "";
    QTest::newRow("Mh3dFrame7") << "Mh3dFrame7" << twips(5280 + 600, 720 + 3360, 975, 855) << "";
}

void TestFrmSelctLibrary::controlsAtTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    QFETCH(QString, text);
    Window f;
    NIVRA_OPEN(f);
    QWidget *w = f.control(name);
    QVERIFY2(w, qPrintable(name));
    QCOMPARE(f.form->surface()->scale(), 1.0);
    QCOMPARE(w->geometry(), rect);
    QVERIFY(!w->accessibleName().isEmpty());
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        QCOMPARE(button->text(), text);
    if (qobject_cast<QPushButton *>(w))
        QVERIFY(!w->toolTip().isEmpty());
}

void TestFrmSelctLibrary::listShowsEveryLibrary()
{
    Window f;
    NIVRA_OPEN(f);
    auto *list = f.control<QListWidget>(u"List1"_s);
    QCOMPARE(list->count(), 9);
    QCOMPARE(list->item(4)->text(), u"O'Brien's Facts"_s);
    QCOMPARE(list->currentRow(), -1);
    list->setCurrentRow(4);
    QCOMPARE(f.form->logic().chosenLibrary(), u"O'Brien's Facts"_s);
    f.requests();
    emit list->itemDoubleClicked(list->item(4));
    QCOMPARE(f.requests(),
             (QStringList{u"stopAll"_s, u"speak You have selected O'Brien's Facts"_s}));
}

void TestFrmSelctLibrary::oneOptionOnInEachGroup()
{
    Window f;
    NIVRA_OPEN(f);
    auto checkedOf = [&](const QStringList &names) {
        QStringList on;
        for (const QString &n : names)
            if (f.control<QRadioButton>(n)->isChecked())
                on << n;
        return on;
    };
    const QStringList numbers{u"opt0"_s,  u"opt1"_s,  u"opt2"_s, u"opt3"_s, u"opt4"_s,
                              u"opt5"_s,  u"opt6"_s,  u"opt7"_s, u"opt8"_s, u"opt9"_s,
                              u"opy10"_s, u"opt11"_s, u"opt12"_s};
    const QStringList operations{u"optAdd"_s, u"optSub"_s, u"optTimes"_s, u"optDiv"_s};
    QCOMPARE(checkedOf(numbers), QStringList{u"opt1"_s});
    QCOMPARE(checkedOf(operations), QStringList{u"optTimes"_s});

    QTest::mouseClick(f.control(u"opy10"_s), Qt::LeftButton);
    QCOMPARE(checkedOf(numbers), QStringList{u"opy10"_s});
    QCOMPARE(f.form->logic().txt1(), u"10"_s);
    QTest::mouseClick(f.control(u"optDiv"_s), Qt::LeftButton);
    QCOMPARE(checkedOf(operations), QStringList{u"optDiv"_s});
    QCOMPARE(f.control<QPushButton>(u"cmdTimes"_s)->text(), u"Create Division Tables"_s);
    // Clicking the option that is on leaves it on.
    QTest::mouseClick(f.control(u"optDiv"_s), Qt::LeftButton);
    QCOMPARE(checkedOf(operations), QStringList{u"optDiv"_s});

    // The tour's marks switch the options on as a click does.
    f.form->logic().chooseOperation(LibrarySelection::Add);
    f.form->logic().chooseNumber(5);
    QCOMPARE(checkedOf(operations), QStringList{u"optAdd"_s});
    QCOMPARE(checkedOf(numbers), QStringList{u"opt5"_s});
}

void TestFrmSelctLibrary::tourButtons()
{
    Window f;
    NIVRA_OPEN(f);
    auto *nivra = f.control<QPushButton>(u"cmdNivra"_s);
    auto *stop = f.control<QPushButton>(u"cmdStop"_s);
    QVERIFY(nivra->isVisible());
    QVERIFY(!stop->isVisible());
    QCOMPARE(stop->geometry(), nivra->geometry());
    QTest::mouseClick(nivra, Qt::LeftButton);
    QVERIFY(!nivra->isVisible());
    QVERIFY(stop->isVisible());
    QTest::mouseClick(stop, Qt::LeftButton);
    QVERIFY(nivra->isVisible());
    QVERIFY(!stop->isVisible());
    QCOMPARE(f.trace->requests.last(), u"stopAll"_s);
}

void TestFrmSelctLibrary::closesOnlyByAComposingCommand()
{
    Window f;
    NIVRA_OPEN(f);
    QPointer<frmSelctLibrary> form = f.form.release();
    QVERIFY(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(!form->close());
    QTest::keyClick(form, Qt::Key_Escape);
    QTest::keyClick(form, Qt::Key_F4, Qt::AltModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(form);
    QVERIFY(form->isVisible());

    // A refused size keeps it open too.
    f.dialogs.inputs = {u"ten"_s};
    QTest::mouseClick(form->findChild<QPushButton *>(u"Command2"_s), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(form);

    QTest::mouseClick(form->findChild<QPushButton *>(u"cmdAll"_s), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!form);
    QCOMPARE(f.state->get(F::lblChapter), u"All Math Problems"_s);
    QCOMPARE(f.data2->rowCount(),
             test::storedValue(f.app.dbPath(), u"SELECT count(*) FROM Table2"_s).toInt());
}

void TestFrmSelctLibrary::mainWindowOpensOneWindow()
{
    test::Form1Fixture f(9, u"UPDATE Table1 SET Name = 'Sam', Agent = 'genie'"_s);
    QVERIFY(f.db);
    f.open();
    Form1 &form = *f.form;

    QVERIFY(!form.librarySelection());
    form.mnuSelectLibrary->trigger();
    QPointer<frmSelctLibrary> first = form.librarySelection();
    QVERIFY(first);
    QVERIFY(first->isVisible());
    first->logic().chooseNumber(7);
    form.mnuSelectLibrary->trigger();
    emit form.FXImage5->clicked();
    QCOMPARE(form.librarySelection(), first.data());
    QCOMPARE(form.findChildren<frmSelctLibrary *>().size(), 1);
    QCOMPARE(first->logic().number(), 7);

    // Closed by a command, it opens afresh.
    f.dialogs.inputs = {u"4"_s};
    QTest::mouseClick(first->findChild<QPushButton *>(u"cmdTimes"_s), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
    QCOMPARE(form.state().get(F::lblChapter), u"Times Table For 7"_s);
    QCOMPARE(form.Data2().rowCount(), 4);
    form.mnuSelectLibrary->trigger();
    QVERIFY(form.librarySelection());
    QCOMPARE(form.librarySelection()->logic().number(), 1);

    // "Take The Big Test" asks for its window and rests the feedback.
    QSignalSpy bigTest(&form.testSetCommands(), &TestSetCommands::openBigTest);
    form.mnuTest->trigger();
    QCOMPARE(bigTest.count(), 1);
}

// Alt with a letter and Enter act in the window that has the keys: its own mnemonics work, and
// none of the main window's menus, buttons or answer box beneath.
void TestFrmSelctLibrary::keysStayInTheWindow()
{
    OverMain w;
    QVERIFY(w.open());
    Form1 &main = *w.f.form;
    QSignalSpy giveUp(main.cmdShow, &QPushButton::clicked);
    QSignalSpy repeat(main.cmdRepeat, &QPushButton::clicked);
    QSignalSpy tell(main.Command3, &QPushButton::clicked);
    QSignalSpy leave(w.button("Command1"), &QPushButton::clicked);
    auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::AltModifier) {
        QTest::keyClick(QGuiApplication::focusWindow(), key, modifiers);
    };
    w.f.requests();
    for (Qt::Key key : {Qt::Key_F, Qt::Key_O, Qt::Key_H, Qt::Key_G, Qt::Key_A, Qt::Key_T}) {
        press(key);
        QVERIFY2(!QApplication::activePopupWidget(), qPrintable(QKeySequence(key).toString()));
    }
    press(Qt::Key_Return, Qt::NoModifier);

    // A mnemonic clicks its button a moment after the key.
    press(Qt::Key_L); // "&Leave" with no library chosen: the window stays
    QTRY_COMPARE(leave.count(), 1);
    QVERIFY(!QApplication::activePopupWidget());
    press(Qt::Key_N);
    QTRY_VERIFY(w.library->logic().touring());
    press(Qt::Key_S);
    QTRY_VERIFY(!w.library->logic().touring());
    press(Qt::Key_C);
    QTRY_COMPARE(w.f.dialogs.asked.size(), 1);
    QCOMPARE(w.f.dialogs.asked.last().title, u"Nivra Math "_s);

    press(Qt::Key_X); // "All Math Problems And E&xit", not the main window's Exit
    QTRY_VERIFY(!w.library);
    QCOMPARE(main.state().get(F::lblChapter), u"All Math Problems"_s);
    QVERIFY(!w.exiting());
    // Nothing beneath was clicked meanwhile, and no test started there.
    QCOMPARE(giveUp.count() + repeat.count() + tell.count(), 0);
    QVERIFY(main.pod1->text().isEmpty());
    QVERIFY(!w.f.requests().contains(u"play Read"_s));
}

// The first click of a double-click on "Select All Problems In Library And Leave" composes the
// test and closes the window; the second lands on the main window, where "I Give Up" is, and
// is dropped. A double-click within one window still is one.
void TestFrmSelctLibrary::doubleClickStaysInItsWindow()
{
    OverMain w;
    QVERIFY(w.open());
    Form1 &main = *w.f.form;
    auto *list = w.library->findChild<QListWidget *>(u"List1"_s);
    QWindow *libraryWindow = w.library->windowHandle();
    const auto centre = [](QWidget *widget) { return widget->rect().center(); };
    int t = QTest::lastMouseTimestamp += 10000;

    w.f.requests();
    const QRect item = list->visualItemRect(list->item(0));
    const QPoint onItem = list->viewport()->mapTo(w.library.data(), item.center());
    clickAt(libraryWindow, onItem, w.library->mapToGlobal(onItem), t);
    clickAt(libraryWindow, onItem, w.library->mapToGlobal(onItem), t + 100);
    QCOMPARE(w.f.requests(), (QStringList{u"stopAll"_s, u"speak You have selected Addition"_s}));

    QSignalSpy giveUp(main.cmdShow, &QPushButton::clicked);
    QPushButton *leave = w.button("Command1");
    const QPoint at = leave->mapToGlobal(centre(leave));
    t += 2000;
    clickAt(libraryWindow, w.library->mapFromGlobal(at), at, t);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w.library);
    QCOMPARE(main.state().get(F::lblChapter), u"Addition"_s);
    // Beneath the spot of the screen stands "I Give Up".
    clickAt(main.windowHandle(), main.cmdShow->mapTo(&main, centre(main.cmdShow)), at, t + 100);
    QCOMPARE(giveUp.count(), 0);
    QTest::lastMouseTimestamp = t + 10000;

    // A click of its own later is a click again.
    QTest::mouseClick(main.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      main.cmdShow->mapTo(&main, centre(main.cmdShow)));
    QCOMPARE(giveUp.count(), 1);
}

// The tour's bookmark 3 would open its own size box; while the learner's box ("Choose Size Of
// Test And Leave") stands open it does not, and the window is not closed beneath that box:
// the learner's answer composes the test.
void TestFrmSelctLibrary::tourBoxWaitsForTheLearnersBox()
{
    OverMain w;
    QVERIFY(w.open());
    // With no box open the bookmark opens the tour's box, as the tour says.
    Q_EMIT w.library->Agent1->bookmark(3);
    QCOMPARE(w.f.dialogs.asked.size(), 1);
    QCOMPARE(w.f.dialogs.asked.at(0).title, u"Nivra Math "_s);

    w.f.dialogs.asked.clear();
    w.library->List1->setCurrentRow(2);
    QTest::mouseClick(w.button("cmdNivra"), Qt::LeftButton);
    QVERIFY(w.library->logic().touring());
    w.f.dialogs.inputs = {u"4"_s, u"6"_s};
    w.f.dialogs.whileOpen = [&] {
        if (w.f.dialogs.asked.size() > 1)
            return;
        QVERIFY(w.f.dialogs.boxOpen());
        Q_EMIT w.library->Agent1->bookmark(3);
        // What a real box's event loop would do meanwhile.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.library);
    };
    QTest::mouseClick(w.button("cmdChoose"), Qt::LeftButton);
    QCOMPARE(w.f.dialogs.asked.size(), 1);
    QCOMPARE(w.f.dialogs.asked.at(0).text,
             u"Enter Number Of Problems You Would Like Included From This Library."_s);
    QVERIFY(!w.f.dialogs.boxOpen());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w.library);
    QCOMPARE(w.f.form->state().get(F::lblChapter), u"Multiplication"_s);
    QCOMPARE(w.f.form->Data2().rowCount(), 4);
}

// Leaving mid-tour stops it: the character does not go on about this window over the main one.
void TestFrmSelctLibrary::leavingEndsTheTour()
{
    OverMain w;
    QVERIFY(w.open());
    QTest::mouseClick(w.button("cmdNivra"), Qt::LeftButton);
    QVERIFY(w.f.requests().contains(u"speak Sam Let me tell you about this library window.  "_s));
    QTest::mouseClick(w.button("cmdAll"), Qt::LeftButton);
    QCOMPARE(w.f.requests(), QStringList{u"stopAll"_s});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!w.library);
}

// With a window manager: after each size box closes (Cancel, empty, refused) the keys are the
// library window's. Enter, Alt+G and Alt+F4 do nothing to the main window beneath, and Alt+X is
// the window's own "All Math Problems And E&xit".
void TestFrmSelctLibrary::boxesHandTheFocusBack_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("typed");
    QTest::newRow("cancelled") << "cmdChoose" << QStringList{u"Escape"_s};
    QTest::newRow("empty") << "Command2" << QStringList{u"Return"_s};
    QTest::newRow("refused") << "cmdTimes" << QStringList{u"t"_s, u"e"_s, u"n"_s, u"Return"_s};
}

void TestFrmSelctLibrary::boxesHandTheFocusBack()
{
    if (QGuiApplication::platformName() != u"xcb"_s)
        QSKIP("needs a window manager: runs as tst_frmselctlibrary_wm, under Xvfb and openbox");
    if (QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
        QSKIP("needs xdotool to type on the X server (tools/install-deps.sh installs it)");
    QFETCH(QString, command);
    QFETCH(QStringList, typed);
    QtDialogs boxes;
    OverMain w;
    QVERIFY(w.open(&boxes));
    w.library->List1->setCurrentRow(0);
    QSignalSpy giveUp(w.f.form->cmdShow, &QPushButton::clicked);

    // The learner answers once the window manager has given the box the keys.
    QTimer answer;
    bool answered = false;
    connect(&answer, &QTimer::timeout, &answer, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (answered || !box || QApplication::activeWindow() != box)
            return;
        answered = true;
        typeOnServer(QStringList{u"key"_s} + typed);
    });
    answer.start(50);
    QMetaObject::invokeMethod(w.button(command.toLatin1().constData()), "click");
    answer.stop();
    QVERIFY(answered);

    QTRY_COMPARE(QApplication::activeWindow(), w.library.data());
    KeyLog keys;
    QVERIFY(typeOnServer({u"key"_s, u"alt+F4"_s, u"Return"_s, u"alt+g"_s}));
    QTRY_COMPARE(keys.presses.size(), 2);
    QTest::qWait(300); // the window manager's close, had it gone to the main window
    QCOMPARE(keys.presses, (QStringList{u"Return in frmSelctLibraryWindow"_s,
                                        u"Alt+G in frmSelctLibraryWindow"_s}));
    QVERIFY(w.library && w.library->isVisible());
    QVERIFY(!w.exiting());
    QCOMPARE(giveUp.count(), 0);
    QVERIFY(w.f.form->pod1->text().isEmpty());

    QVERIFY(typeOnServer({u"key"_s, u"alt+x"_s}));
    QTRY_VERIFY(!w.library);
    QCOMPARE(w.f.form->state().get(F::lblChapter), u"All Math Problems"_s);
    QVERIFY(!w.exiting());
}

QTEST_MAIN(TestFrmSelctLibrary)
#include "tst_frmselctlibrary.moc"
