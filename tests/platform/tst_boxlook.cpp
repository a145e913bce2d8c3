// The boxes, dialogs and menus in the program's own look, on the screen sizes learners have:
// three screens side by side on the offscreen platform, one per size.
#include "boxperson.h"
#include "look.h"
#include "qtdialogs.h"
#include "screensmain.h"
#include "testsupport.h"

#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace nivra;
using namespace Qt::StringLiterals;

namespace {

using Person = test::BoxPerson;

// A window filling the given screen, for a box to open over.
struct Opener
{
    // The screen must not be null, as its geometry is read at once. initTestCase looks up each
    // size in kScreenSizes before any other slot runs, so the slots pass the result of
    // screenOfSize straight in.
    explicit Opener(QScreen *screen)
    {
        window.setScreen(screen);
        // With the screens side by side, the available geometry carries the screen's offset on the
        // desktop as well as its size, so this both places the window and fills the screen.
        window.setGeometry(screen->availableGeometry());
        window.show();
    }
    QWidget window;
};

// Words for a failed containment check, for example "box 10,20 300x200 in 0,0 800x600": position
// and size of the box, then the same of the screen area it should lie in.
QString where(const QRect &box, const QRect &room)
{
    return u"box %1,%2 %3x%4 in %5,%6 %7x%8"_s.arg(box.x())
        .arg(box.y())
        .arg(box.width())
        .arg(box.height())
        .arg(room.x())
        .arg(room.y())
        .arg(room.width())
        .arg(room.height());
}

// Every button of the box at least 40 px tall with its caption whole inside it, no picture.
void checkButtons(QWidget *box)
{
    // The search goes through all levels, so buttons inside a nested button row are found too. A
    // failed check leaves only this function, not the slot that led here; the callers therefore
    // ask QTest::currentTestFailed() once the box has closed.
    const QList<QPushButton *> buttons = box->findChildren<QPushButton *>();
    // Without this a box with no buttons would pass, the loop below having nothing to check.
    QVERIFY(!buttons.isEmpty());
    for (const QPushButton *button : buttons) {
        if (!button->isVisible())
            continue;
        QVERIFY2(button->height() >= 40, qPrintable(button->text()));
        // The & marks the keyboard shortcut and is not drawn as a letter, so "&Yes" is measured as
        // "Yes".
        const QString caption = QString(button->text()).remove(u'&');
        // The caption must leave more than 8 px of the button's width free: on a button 100 px
        // wide, 91 px of text passes and 92 fails.
        QVERIFY2(button->fontMetrics().horizontalAdvance(caption) < button->width() - 8,
                 qPrintable(caption));
        // A font sized in points gives -1 here, so this also demands that the size was set in
        // pixels.
        QVERIFY2(button->font().pixelSize() >= 16, qPrintable(caption));
        QVERIFY2(button->icon().isNull(), qPrintable(caption));
    }
}

} // namespace

// QtTest runs the slots in the order declared, initTestCase first, and runs a slot once for each
// row of the _data slot that shares its name. The slots share no members: each makes its own
// window and dialogs, sets up a timer or Person to act on the box, then opens the box with a call
// that returns only when it has been answered.
class TestBoxLook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void iconsAreOurs_data();
    void iconsAreOurs();
    void boxesGrowWithTheScreen_data();
    void boxesGrowWithTheScreen();
    void deleteWarningDefaultsToNo();
    void dialogsInTheLook_data();
    void dialogsInTheLook();
    void menusInTheLook();
    void printerPropertiesFitTheScreen_data();
    void printerPropertiesFitTheScreen();
};

// When this slot fails QtTest runs none of the others, so they need not test for a missing screen.
void TestBoxLook::initTestCase()
{
    for (const QSize &size : test::kScreenSizes)
        QVERIFY2(test::screenOfSize(size),
                 qPrintable(u"no %1x%2 screen"_s.arg(size.width()).arg(size.height())));
}

// Each row ties the program's icon to its three counterparts: the desktop's picture it must differ
// from, the message box kind it must report, and the word a screen reader is given. Critical is
// the one whose word differs from its name: "Error".
void TestBoxLook::iconsAreOurs_data()
{
    QTest::addColumn<Dialogs::Icon>("icon");
    QTest::addColumn<QStyle::StandardPixmap>("platforms");
    QTest::addColumn<QMessageBox::Icon>("kind");
    QTest::addColumn<QString>("said");
    QTest::newRow("information") << Dialogs::Icon::Information << QStyle::SP_MessageBoxInformation
                                 << QMessageBox::Information << u"Information"_s;
    QTest::newRow("warning") << Dialogs::Icon::Warning << QStyle::SP_MessageBoxWarning
                             << QMessageBox::Warning << u"Warning"_s;
    QTest::newRow("critical") << Dialogs::Icon::Critical << QStyle::SP_MessageBoxCritical
                              << QMessageBox::Critical << u"Error"_s;
    QTest::newRow("question") << Dialogs::Icon::Question << QStyle::SP_MessageBoxQuestion
                              << QMessageBox::Question << u"Question"_s;
}

