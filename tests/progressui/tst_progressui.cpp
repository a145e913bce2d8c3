// The parents' progress window: the grids, the chart and the list from a report, "Practise
// these", the printed report (real PDF output), and its way in from the main window's menus.
#include "charts.h"
#include "database.h"
#include "datasource.h"
#include "factgrid.h"
#include "form1.h"
#include "form1fixture.h"
#include "frmprint.h"
#include "frmprogress.h"
#include "printsurface.h"
#include "printtestutil.h"
#include "progressdocument.h"
#include "random.h"
#include "readabletext.h"
#include "sound.h"
#include "tutorstate.h"
#include "tutortrace.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QChartView>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>
#include <QXYSeries>

#include <memory>

using namespace nivra;
using namespace Qt::StringLiterals;

namespace {

const QStringList kTypes = {u"add"_s, u"sub"_s, u"time"_s, u"div"_s};

FactStats &factOf(ProgressReport &r, int type, int a, int b)
{
    return r.facts[(type * 13 + a) * 13 + b];
}

void record(ProgressReport &r, int type, int a, int b, int asked, int right, Mastery m,
            double seconds)
{
    FactStats &f = factOf(r, type, a, b);
    f.asked = asked;
    f.right = right;
    f.mastery = m;
    f.typicalSeconds = seconds;
}

// A learner who knows 2 + 2, is unsure of 7 x 8 and keeps missing 6 x 7 and nine more. The
// squares are laid out as the report reads them: + and x by the operands, - and / by what is
// taken away or divided by, then the answer.
ProgressReport sampleReport(bool withHistory = true)
{
    ProgressReport r;
    r.types = kTypes;
    for (int t = 0; t < 4; ++t)
        for (int a = 0; a < 13; ++a)
            for (int b = 0; b < 13; ++b) {
                FactStats f;
                f.type = kTypes[t];
                const bool inverse = t == 1 || t == 3;
                f.num1 = !inverse ? a : t == 1 ? a + b : a * b;
                f.num2 = inverse ? a : b;
                f.isFact = t != 3 || a > 0;
                if (f.isFact) {
                    f.num1Text = QString::number(f.num1);
                    f.num2Text = QString::number(f.num2);
                }
                r.facts.append(f);
            }
    if (!withHistory)
        return r;
    record(r, 0, 2, 2, 3, 3, Mastery::Known, 2.0);
    record(r, 2, 7, 8, 3, 2, Mastery::Mixed, 4.5);
    record(r, 2, 6, 7, 4, 0, Mastery::Missed, 9.0);
    for (int b = 3; b < 12; ++b)
        record(r, 1, 12, b, 3, 1, Mastery::Missed, 6.0);
    r.practise << factOf(r, 2, 6, 7);
    for (int b = 3; b < 12; ++b)
        r.practise << factOf(r, 1, 12, b);
    const QDate today(2026, 12, 18);
    r.today = today;
    for (qsizetype i = 0; i < r.practise.size(); ++i)
        r.practise[i].problem = 100 + i;
    r.practise.first().due = today;
    r.practise[1].due = today.addDays(1);
    r.days = {{today.addDays(-9), 10, 4, 0}, {today.addDays(-3), 12, 9, 1}, {today, 8, 7, 1}};
    for (int d = -41; d <= 0; ++d)
        r.allDays.append({today.addDays(d), 0, 0, d < -3 ? 0 : 1});
    r.knownNow = 1;
    r.daysThisMonth = 3;
    return r;
}

// The preview's side an opener sees: a surface, a title, a txtShow.
struct Preview final : PreviewWindow
{
    PrintSurface surfaceHeld{PrintSurface::LetterTwips};
    QString txtShow, title;
    int shown = 0;
    PrintSurface &surface() override { return surfaceHeld; }
    void setTxtShow(const QString &opener) override { txtShow = opener; }
    void setTitle(const QString &caption) override { title = caption; }
    void showPreview() override { ++shown; }
};

QAccessibleInterface *cellInterface(FactGrid *grid, int a, int b)
{
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid);
    return table ? table->child(a * 13 + b) : nullptr;
}

// The main window over a copy of the shipped database, shown.
struct MainFixture : test::Form1Fixture
{
    // history: SQL run on the copy before the window opens; %1 is the clock's present in
    // unix seconds.
    explicit MainFixture(const QString &history = QString())
    {
        if (!db)
            return;
        if (!history.isEmpty() && !db->exec(history.arg(clock.now().toSecsSinceEpoch())))
            qWarning("%s", qPrintable(db->lastError()));
        open();
        form->show();
    }
};

