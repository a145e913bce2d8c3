/*
 * Gives the default printer's page in twips, 20 to a point, and falls back on the environment's
 * paper without a printer or a valid page size.
 */
#include "printerpage.h"
#include "printsurface.h"

#include <QPageSize>
#include <QPrinterInfo>

namespace nivra {

QSize currentPrinterPageSize()
{
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (!printer.isNull()) {
        const QPageSize page = printer.defaultPageSize();
        if (page.isValid()) {
            const QSizeF points = page.size(QPageSize::Point);
            return QSize(qRound(points.width() * 20), qRound(points.height() * 20));
        }
    }
    return PrintSurface::environmentPageSize();
}

} // namespace nivra