// The box shows the picture drawn for its kind, not the desktop's, and each kind its own; a
// screen reader still learns the kind, from the box and from its picture.
void TestBoxLook::iconsAreOurs()
{
    QFETCH(Dialogs::Icon, icon);
    QFETCH(QStyle::StandardPixmap, platforms);
    QFETCH(QMessageBox::Icon, kind);
    QFETCH(QString, said);
    Opener opener(test::screenOfSize(test::kScreenSizes.first()));
    QtDialogs dialogs;
    QImage shown;
    QMessageBox::Icon shownKind = QMessageBox::NoIcon;
    QString described, pictureName;
    // Set up before the box opens, because messageBox does not return until the box is answered.
    // The lambda only copies what it sees into locals; they are compared afterwards, where a
    // failed check ends the slot and not just the lambda.
    const Person person([&](QWidget *box) {
        // The cast is unchecked and holds only while QtDialogs::messageBox opens a QMessageBox.
        auto *message = static_cast<QMessageBox *>(box);
        shown = message->iconPixmap().toImage();
        // QMessageBox resets its kind to NoIcon when given a picture through setIconPixmap, so the
        // right picture alone does not prove that the kind was kept.
        shownKind = message->icon();
        if (QAccessibleInterface *a = QAccessible::queryAccessibleInterface(box))
            described = a->text(QAccessible::Description);
        // The label holding a picture is the icon's; labels with text alone have a null pixmap and
        // are passed over. If none is found pictureName stays empty and the comparison below
        // fails.
        for (QLabel *label : box->findChildren<QLabel *>())
            if (!label->pixmap().isNull())
                if (QAccessibleInterface *a = QAccessible::queryAccessibleInterface(label))
                    pictureName = a->text(QAccessible::Name);
    });
    dialogs.messageBox(&opener.window, u"Please Enter A Library Name."_s, u"Nivra Math"_s,
                       Dialogs::Buttons::Ok, icon);
    QCOMPARE(shownKind, kind);
    QCOMPARE(described, said);
    QCOMPARE(pictureName, said);
    QVERIFY(!shown.isNull());
    QCOMPARE(shown.size(), QSize(QtDialogs::kBoxIconPx, QtDialogs::kBoxIconPx));
    QCOMPARE(shown, look::boxIcon(icon, QtDialogs::kBoxIconPx).toImage());
    // Images of different formats compare as unequal whatever they show, so the desktop's picture
    // is first brought to the same size and format. Otherwise the check below could pass on the
    // format alone.
    const QImage desktops = QApplication::style()
                                ->standardIcon(platforms)
                                .pixmap(QtDialogs::kBoxIconPx)
                                .toImage()
                                .convertToFormat(shown.format());
    QVERIFY(shown != desktops);
    for (Dialogs::Icon other : {Dialogs::Icon::Information, Dialogs::Icon::Warning,
                                Dialogs::Icon::Critical, Dialogs::Icon::Question})
        if (other != icon)
            QVERIFY(shown != look::boxIcon(other, QtDialogs::kBoxIconPx).toImage());
    // Outlined in plum, as every picture of the program.
    bool plum = false;
    // One pixel of exactly this colour is enough, and both loops stop at it. Blended pixels at the
    // edge of a line do not count.
    for (int y = 0; y < shown.height() && !plum; ++y)
        for (int x = 0; x < shown.width() && !plum; ++x)
            plum = shown.pixelColor(x, y) == QColor(0x2B, 0x21, 0x40);
    QVERIFY(plum);
}

// The text sizes belong to positions in kScreenSizes, 24 px for the first, 30 for the second and
// 43 for the third, so reordering that list means reordering these. Each size gives two rows, one
// per kind of box.
void TestBoxLook::boxesGrowWithTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("textPx");
    for (const auto &[size, px] :
         {std::pair{test::kScreenSizes[0], 24}, std::pair{test::kScreenSizes[1], 30},
          std::pair{test::kScreenSizes[2], 43}}) {
        const QString at = u"%1x%2"_s.arg(size.width()).arg(size.height());
        QTest::addRow("input box, %s", qPrintable(at)) << size << u"input"_s << px;
        QTest::addRow("yes or no, %s", qPrintable(at)) << size << u"yesno"_s << px;
    }
}