// The chart a chart view of the progress window shows.
QChart *chartOf(QWidget *view)
{
    auto *chartView = qobject_cast<QChartView *>(view);
    return chartView ? chartView->chart() : nullptr;
}

} // namespace

class tst_progressui : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chartsModuleOpens();
    void cells_data();
    void cells();
    void listAndChart();
    void readableAtEverySize_data();
    void readableAtEverySize();
    void keyboard();
    void emptyReport();
    void practiseThese();
    void printedReport_data();
    void printedReport();
    void showProgressFromOptions_data();
    void showProgressFromOptions();
    void practiseFromTheMainWindow();
    void madeHistoryFromTheMainWindow();
    void giveUpShowsAtOnce();
    void gridFromTheHistory_data();
    void gridFromTheHistory();
};

void tst_progressui::cells_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("b");
    QTest::addColumn<int>("mastery");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tip");
    QTest::newRow("known") << 0 << 2 << 2 << int(Mastery::Known) << QString()
                           << u"2 + 2\nAsked 3 times, right 3 of 3 (100%)\nTypical time 2.0 s"_s;
    QTest::newRow("mixed")
        << 2 << 7 << 8 << int(Mastery::Mixed) << u"7 times 8: right 2 of 3"_s
        << u"7 \u00d7 8\nAsked 3 times, right 2 of 3 (67%)\nTypical time 4.5 s"_s;
    QTest::newRow("missed")
        << 2 << 6 << 7 << int(Mastery::Missed) << QString()
        << u"6 \u00d7 7\nAsked 4 times, right 0 of 4 (0%)\nTypical time 9.0 s"_s;
    QTest::newRow("missed, subtraction")
        << 1 << 12 << 3 << int(Mastery::Missed) << u"15 minus 12: right 1 of 3"_s
        << u"15 \u2212 12\nAsked 3 times, right 1 of 3 (33%)\nTypical time 6.0 s"_s;
    QTest::newRow("not asked") << 3 << 7 << 9 << int(Mastery::NotAsked)
                               << u"63 divided by 7: not asked yet"_s
                               << u"63 \u00f7 7\nNot asked yet"_s;
    QTest::newRow("corner") << 1 << 12 << 12 << int(Mastery::NotAsked)
                            << u"24 minus 12: not asked yet"_s << u"24 \u2212 12\nNot asked yet"_s;
    QTest::newRow("no fact") << 3 << 0 << 5 << -1 << u"No fact: no number is divided by 0"_s
                             << u"No fact: no number is divided by 0"_s;
}

// Each square has its mastery's colour, says its fact to assistive technology and tells its
// numbers when the pointer rests on it.
void tst_progressui::cells()
{
    QFETCH(int, type);
    QFETCH(int, a);
    QFETCH(int, b);
    QFETCH(int, mastery);
    QFETCH(QString, name);
    QFETCH(QString, tip);
    frmProgress window(sampleReport(), u"Sam"_s, QDate(2026, 12, 18), {});
    window.resize(1280, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    FactGrid *grid = window.grids[size_t(type)];
    QVERIFY(grid);
    const FactStats &fact = grid->fact(a, b);
    QCOMPARE(fact.isFact, mastery >= 0);

    const QRect cell = grid->cellRect(a, b);
    QVERIFY(cell.width() >= 18);
    const QImage shot = grid->grab().toImage();
    const QPoint inside(cell.left() + cell.width() / 5, cell.center().y());
    if (mastery >= 0) {
        QCOMPARE(int(fact.mastery), mastery);
        QCOMPARE(QColor(shot.pixel(inside)).name(), masteryColour(Mastery(mastery)).name());
    } else { // left blank
        QCOMPARE(shot.pixel(inside), shot.pixel(cell.center()));
        QVERIFY(QColor(shot.pixel(inside)).name() != masteryColour(Mastery::NotAsked).name());
    }
    QCOMPARE(grid->cellIndexAt(cell.center()), a * 13 + b);

    QAccessibleInterface *iface = cellInterface(grid, a, b);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Cell);
    QCOMPARE(iface->text(QAccessible::Name), fact.accessibleName());
    if (!name.isEmpty())
        QCOMPARE(iface->text(QAccessible::Name), name);
    QCOMPARE(iface->text(QAccessible::Description), tip);
    QCOMPARE(iface->rect().center(), grid->mapToGlobal(cell.center()));
    QCOMPARE(iface->parent()->childCount(), 169);
    QCOMPARE(iface->parent()->indexOfChild(iface), a * 13 + b);

    QHelpEvent help(QEvent::ToolTip, cell.center(), grid->mapToGlobal(cell.center()));
    QApplication::sendEvent(grid, &help);
    QTRY_COMPARE(QToolTip::text(), tip);
    QToolTip::hideText();
}

