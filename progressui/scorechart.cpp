/*
 * Builds two line charts of a learner's progress from a report and draws a finished chart onto a
 * painter or an image. Each builder fills its series first, noting the largest count, then sizes
 * the axes from the day range and that count. Points and the ends of the day axis are noons in
 * milliseconds, so they share one scale. Drawing puts the chart into a temporary scene that
 * deletes it on return, so a chart can be drawn only once.
 */
#include "scorechart.h"

#include "palette.h"

#include <QChart>
#include <QDateTimeAxis>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLegend>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QValueAxis>

#include <cmath>

namespace nivra {

namespace {

// In pixels, not points, so labels grow with the chart on a finer image instead of following the
// device's resolution.
constexpr int LabelPixels = 13;

QChart *newChart()
{
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundRoundness(8);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    return chart;
}

// The report's day, or today for a report made by hand without one.
QDate reportDay(const ProgressReport &report)
{
    return report.today.isValid() ? report.today : QDate::currentDate();
}

qint64 noon(QDate day)
{
    return QDateTime(day, QTime(12, 0)).toMSecsSinceEpoch();
}

QFont labelFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(LabelPixels);
    return font;
}

void style(QAbstractAxis *axis)
{
    axis->setLabelsColor(palette::plum);
    axis->setLabelsFont(labelFont());
    axis->setGridLineColor(palette::cloud);
}

// The days from first to last, with half a day's room on each side so that a single day's
// point does not sit on the frame.
QDateTimeAxis *dayAxis(QDate first, QDate last)
{
    auto *x = new QDateTimeAxis;
    x->setFormat(QStringLiteral("MMM d"));
    x->setRange(QDateTime(first.addDays(-1), QTime(12, 0)),
                QDateTime(last.addDays(1), QTime(12, 0)));
    // A single day gives 0 + 3 = 3 ticks: the noons before, on and after it. Three days give 5
    // ticks, still a day apart; longer spans keep 5, spread evenly.
    x->setTickCount(qBound(2, int(first.daysTo(last)) + 3, 5));
    style(x);
    return x;
}

// An axis of counts from 0 in four round steps, with room above the largest; its lines meet
// those of the share right.
QValueAxis *countAxis(int most)
{
    // Leaves a tenth above the largest count. For 57 the step must reach 57 * 1.1 / 4 = 15.675;
    // the tens offer 10, 15, then 20, so the axis ends at 80. With no counts it ends at 4.
    const double wanted = qMax(1.0, most * 1.1 / 4);
    double step = 1;
    for (double power = 1;; power *= 10) {
        bool found = false;
        for (double m : {1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0}) {
            const double candidate = m * power;
            // The labels are whole numbers, so steps of 1.5 and 2.5 are passed over: a count of 5
            // wants 1.375 and gets 2.
            if (candidate == std::floor(candidate) && candidate >= wanted) {
                step = candidate;
                found = true;
                break;
            }
        }
        if (found)
            break;
    }
    auto *axis = new QValueAxis;
    axis->setRange(0, 4 * step);
    axis->setTickCount(5);
    axis->setLabelFormat(QStringLiteral("%d"));
    style(axis);
    return axis;
}

} // namespace

QChart *makeScoreChart(const ProgressReport &report)
{
    QChart *chart = newChart();
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->legend()->setFont(labelFont());
    chart->legend()->setLabelColor(palette::plum);

    auto *share = new QLineSeries;
    share->setName(QStringLiteral("Right on the first try (%)"));
    QPen pen(palette::grape);
    pen.setWidth(3);
    share->setPen(pen);
    share->setPointsVisible(true);
    auto *asked = new QScatterSeries;
    asked->setName(QStringLiteral("Problems answered"));
    asked->setColor(palette::sunshine);
    asked->setBorderColor(palette::plum);
    asked->setMarkerSize(10);
    int most = 0;
    for (const DayScore &d : report.days) {
        // Keeps the division below from a zero divisor; the line then joins the days on either
        // side of the gap.
        if (d.asked <= 0)
            continue;
        share->append(noon(d.day), 100.0 * d.right / d.asked);
        asked->append(noon(d.day), d.asked);
        most = qMax(most, d.asked);
    }
    chart->addSeries(share);
    chart->addSeries(asked);

    const QDate first = report.days.isEmpty() ? reportDay(report) : report.days.first().day;
    const QDate last = report.days.isEmpty() ? first : report.days.last().day;
    QDateTimeAxis *x = dayAxis(first, last);
    auto *y = new QValueAxis;
    y->setRange(0, 100);
    y->setTickCount(5);
    y->setLabelFormat(QStringLiteral("%d%"));
    style(y);
    QValueAxis *counts = countAxis(most);
    // Both vertical axes have five ticks, so these lines would only repeat those of the share.
    counts->setGridLineVisible(false);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    chart->addAxis(counts, Qt::AlignRight);
    // A series can be attached only to an axis once both belong to the chart.
    share->attachAxis(x);
    share->attachAxis(y);
    asked->attachAxis(x);
    asked->attachAxis(counts);
    return chart;
}

QChart *makeKnownChart(const ProgressReport &report)
{
    QChart *chart = newChart();
    auto *known = new QLineSeries;
    known->setName(QStringLiteral("Facts known"));
    QPen pen(palette::grass.darker(130));
    pen.setWidth(3);
    known->setPen(pen);
    int most = 0;
    for (const DayScore &d : report.allDays) {
        known->append(noon(d.day), d.known);
        most = qMax(most, d.known);
    }
    chart->addSeries(known);
    const QDate first = report.allDays.isEmpty() ? reportDay(report) : report.allDays.first().day;
    const QDate last = report.allDays.isEmpty() ? first : report.allDays.last().day;
    QDateTimeAxis *x = dayAxis(first, last);
    QValueAxis *y = countAxis(most);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    known->attachAxis(x);
    known->attachAxis(y);
    return chart;
}

void paintChart(QPainter &painter, QChart *chart, QSize logicalSize, const QRectF &target)
{
    QGraphicsScene scene;
    chart->setBackgroundRoundness(0);
    scene.addItem(chart); // the scene owns it now
    const QRectF area(QPointF(0, 0), QSizeF(logicalSize));
    chart->setGeometry(area);
    // The scene has no view and no event loop runs before it is drawn, so the pending layout is
    // carried out now.
    chart->layout()->activate();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, target, area, Qt::IgnoreAspectRatio);
    painter.restore();
}

QImage chartPicture(QChart *chart, QSize logicalSize, qreal scale)
{
    QImage image((QSizeF(logicalSize) * scale).toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Lets the chart be drawn in logical units: 600 by 300 at scale 3 fills an image of 1800 by
    // 900.
    painter.scale(scale, scale);
    paintChart(painter, chart, logicalSize, QRectF(QPointF(0, 0), QSizeF(logicalSize)));
    return image;
}

} // namespace nivra
