#include "scorechart.h"

#include "palette.h"

#include <QChart>
#include <QDateTimeAxis>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QValueAxis>

namespace nivra {

QChart *makeScoreChart(const ProgressReport &report)
{
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundRoundness(8);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->layout()->setContentsMargins(0, 0, 0, 0);

    auto *series = new QLineSeries;
    series->setName(QStringLiteral("Right on the first try"));
    QPen pen(palette::grape);
    pen.setWidth(3);
    series->setPen(pen);
    series->setPointsVisible(true);
    for (const DayScore &d : report.days) {
        if (d.asked > 0)
            series->append(QDateTime(d.day, QTime(12, 0)).toMSecsSinceEpoch(),
                           100.0 * d.right / d.asked);
    }
    chart->addSeries(series);

    auto *x = new QDateTimeAxis;
    x->setFormat(QStringLiteral("MMM d"));
    QDate first = report.days.isEmpty() ? QDate::currentDate() : report.days.first().day;
    QDate last = report.days.isEmpty() ? first : report.days.last().day;
    // A single day still spans a little room, so its point does not sit on the frame.
    x->setRange(QDateTime(first.addDays(-1), QTime(12, 0)),
                QDateTime(last.addDays(1), QTime(12, 0)));
    x->setTickCount(qBound(2, int(first.daysTo(last)) + 3, 7));
    auto *y = new QValueAxis;
    y->setRange(0, 100);
    y->setTickCount(5);
    y->setLabelFormat(QStringLiteral("%d%"));
    for (QAbstractAxis *axis : {static_cast<QAbstractAxis *>(x), static_cast<QAbstractAxis *>(y)}) {
        axis->setLabelsColor(palette::plum);
        axis->setGridLineColor(palette::cloud);
    }
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    return chart;
}

QImage scoreChartPicture(const ProgressReport &report, QSize logicalSize, qreal scale)
{
    QGraphicsScene scene;
    QChart *chart = makeScoreChart(report);
    chart->setBackgroundRoundness(0);
    scene.addItem(chart);
    chart->setGeometry(QRectF(QPointF(0, 0), QSizeF(logicalSize)));
    chart->layout()->activate();
    QImage image((QSizeF(logicalSize) * scale).toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(logicalSize)),
                 QRectF(QPointF(0, 0), QSizeF(logicalSize)));
    return image;
}

} // namespace nivra