// The facts missed most in order, the legend's letters, and the chart's one point per day.
// The charts are a module of their own, found beside the executable (for a test, where
// NIVRA_MODULE_DIR says); anything else at its place is no module.
void tst_progressui::chartsModuleOpens()
{
    const QDir app(test::shippedAppDir());
    const ChartsModule *module = openChartsModule(app.filePath(u"nivra-charts.so"_s));
    QVERIFY(module);
    QVERIFY(module->newView && module->showInView && module->paint && module->picture);
    QCOMPARE(chartsModule(), module);
    QVERIFY(!openChartsModule(u"/nonexistent/nivra-charts.so"_s));
    QVERIFY(!openChartsModule(app.filePath(u"math.mdb"_s)));
    // The sound module is a module, but not this one.
    QVERIFY(!openChartsModule(app.filePath(u"nivra-audio.so"_s)));
}

void tst_progressui::listAndChart()
{
    ProgressReport report = sampleReport();
    FactStats beyond = report.practise.first();
    beyond.num1Text = u"13"_s;
    report.otherFacts << beyond;
    frmProgress window(report, u"Sam"_s, QDate(2026, 12, 18), {});
    QVERIFY(window.lblOtherFacts);
    QVERIFY(window.lblOtherFacts->text().startsWith(u"1 more fact was asked"_s));
    QVERIFY(!frmProgress(sampleReport(), u"Sam"_s, QDate(2026, 12, 18), {}).lblOtherFacts);
    QCOMPARE(window.windowTitle(), u"Progress"_s);
    QCOMPARE(window.lstPractise->count(), 10);
    QCOMPARE(window.lstPractise->item(0)->text(), u"6 \u00d7 7: right 0 of 4, due today"_s);
    QCOMPARE(window.lstPractise->item(1)->text(), u"15 \u2212 12: right 1 of 3, due tomorrow"_s);
    QCOMPARE(window.lstPractise->item(9)->text(), u"23 \u2212 12: right 1 of 3"_s);
    QCOMPARE(window.lstPractise->item(0)->data(Qt::AccessibleTextRole).toString(),
             report.practise.first().accessibleName());
    QVERIFY(window.cmdPractise->isEnabled());

    QStringList letters;
    for (QLabel *label : window.findChild<MasteryLegend *>()->findChildren<QLabel *>())
        if (label->text().size() == 1)
            letters << label->text();
    QStringList expected;
    for (Mastery m : {Mastery::Known, Mastery::Mixed, Mastery::Missed, Mastery::NotAsked})
        expected << QString(masteryLetter(m));
    QCOMPARE(letters, expected);

    // The share right and the problems answered per day, the facts known every day, and the
    // figures a parent reads first.
    QVERIFY(!window.chtScore->isHidden() && window.lblNoDays->isHidden());
    const auto series = chartOf(window.chtScore)->series();
    QCOMPARE(series.size(), 2);
    const auto *line = static_cast<QXYSeries *>(series.first());
    QCOMPARE(line->count(), 3);
    QCOMPARE(line->at(0).y(), 40.0);
    QCOMPARE(line->at(2).y(), 87.5);
    const auto *asked = static_cast<QXYSeries *>(series.at(1));
    QCOMPARE(asked->count(), 3);
    QCOMPARE(asked->at(1).y(), 12.0);
    QVERIFY(window.chtKnown);
    const auto *known = static_cast<QXYSeries *>(chartOf(window.chtKnown)->series().first());
    QCOMPARE(known->count(), 42);
    QCOMPARE(known->at(41).y(), 1.0);
    QCOMPARE(known->at(0).y(), 0.0);
    QCOMPARE(window.lblHeadline->text(),
             u"Facts known now: 1 (four weeks ago: 0). Days practised this month: 3."_s);
}

