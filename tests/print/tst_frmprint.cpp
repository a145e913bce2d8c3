#include <QtTest>
class TestFrmPrint : public QObject { Q_OBJECT };
QTEST_MAIN(TestFrmPrint)
#include "tst_frmprint.moc"
