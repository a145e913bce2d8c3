// The platform stand-ins: sound never waits without a device, dialog filters, the generator.
#include "clock.h"
#include "qtdialogs.h"
#include "qtsound.h"
#include "random.h"
#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QtTest>

using namespace nivra;
using namespace Qt::StringLiterals;

class TestPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void soundReturns_data();
    void soundReturns();
    void fileFilter();
    void replyNumbersStayInRange();
    void clockSeedsRepeat();
};

void TestPlatform::soundReturns_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("the pop") << QDir(test::shippedAppDir()).filePath(u"pop.wav"_s);
    QTest::newRow("missing") << u"/nonexistent/pop.wav"_s;
    QTest::newRow("not a wave") << QDir(test::shippedAppDir()).filePath(u"math.mdb"_s);
}

void TestPlatform::soundReturns()
{
    QFETCH(QString, file);
    QtSound sound;
    QElapsedTimer waited;
    waited.start();
    sound.playSync(file);
    // Never longer than the pop itself and the little the player allows on top, device or not.
    QVERIFY2(waited.elapsed() < 2000, qPrintable(QString::number(waited.elapsed())));
}

void TestPlatform::fileFilter()
{
    QCOMPARE(QtDialogs::toQtFilter(u"ZPT Files (*.zpt)|*.zpt | All Files (*.*) | *.* "_s),
             u"ZPT Files (*.zpt);;All Files (*.*)"_s);
    QCOMPARE(QtDialogs::toQtFilter(u"ZPT Files (*.zpt)|*.zpt"_s), u"ZPT Files (*.zpt)"_s);
}

void TestPlatform::replyNumbersStayInRange()
{
    Random random(1);
    QList<int> seen(19, 0);
    for (int i = 0; i < 18000; ++i) {
        const int n = random.oneTo(18);
        QVERIFY(n >= 1 && n <= 18);
        ++seen[n];
    }
    for (int n = 1; n <= 18; ++n)
        QVERIFY2(seen[n] > 800 && seen[n] < 1200, qPrintable(QString::number(n)));
}

void TestPlatform::clockSeedsRepeat()
{
    ManualClock clock;
    Random a, b;
    a.seedFromClock(clock);
    b.seedFromClock(clock);
    QCOMPARE(a.fraction(), b.fraction());
    clock.advance(1);
    b.seedFromClock(clock);
    QVERIFY(a.fraction() != b.fraction());
}

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