void tst_progressui::readableAtEverySize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("history");
    QTest::addColumn<QString>("learner");
    const QString longName =
        u"Alexandrina Maximiliana Wolfeschlegelsteinhausenbergerdorff "_s.repeated(4).left(200);
    for (const QSize &s : {QSize(1016, 560), QSize(1272, 760), QSize(1440, 940)}) {
        const QString name = u"%1x%2"_s.arg(s.width()).arg(s.height());
        QTest::newRow(qPrintable(name)) << s << true << u"Alexandrina"_s;
        QTest::newRow(qPrintable(name + u", no answers yet"_s)) << s << false << u"Alexandrina"_s;
        QTest::newRow(qPrintable(name + u", a name of 200 characters"_s)) << s << true << longName;
    }
}

// The window as large as it opens on each screen: every word 13 px or more, inside its place,
// and every button big enough to hit, on the window's dark ground in cream panels.
void tst_progressui::readableAtEverySize()
{
    QFETCH(QSize, size);
    QFETCH(bool, history);
    QFETCH(QString, learner);
    frmProgress window(sampleReport(history), learner, QDate(2026, 12, 18), {});
    window.resize(size);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // No name makes it wider than the screen it opens on.
    QCOMPARE(window.size(), size);
    const QStringList faults = test::unreadableText(&window, 13);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    QCOMPARE(window.grab(QRect(2, 2, 1, 1)).toImage().pixelColor(0, 0), QColor(Qt::black));
    for (const char *name : {"gridsPanel", "sidePanel"}) {
        const auto *panel = window.findChild<QWidget *>(QString::fromLatin1(name));
        QVERIFY2(panel && panel->isVisible(), name);
        const QPoint inside = panel->mapTo(&window, QPoint(panel->width() / 2, 8));
        QCOMPARE(window.grab(QRect(inside, QSize(1, 1))).toImage().pixelColor(0, 0),
                 QColor(0xFF, 0xF8, 0xE7));
    }
}

// The arrow keys walk the squares; assistive technology and the tooltip follow.
void tst_progressui::keyboard()
{
    frmProgress window(sampleReport(), u"Sam"_s, QDate(2026, 12, 18), {});
    window.resize(1280, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    FactGrid *grid = window.grids[2];
    grid->setFocus();
    QTRY_VERIFY(grid->hasFocus());
    QCOMPARE(grid->currentCell(), 0);
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(grid, Qt::Key_Down);
    for (int i = 0; i < 8; ++i)
        QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Left);
    QCOMPARE(grid->currentCell(), 6 * 13 + 7);
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid);
    QAccessibleInterface *focused = table->focusChild();
    QVERIFY(focused);
    QCOMPARE(focused->text(QAccessible::Name), grid->fact(6, 7).accessibleName());
    QVERIFY(focused->state().focused);
    QTRY_COMPARE(QToolTip::text(), factToolTip(grid->fact(6, 7)));
    QTest::keyClick(grid, Qt::Key_End);
    QCOMPARE(grid->currentCell(), 6 * 13 + 12);
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(grid->currentCell(), 12 * 13 + 12);
    QToolTip::hideText();
}

// A learner with no answers yet: every square is "not asked", nothing to practise, no chart;
// a history that could not be read says why.
void tst_progressui::emptyReport()
{
    ProgressReport report = sampleReport(false);
    report.error = u"The history could not be read: disk I/O error."_s;
    frmProgress window(report, u"Sam"_s, QDate(2026, 12, 18), {});
    QVERIFY(window.lblError);
    QCOMPARE(window.lblError->text(), report.error);
    QVERIFY(!frmProgress(sampleReport(), u"Sam"_s, QDate(2026, 12, 18), {}).lblError);
    QVERIFY(window.chtScore->isHidden() && window.chtKnown->isHidden());
    QVERIFY(!window.lblNoDays->isHidden());
    QCOMPARE(window.lstPractise->count(), 1);
    QCOMPARE(window.lstPractise->item(0)->text(), u"Nothing to practise yet."_s);
    QVERIFY(!window.cmdPractise->isEnabled());
    QCOMPARE(cellInterface(window.grids[2], 7, 8)->text(QAccessible::Name),
             sampleReport(false).fact(2, 7, 8).accessibleName());
}

