#pragma once

#include <QSize>

namespace nivra {

// The default printer's page in twips; with no printer installed, the paper of
// the environment's locale (LC_ALL, LC_PAPER, LANG).
QSize currentPrinterPageSize();

} // namespace nivra
