// The about box on three screens: its size grows with the screen, its words stay readable and
// inside their places, and OK is the default button.
#include "frmabout.h"
#include "readabletext.h"
#include "screensmain.h"
#include "testsupport.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

using namespace nivra;
using namespace Qt::StringLiterals;

class TestFrmAbout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scalesWithTheScreen_data();
    void scalesWithTheScreen();
};

void TestFrmAbout::scalesWithTheScreen_data()
{
    QTest::addColumn<QSize>("screen");
    for (const QSize &s : test::kScreenSizes)
        QTest::newRow(qPrintable(u"%1x%2"_s.arg(s.width()).arg(s.height()))) << s;
}

void TestFrmAbout::scalesWithTheScreen()
{
    QFETCH(QSize, screen);
    QScreen *s = test::screenOfSize(screen);
    if (!s)
        QSKIP("the platform has no screen of this size");
    QWidget main;
    main.setScreen(s);
    main.setGeometry(QRect(s->geometry().topLeft(), QSize(400, 300)));
    auto *box = new frmAbout(test::shippedAppDir(), &main);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box));

    // A fixed box, as much larger than its layout as the screen is larger than the smallest,
    // and on the screen whole.
    const QRect room = s->availableGeometry();
    QCOMPARE(box->minimumSize(), box->maximumSize());
    QCOMPARE(box->size(),
             (QSizeF(frmAbout::designSize()) * frmAbout::scaleFor(room.size())).toSize());
    QVERIFY(box->width() <= room.width() && box->height() <= room.height());
    QVERIFY2(box->height() >= room.height() / 2, qPrintable(QString::number(box->height())));

    const QStringList faults = test::unreadableText(box, 13);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    QCOMPARE(box->FXLabel1->text(), u"Version 1.0"_s);
    QCOMPARE(box->FXLabel2->text(), frmAbout::rightsNotice());
    for (QLabel *picture : {box->FXImage1, box->FXImage2, box->FXImage3}) {
        QVERIFY2(!picture->pixmap().isNull(), qPrintable(picture->objectName()));
        QVERIFY(box->rect().contains(picture->geometry()));
    }
    // Enter and Esc both close it.
    QVERIFY(box->cmdOK->isDefault());
    QPointer<frmAbout> guard(box);
    QTest::keyClick(box, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
}

NIVRA_TEST_MAIN_ON_SCREEN_SIZES(TestFrmAbout)

#include "tst_frmabout.moc"