// "Practise these" asks for the practice and closes the window.
void tst_progressui::practiseThese()
{
    QPointer<frmProgress> window =
        new frmProgress(sampleReport(), u"Sam"_s, QDate(2026, 12, 18), {});
    window->show();
    QSignalSpy practise(window.data(), &frmProgress::practiseRequested);
    QSignalSpy closed(window.data(), &frmProgress::closed);
    QTest::mouseClick(window->cmdPractise, Qt::LeftButton);
    QCOMPARE(practise.size(), 1);
    // The problems of exactly the facts listed.
    QList<qint64> problems;
    for (qint64 id = 100; id < 110; ++id)
        problems << id;
    QCOMPARE(practise.first().first().value<QList<qint64>>(), problems);
    QCOMPARE(closed.size(), 1);
    QTRY_VERIFY(window.isNull());
}

void tst_progressui::printedReport_data()
{
    QTest::addColumn<bool>("history");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("pictures");
    const QStringList all = {u"December 18, 2026"_s,
                             u"Facts known now: 1 (four weeks ago: 0)"_s,
                             u"Addition"_s,
                             u"Subtraction"_s,
                             u"Multiplication"_s,
                             u"Division"_s,
                             u"Per day"_s,
                             u"Facts known"_s,
                             u"Practise now"_s,
                             u"6 \u00d7 7: right 0 of 4, due today"_s,
                             u"23 \u2212 12: right 1 of 3"_s,
                             u"for \u2212 and \u00f7 rows are the number taken"_s};
    QTest::newRow("history") << true << u"Sam"_s
                             << (QStringList{u"Progress Report For Sam"_s} + all) << 6;
    const QString forty = u"Alexandrina Maximiliana Wolfeschlegelste"_s;
    QTest::newRow("a name of 40 characters")
        << true << forty << (QStringList{u"Progress Report For Alexandrina"_s} + all) << 6;
    QTest::newRow("a name of 200 characters")
        << true << QString(forty + u' ').repeated(5).left(200) << all << 6;
    QTest::newRow("no answers yet")
        << false << u"Sam"_s
        << QStringList{u"Progress Report For Sam"_s, u"Multiplication"_s, u"No answers yet."_s,
                       u"Nothing to practise yet."_s}
        << 4;
}

// Print: everything on one page of the preview's surface, inside the page and nothing over
// anything else, whatever the name's length; read back from a PDF; saved and opened again, the
// page is the same.
void tst_progressui::printedReport()
{
    QFETCH(bool, history);
    QFETCH(QString, name);
    QFETCH(QStringList, lines);
    QFETCH(int, pictures);
    Preview preview;
    frmProgress window(sampleReport(history), name, QDate(2026, 12, 18),
                       [&]() -> PreviewWindow & { return preview; });
    QTest::mouseClick(window.cmdPrint, Qt::LeftButton);
    QCOMPARE(preview.shown, 1);
    QCOMPARE(preview.txtShow, u"Progress"_s);
    QCOMPARE(preview.title, progressDocumentTitle(name));
    QVERIFY(preview.title.size() <= 42);
    const PrintDocument &doc = preview.surfaceHeld.document();
    QCOMPARE(doc.pageCount(), 1);
    int shown = 0;
    const QList<PrintItem> &items = doc.page(0).items;
    const QRect page(QPoint(0, 0), doc.pageSize());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const PrintItem &item = items.at(i);
        if (!item.picture.isNull())
            ++shown;
        QVERIFY2(page.contains(item.rect), qPrintable(item.text));
        for (qsizetype j = i + 1; j < items.size(); ++j)
            QVERIFY2(!item.rect.intersects(items.at(j).rect),
                     qPrintable(item.text + u" | "_s + items.at(j).text));
    }
    QCOMPARE(shown, pictures);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"progress.pdf"_s);
    QVERIFY2(preview.surfaceHeld.printToPdf(pdf), qPrintable(preview.surfaceHeld.lastError()));
    const QList<QStringList> pages = test::pdfPageTexts(pdf);
    QCOMPARE(pages.size(), 1);
    // pdftotext reads the lines back without their blanks.
    const QString text = pages.first().join(u'\n');
    for (QString line : lines)
        QVERIFY2(text.contains(line.remove(u' ')), qPrintable(line + u" not in:\n"_s + text));

    const QString zpt = dir.filePath(u"progress.zpt"_s);
    QVERIFY(preview.surfaceHeld.saveDocument(zpt));
    PrintSurface reopened;
    QVERIFY2(reopened.loadDocument(zpt), qPrintable(reopened.lastError()));
    QCOMPARE(reopened.document(), doc);
}

