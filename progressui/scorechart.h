#pragma once

#include "progressreport.h"

#include <QImage>
#include <QSize>

class QChart;

namespace nivra {

// Per day with answers: the share of first answers right (a line on the left axis, in %) and
// the problems answered (columns of dots on the right axis). The window shows it in a view; the
// printed page takes it as a picture.
QChart *makeScoreChart(const ProgressReport &report);

// The facts known at the end of every day of the report's weeks, as a line.
QChart *makeKnownChart(const ProgressReport &report);

// A chart drawn at logicalSize (pixels at screen size) onto an image scale times as fine; the
// picture takes the chart over.
QImage chartPicture(QChart *chart, QSize logicalSize, qreal scale);

} // namespace nivra
