#pragma once

#include "progressreport.h"

#include <QImage>
#include <QSize>

class QChart;
class QPainter;
class QRectF;

namespace nivra {

// Per day with answers: the share of first answers right (a line on the left axis, in %) and
// the problems answered (columns of dots on the right axis). The window shows it in a view; the
// printed page takes it as a picture.
QChart *makeScoreChart(const ProgressReport &report);

// The facts known at the end of every day of the report's weeks, as a line.
QChart *makeKnownChart(const ProgressReport &report);

// A chart laid out at logicalSize (pixels at screen size) drawn into target on painter, as lines
// and text on a vector device; the call takes the chart over.
void paintChart(QPainter &painter, QChart *chart, QSize logicalSize, const QRectF &target);

// A chart drawn at logicalSize (pixels at screen size) onto an image scale times as fine; the
// picture takes the chart over.
QImage chartPicture(QChart *chart, QSize logicalSize, qreal scale);

} // namespace nivra