void tst_progressui::showProgressFromOptions_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("Options menu") << true;
    QTest::newRow("Progress button") << false;
}

// "Show Progress", the Options menu's last entry, and the button beside the menus open one
// progress window; the character steps away while it is open and comes back after.
void tst_progressui::showProgressFromOptions()
{
    QFETCH(bool, fromMenu);
    MainFixture f;
    QVERIFY(f.db);
    QMenu *options = f.form->menuBar()->findChild<QMenu *>(u"mnuOptions"_s);
    QVERIFY(options);
    QAction *last = options->actions().last();
    QCOMPARE(last->objectName(), u"mnuProgress"_s);
    QCOMPARE(last->text(), u"Show Progress"_s);
    QCOMPARE(f.form->menuBar()->cornerWidget(Qt::TopRightCorner), f.form->cmdProgress);

    f.trace->requests.clear();
    for (int i = 0; i < 2; ++i) {
        if (fromMenu)
            last->trigger();
        else
            QTest::mouseClick(f.form->cmdProgress, Qt::LeftButton);
    }
    QPointer<frmProgress> window = f.form->progressWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(f.form->findChildren<frmProgress *>().size(), 1);
    QVERIFY(f.trace->requests.contains(u"stopAll"_s));
    QVERIFY(f.trace->requests.contains(u"hide"_s));
    QCOMPARE(window->findChild<QLabel *>(u"lblTitle"_s)->text(), u"How Sam is doing"_s);

    f.trace->requests.clear();
    QTest::mouseClick(window->cmdClose, Qt::LeftButton);
    QTRY_VERIFY(window.isNull());
    QVERIFY(!f.form->progressWindow());
    QCOMPARE(f.trace->requests, QStringList{u"show"_s});
}

// Twelve multiplication facts missed once each, today: "Practise these" makes the ten the report
// names the main window's test, and the character, back, announces it.
void tst_progressui::practiseFromTheMainWindow()
{
    MainFixture f(u"INSERT INTO Attempts (problem, library, type, num1, num2, answer, right,"
                  " asked_at, seconds) SELECT id, week, type, num1, num2, '0', 0, %1 - id, 3"
                  " FROM Table2 WHERE week = 'Multiplication' ORDER BY id LIMIT 12"_s);
    QVERIFY(f.db);
    f.form->mnuProgress->trigger();
    QPointer<frmProgress> window = f.form->progressWindow();
    QVERIFY(window);
    QCOMPARE(window->lstPractise->count(), 10);
    QSet<QString> named;
    for (const FactStats &fact : window->report().practise)
        named << fact.type + u' ' + fact.num1Text + u' ' + fact.num2Text;
    QCOMPARE(named.size(), 10);

    f.trace->requests.clear();
    QTest::mouseClick(window->cmdPractise, Qt::LeftButton);
    QTRY_VERIFY(window.isNull());
    QCOMPARE(f.form->state().get(TutorState::lblChapter), u"Practice: Most Missed"_s);
    QCOMPARE(f.form->lblChapter->text(), u"Practice: Most Missed"_s);
    DataSource &set = f.form->Data2();
    QCOMPARE(set.rowCount(), 10);
    QSet<QString> practised;
    for (set.moveFirst(); !set.atEnd(); set.moveNext())
        practised << set.value(u"type"_s) + u' ' + set.value(u"num1"_s) + u' ' +
                         set.value(u"num2"_s);
    QCOMPARE(practised, named);
    // Back once, after the practice's StopAll (which drops what was queued before it) and
    // before it speaks; and there it stays.
    QCOMPARE(f.trace->requests.count(u"show"_s), 1);
    const qsizetype shown = f.trace->requests.indexOf(u"show"_s);
    QVERIFY(f.trace->requests.lastIndexOf(u"stopAll"_s) < shown);
    QVERIFY(shown < f.trace->requests.indexOf(u"speak "_s + f.trace->spoken().first()));
    QVERIFY(f.trace->lastSpoken().contains(u"practise the problems you missed most"));
    f.trace->service.runUntilIdle();
    QVERIFY(f.trace->handle.isVisible());
}