// Bigger on a bigger screen, as the main window; whole on the screen, buttons big and whole.
void TestBoxLook::boxesGrowWithTheScreen()
{
    QFETCH(QSize, screen);
    QFETCH(QString, kind);
    QFETCH(int, textPx);
    QScreen *on = test::screenOfSize(screen);
    Opener opener(on);
    QtDialogs dialogs;
    int seenPx = 0, promptPx = 0, entryPx = 0;
    QRect seen;
    const Person person([&](QWidget *box) {
        seenPx = box->font().pixelSize();
        // The frame is included, so a title bar or border beyond the screen's edge counts as well.
        seen = box->frameGeometry();
        for (const QLabel *label : box->findChildren<QLabel *>())
            if (!label->text().isEmpty())
                promptPx = label->font().pixelSize();
        // A message box has no entry field: entryPx then stays 0, and is checked only for the
        // input box.
        if (const auto *entry = box->findChild<QLineEdit *>())
            entryPx = entry->font().pixelSize();
        checkButtons(box);
    });
    if (kind == u"input")
        dialogs.inputBox(&opener.window,
                         u"Enter Number Of Problems You Would Like Included From The Entire "
                         "Library Of Math Problems."_s,
                         u"Create Random Test From "_s, {});
    else
        dialogs.messageBox(&opener.window,
                           u"WARNING - You are about to delete a Library  Nivra  and all the "
                           "problems contained in it.  Are you sure this is what you would like "
                           "to do??"_s,
                           u"Nivra Math"_s, Dialogs::Buttons::YesNoDefaultNo,
                           Dialogs::Icon::Critical);
    // Catches a failure inside checkButtons, which by itself ended only that function.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(seenPx, textPx);
    QCOMPARE(promptPx, textPx);
    if (kind == u"input")
        QVERIFY2(entryPx > textPx, qPrintable(QString::number(entryPx)));
    const QRect room = on->availableGeometry();
    QVERIFY2(room.contains(seen), qPrintable(where(seen, room)));
    // Long lines, not a narrow, tall column of words.
    QVERIFY2(seen.width() > seen.height(), qPrintable(where(seen, room)));
}

// Enter on the library deletion's warning answers No: Yes must be chosen.
void TestBoxLook::deleteWarningDefaultsToNo()
{
    Opener opener(test::screenOfSize(test::kScreenSizes.first()));
    QtDialogs dialogs;
    QString defaultButton;
    QTimer person;
    // The timer keeps firing while messageBox waits, and each tick does nothing until a message
    // box is the active modal window.
    connect(&person, &QTimer::timeout, &person, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stopped before the key is sent, so that no later tick sends a second one.
        person.stop();
        // With no default button the text stays empty and the comparison with "No" fails.
        if (box->defaultButton())
            defaultButton = box->defaultButton()->text().remove(u'&');
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
    });
    person.start(10);
    const Dialogs::Answer answer = dialogs.messageBox(
        &opener.window, u"WARNING - You are about to delete a Library"_s, u"Nivra Math"_s,
        Dialogs::Buttons::YesNoDefaultNo, Dialogs::Icon::Critical);
    // Two separate facts: which button is marked as the default, and that Enter really gives its
    // answer.
    QCOMPARE(defaultButton, u"No"_s);
    QCOMPARE(answer, Dialogs::Answer::No);
}

void TestBoxLook::dialogsInTheLook_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QString>("kind");
    for (const QSize &size : test::kScreenSizes) {
        const QString at = u"%1x%2"_s.arg(size.width()).arg(size.height());
        QTest::addRow("open file, %s", qPrintable(at)) << size << u"open"_s;
        QTest::addRow("printer, %s", qPrintable(at)) << size << u"printer"_s;
    }
}

