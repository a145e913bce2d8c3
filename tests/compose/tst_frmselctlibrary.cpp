// The library selection window as a person meets it: every control at its place with its
// name, the two option groups, the tour buttons, no way out but a composing command, and the
// main window's menus and Library cloud opening one window however often they are used.
#include "designsurface.h"
#include "form1.h"
#include "form1fixture.h"
#include "form1widgets.h"
#include "frmselctlibrary.h"
#include "tutorfixture.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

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
};

void TestFrmSelctLibrary::controlsAtTheirPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("text");

    QTest::newRow("List1") << "List1" << twips(5280 + 1440, 720 + 480, 1455, 2055) << "";
    QTest::newRow("Mh3dFrame1") << "Mh3dFrame1" << twips(120, 120, 3015, 2655) << "";
    QTest::newRow("Mh3dFrame2") << "Mh3dFrame2" << twips(360, 2760, 2295, 1815) << "";
    QTest::newRow("Mh3dFrame3") << "Mh3dFrame3" << twips(960, 5040, 7455, 1575) << "";
    const char *numbers[] = {"opt0", "opt1", "opt2", "opt3",  "opt4",  "opt5", "opt6",
                             "opt7", "opt8", "opt9", "opy10", "opt11", "opt12"};
    const int xs[] = {360, 1080, 1800};
    for (int n = 0; n <= 12; ++n) {
        const int column = n <= 4 ? 0 : n <= 8 ? 1 : 2;
        const int row = n <= 4 ? n : n <= 8 ? n - 5 : n - 9;
        QTest::newRow(numbers[n]) << numbers[n]
                                  << twips(120 + xs[column], 120 + 360 + 360 * row, 615, 255)
                                  << QString::number(n);
    }
    const char *operations[] = {"optAdd", "optSub", "optTimes", "optDiv"};
    const char *captions[] = {"Addition", "Subtraction", "Multiplication", "Division"};
    for (int i = 0; i < 4; ++i)
        QTest::newRow(operations[i])
            << operations[i] << twips(360 + 360, 2760 + 240 + 360 * i, 1815, 255) << captions[i];
    QTest::newRow("cmdTimes") << "cmdTimes" << twips(480, 4680, 2175, 375)
                              << "&Create Times Tables";
    QTest::newRow("Command2") << "Command2" << twips(960 + 600, 5040 + 360, 2775, 375)
                              << "Select Size Of Test From All Libraries";
    QTest::newRow("cmdAll") << "cmdAll" << twips(960 + 600, 5040 + 840, 2775, 375)
                            << "All Math Problems And E&xit";
    QTest::newRow("cmdChoose") << "cmdChoose" << twips(960 + 3840, 5040 + 360, 3135, 375)
                               << "Choose Size Of Test And Leave";
    QTest::newRow("Command1") << "Command1" << twips(960 + 3840, 5040 + 840, 3135, 375)
                              << "Select All Problems In Library And &Leave";
    QTest::newRow("FXImage1") << "FXImage1" << twips(5280, 720, 4395, 4425) << "";
    QTest::newRow("cmdNivra") << "cmdNivra" << twips(5280 + 2760, 720 + 3960, 855, 255) << "&Nivra";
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

QTEST_MAIN(TestFrmSelctLibrary)
#include "tst_frmselctlibrary.moc"