// A made history in the main window: 7 x 8 missed a month ago and right ten times since, 6 x 7
// missed on each of the last two days. The window lists 6 x 7 first and not 7 x 8, shows the
// facts known growing, prints it, and "Practise these" asks what it lists.
void tst_progressui::madeHistoryFromTheMainWindow()
{
    QString history;
    auto attempt = [&](const char *type, int a, int b, bool right, int daysAgo) {
        // "%1" stays for the fixture: the clock's present.
        history += u"INSERT INTO Attempts (problem, library, type, num1, num2, answer, right,"
                   " asked_at, seconds) SELECT id, week, type, num1, num2, '0', "_s +
                   QString::number(right ? 1 : 0) + u", %1 - "_s +
                   QString::number(daysAgo * 86400) + u", 3 FROM Table2 WHERE type = '"_s +
                   QLatin1String(type) + u"' AND num1 = '"_s + QString::number(a) +
                   u"' AND num2 = '"_s + QString::number(b) + u"' LIMIT 1;"_s;
    };
    attempt("time", 7, 8, false, 30);
    for (int d = 29; d >= 20; --d)
        attempt("time", 7, 8, true, d);
    attempt("time", 6, 7, false, 2);
    attempt("time", 6, 7, false, 1);
    attempt("add", 4, 5, false, 3);
    attempt("add", 4, 5, true, 1);
    MainFixture f(history);
    QVERIFY(f.db);
    f.form->mnuProgress->trigger();
    QPointer<frmProgress> window = f.form->progressWindow();
    QVERIFY(window);
    QCOMPARE(window->report().attempts, 15);
    QCOMPARE(window->lstPractise->count(), 2);
    QVERIFY2(
        window->lstPractise->item(0)->text().startsWith(u"6 \u00d7 7: right 0 of 2, due today"_s),
        qPrintable(window->lstPractise->item(0)->text()));
    QVERIFY(window->lstPractise->item(1)->text().startsWith(u"4 + 5: right 1 of 2"_s));
    const auto *known = static_cast<QXYSeries *>(chartOf(window->chtKnown)->series().first());
    QCOMPARE(known->at(known->count() - 1).y(), 1.0); // 7 x 8
    QCOMPARE(window->report().knownNow, 1);

    QTest::mouseClick(window->cmdPractise, Qt::LeftButton);
    QTRY_VERIFY(window.isNull());
    DataSource &set = f.form->Data2();
    QStringList practised;
    for (set.moveFirst(); !set.atEnd(); set.moveNext())
        practised << set.value(u"num1"_s) + set.value(u"type"_s) + set.value(u"num2"_s);
    practised.sort();
    QCOMPARE(practised, (QStringList{u"4add5"_s, u"6time7"_s}));
}

// A give-up in the main window is in the progress window opened right after, and in one that
// stood open, at once.
void tst_progressui::giveUpShowsAtOnce()
{
    MainFixture f;
    QVERIFY(f.db);
    f.form->mnuProgress->trigger();
    QPointer<frmProgress> open = f.form->progressWindow();
    QVERIFY(open);
    QCOMPARE(open->report().attempts, 0);
    f.form->testRun().startTest();
    const QString type = f.form->Data2().value(u"type"_s);
    QTest::mouseClick(f.form->cmdShow, Qt::LeftButton);
    // The window that stood open shows it, as one opened anew does.
    QCOMPARE(f.form->progressWindow(), open.data());
    QCOMPARE(open->report().attempts, 1);
    QVERIFY(!open->lblNoDays->isVisible() && open->chtScore->isVisible());
    QTest::mouseClick(open->cmdClose, Qt::LeftButton);
    QTRY_VERIFY(!open);
    f.form->mnuProgress->trigger();
    QPointer<frmProgress> window = f.form->progressWindow();
    QVERIFY(window);
    QCOMPARE(window->report().attempts, 1);
    QCOMPARE(window->report().practise.size(), 1);
    QCOMPARE(window->report().practise.first().type, type);
    QVERIFY(window->lstPractise->item(0)->text().contains(u"right 0 of 1"_s));
}