// Qt's widget dialogs, in the cream of the boxes with words a parent reads, whole on screen.
void TestBoxLook::dialogsInTheLook()
{
    QFETCH(QSize, screen);
    QFETCH(QString, kind);
    QScreen *on = test::screenOfSize(screen);
    Opener opener(on);
    QtDialogs dialogs;
    QRect seen;
    // Starts above any size expected, so that if no label is seen it is still 1000 and the "<
    // 1000" check below fails instead of passing unnoticed.
    int smallestPx = 1000;
    QColor panel;
    const Person person([&](QWidget *box) {
        seen = box->frameGeometry();
        panel = box->palette().color(box->backgroundRole());
        // Labels in a separate window owned by the dialog have another window() and are left out.
        // QFontInfo gives the size in pixels even where the font was set in points.
        for (const QWidget *w : box->findChildren<QWidget *>())
            if (w->isVisible() && w->window() == box && qobject_cast<const QLabel *>(w))
                smallestPx = std::min(smallestPx, QFontInfo(w->font()).pixelSize());
        checkButtons(box);
    });
    QPrinter printer;
    if (kind == u"open")
        dialogs.openFileName(&opener.window, u"ZPT Files (*.zpt)|*.zpt"_s);
    else
        dialogs.choosePrinter(&opener.window, printer);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(panel, QColor(0xFF, 0xF8, 0xE7));
    QVERIFY2(smallestPx >= 16 && smallestPx < 1000, qPrintable(QString::number(smallestPx)));
    const QRect room = on->availableGeometry();
    QVERIFY2(room.contains(seen), qPrintable(where(seen, room)));
}

void TestBoxLook::printerPropertiesFitTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    for (const QSize &size : test::kScreenSizes)
        QTest::addRow("%dx%d", size.width(), size.height()) << size;
}

// The print dialog's Properties, a dialog of its own, stays whole on the screen: in the boxes'
// type it was 768 px tall on a 600 px screen.
void TestBoxLook::printerPropertiesFitTheScreen()
{
    QFETCH(QSize, screen);
    QScreen *on = test::screenOfSize(screen);
    Opener opener(on);
    QtDialogs dialogs;
    QRect seen;
    QWidget *printDialog = nullptr;
    QTimer person;
    // Works in steps over several ticks. The first modal window seen is the print dialog, whose
    // Properties button is pressed; when another modal window is active, that is Properties,
    // measured and closed; once the print dialog is active again with a measurement taken, it is
    // closed too. Ticks before Properties opens find seen still invalid and do nothing.
    connect(&person, &QTimer::timeout, this, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box)
            return;
        if (!printDialog) {
            printDialog = box;
            for (QPushButton *b : box->findChildren<QPushButton *>())
                if (b->objectName() == u"properties"_s && b->isEnabled()) {
                    // Queued rather than clicked here: the click opens a dialog that waits, and
                    // this slot must return first so that the timer can fire again and find it.
                    QTimer::singleShot(0, b, &QPushButton::click);
                    return;
                }
            box->close(); // no Properties for this printer
        } else if (box != printDialog) {
            // Lets pending layout and resize events finish, so that the size measured is the
            // settled one.
            QCoreApplication::processEvents();
            seen = box->frameGeometry();
            box->close();
        } else if (seen.isValid()) {
            person.stop();
            box->close();
        }
    });
    person.start(20);
    QPrinter printer;
    dialogs.choosePrinter(&opener.window, printer);
    // A default QRect is invalid, so this means that Properties was never opened: the button was
    // absent or disabled, and the print dialog was simply closed.
    if (!seen.isValid())
        QSKIP("the printer has no Properties here");
    const QRect room = on->availableGeometry();
    QVERIFY2(room.contains(seen), qPrintable(where(seen, room)));
}

// Every window's menus in the application-wide look: 16 px or more, cream with plum words.
void TestBoxLook::menusInTheLook()
{
    look::installOnApplication();
    QMainWindow window;
    QMenu *file = window.menuBar()->addMenu(u"&File"_s);
    file->addAction(u"Exit"_s);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The menu is never opened, and a widget gets its style only when first shown or polished.
    // Without this call its font and palette could still be the defaults.
    file->ensurePolished();
    QVERIFY2(QFontInfo(window.menuBar()->font()).pixelSize() >= 16,
             qPrintable(QString::number(QFontInfo(window.menuBar()->font()).pixelSize())));
    QVERIFY2(QFontInfo(file->font()).pixelSize() >= 16,
             qPrintable(QString::number(QFontInfo(file->font()).pixelSize())));
    QCOMPARE(file->palette().color(QPalette::Window), QColor(0xFF, 0xF8, 0xE7));
    QCOMPARE(file->palette().color(QPalette::WindowText), QColor(0x2B, 0x21, 0x40));
    // The style sheet belongs to the whole application, so it is cleared for the slot that runs
    // after this one.
    qApp->setStyleSheet({});
}

// Takes the place of QTEST_MAIN so that the list of screen sizes can be handed over; it is the
// same list the slots look their screens up by.
int main(int argc, char **argv)
{
    return test::execOnScreens<TestBoxLook>(argc, argv, test::kScreenSizes);
}

#include "tst_boxlook.moc"
