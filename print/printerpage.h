#pragma once

#include <QSize>

namespace nivra {

// The default printer's page in twips; with no printer installed, the locale's paper.
QSize currentPrinterPageSize();

} // namespace nivra