void tst_progressui::gridFromTheHistory_data()
{
    QTest::addColumn<QString>("attempt"); // "code num1 num2", missed once
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("row"); // -1: no square
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("tip");
    QTest::newRow("7 + 8") << u"add 7 8"_s << 0 << 7 << 8 << u"7 plus 8: right 0 of 1"_s
                           << u"7 + 8\nAsked 1 time, right 0 of 1 (0%)\nTypical time 3.0 s"_s;
    QTest::newRow("15 - 8")
        << u"sub 15 8"_s << 1 << 8 << 7 << u"15 minus 8: right 0 of 1"_s
        << u"15 \u2212 8\nAsked 1 time, right 0 of 1 (0%)\nTypical time 3.0 s"_s;
    QTest::newRow("7 x 8") << u"time 7 8"_s << 2 << 7 << 8 << u"7 times 8: right 0 of 1"_s
                           << u"7 \u00d7 8\nAsked 1 time, right 0 of 1 (0%)\nTypical time 3.0 s"_s;
    QTest::newRow("56 / 8")
        << u"div 56 8"_s << 3 << 8 << 7 << u"56 divided by 8: right 0 of 1"_s
        << u"56 \u00f7 8\nAsked 1 time, right 0 of 1 (0%)\nTypical time 3.0 s"_s;
    QTest::newRow("57 / 8: not whole") << u"div 57 8"_s << 3 << -1 << 0 << QString() << QString();
    QTest::newRow("20 - 5: answer 15") << u"sub 20 5"_s << 1 << -1 << 0 << QString() << QString();
}

// A fact answered in the program lands in its square of the window, by the operands for + and
// x, by what is taken away or divided by and the answer for - and /; one that fits no square
// is counted beside the grids.
void tst_progressui::gridFromTheHistory()
{
    QFETCH(QString, attempt);
    QFETCH(int, type);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, name);
    QFETCH(QString, tip);
    const QStringList a = attempt.split(u' ');
    MainFixture f(u"INSERT INTO Attempts (problem, library, type, num1, num2, answer, right,"
                  " asked_at, seconds) VALUES (0, 'Fixture', '%2', '%3', '%4', '0', 0, %1 - 60,"
                  " 3)"_s.arg(u"%1"_s, a.at(0), a.at(1), a.at(2)));
    QVERIFY(f.db);
    f.form->mnuProgress->trigger();
    QPointer<frmProgress> window = f.form->progressWindow();
    QVERIFY(window);
    window->resize(1280, 800);
    QVERIFY(QTest::qWaitForWindowExposed(window.data()));
    QVERIFY(window->lblExplain->text().contains(
        u"For \u2212 and \u00f7 the row is the number taken away or divided by, the column the "
        "answer."_s));
    FactGrid *grid = window->grids[size_t(type)];
    QCOMPARE(grid->accessibleDescription(), gridLayoutText(a.at(0)));
    int asked = 0;
    for (const FactStats &fact : window->report().facts)
        asked += fact.asked;
    QCOMPARE(asked, row >= 0 ? 1 : 0);
    QCOMPARE(bool(window->lblOtherFacts), row < 0);
    if (row < 0) {
        QVERIFY(window->lblOtherFacts->text().startsWith(u"1 more fact was asked"_s));
        QCOMPARE(window->report().otherFacts.first().num1Text, a.at(1));
    } else {
        QCOMPARE(int(grid->fact(row, column).mastery), int(Mastery::Missed));
        QCOMPARE(cellInterface(grid, row, column)->text(QAccessible::Name), name);
        const QPoint centre = grid->cellRect(row, column).center();
        QHelpEvent help(QEvent::ToolTip, centre, grid->mapToGlobal(centre));
        QApplication::sendEvent(grid, &help);
        QTRY_COMPARE(QToolTip::text(), tip);
    }
    // The list of facts to practise names it as asked, when a problem asks it (none asks the
    // facts beyond the grids here).
    QCOMPARE(window->lstPractise->count(), 1);
    if (row >= 0)
        QVERIFY(window->lstPractise->item(0)->text().startsWith(
            a.at(1) + u' ' + operationSign(a.at(0)) + u' ' + a.at(2) + u':'));
    else
        QCOMPARE(window->lstPractise->item(0)->text(), u"Nothing to practise yet."_s);

    // The headers tell how the grid is laid out.
    const QPoint header =
        grid->cellRect(0, column).center() - QPoint(0, grid->cellRect(0, 0).height());
    QHelpEvent onHeader(QEvent::ToolTip, header, grid->mapToGlobal(header));
    QApplication::sendEvent(grid, &onHeader);
    QTRY_COMPARE(QToolTip::text(), gridLayoutText(a.at(0)));
    QToolTip::hideText();
}

QTEST_MAIN(tst_progressui)
#include "tst_progressui.moc"
