#pragma once

// The progress charts. They are drawn by the charts library, which a start of the tutor does not
// need: it lives in a module of its own (nivra-charts.so), opened when a chart is first shown or
// printed.
#include "progressreport.h"

#include <QImage>
#include <QSize>
#include <QString>

class QPainter;
class QRectF;
class QWidget;

namespace nivra {

enum class ChartKind
{
    // Per day with answers: the share of first answers right (a line on the left axis, in %)
    // and the problems answered (columns of dots on the right axis).
    Score,
    // The facts known at the end of every day of the report's weeks, as a line.
    Known,
};

struct ChartsModule
{
    // A view of the chart of kind for report; an empty chart for a report with no days.
    QWidget *(*newView)(ChartKind kind, const ProgressReport &report);
    // The view, made by newView, shows the chart of kind for report instead.
    void (*showInView)(QWidget *view, ChartKind kind, const ProgressReport &report);
    // The chart laid out at logicalSize (pixels at screen size) drawn into target on painter, as
    // lines and text on a vector device.
    void (*paint)(QPainter &painter, ChartKind kind, const ProgressReport &report,
                  QSize logicalSize, const QRectF &target);
    // The chart drawn at logicalSize onto an image scale times as fine.
    QImage (*picture)(ChartKind kind, const ProgressReport &report, QSize logicalSize, qreal scale);
};

// The module, opened once: beside the executable, in ../lib/nivra-math, or first in
// $NIVRA_MODULE_DIR where that is set (a test program runs from a folder of its own). nullptr
// where it cannot be opened: the window then says so where the charts would be.
const ChartsModule *chartsModule();
// The module in the file at path, or nullptr where it is missing or no such module.
const ChartsModule *openChartsModule(const QString &path);

// Said where the charts would be when the module cannot be opened.
QString chartsMissingText();

} // namespace nivra

// What the module exports.
extern "C" Q_DECL_EXPORT const nivra::ChartsModule *nivra_charts_module();
