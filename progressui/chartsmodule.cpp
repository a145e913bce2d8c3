// The charts module: everything that needs the charts library, behind the table in charts.h.
#include "charts.h"
#include "scorechart.h"

#include <QChart>
#include <QChartView>

namespace nivra {
namespace {

QChart *makeChart(ChartKind kind, const ProgressReport &report)
{
    if (report.days.isEmpty())
        return new QChart;
    return kind == ChartKind::Score ? makeScoreChart(report) : makeKnownChart(report);
}

QWidget *newView(ChartKind kind, const ProgressReport &report)
{
    auto *view = new QChartView(makeChart(kind, report));
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

void showInView(QWidget *widget, ChartKind kind, const ProgressReport &report)
{
    auto *view = qobject_cast<QChartView *>(widget);
    // Tested before a chart is made, so a widget of another class is left alone and nothing leaks.
    if (!view)
        return;
    // setChart gives the previous chart back to the caller, so it is deleted here, once the view
    // no longer shows it.
    QChart *old = view->chart();
    view->setChart(makeChart(kind, report));
    delete old;
}

void paint(QPainter &painter, ChartKind kind, const ProgressReport &report, QSize logicalSize,
           const QRectF &target)
{
    paintChart(painter, makeChart(kind, report), logicalSize, target);
}

QImage picture(ChartKind kind, const ProgressReport &report, QSize logicalSize, qreal scale)
{
    return chartPicture(makeChart(kind, report), logicalSize, scale);
}

// Filled by position: the entries must keep the order of the fields of ChartsModule.
const ChartsModule Module{newView, showInView, paint, picture};

} // namespace
} // namespace nivra

// The extern "C" declaration in the header keeps this name unmangled, so openChartsModule can look
// it up as text.
const nivra::ChartsModule *nivra_charts_module()
{
    return &nivra::Module;
}
