#pragma once

#include "progressreport.h"

#include <QImage>
#include <QSize>

class QChart;

namespace nivra {

// The share of first answers right per day, as a line over the days with answers. The window
// shows it in a view; the printed page takes it as a picture.
QChart *makeScoreChart(const ProgressReport &report);

// The chart drawn at logicalSize (pixels at screen size) onto an image scale times as fine.
QImage scoreChartPicture(const ProgressReport &report, QSize logicalSize, qreal scale);

} // namespace nivra
