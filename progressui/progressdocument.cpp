#include "progressdocument.h"

#include "factgrid.h"
#include "printsurface.h"
#include "scorechart.h"

#include <QImage>
#include <QLocale>
#include <QPainter>

namespace nivra {

namespace {

// Pictures are drawn at screen size (15 twips a pixel) onto images this many times as fine.
constexpr qreal PictureScale = 3;
constexpr int TwipsPerPixel = 15;
constexpr int LineTwips = 300;

QImage gridPicture(const ProgressReport &report, int typeIndex, int twips)
{
    const int logical = twips / TwipsPerPixel;
    QImage image(QSize(logical, logical) * PictureScale, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(PictureScale, PictureScale);
    FactGrid::paint(painter, QRectF(0, 0, logical, logical), report, typeIndex);
    return image;
}

} // namespace

QString mostMissedLine(const FactStats &fact)
{
    return QStringLiteral("%1: right %2 of %3").arg(factText(fact)).arg(fact.right).arg(fact.asked);
}

QString progressDocumentTitle(const QString &learnerName)
{
    return u"Progress Of:     " + learnerName;
}

void composeProgressDocument(PrintSurface &surface, const ProgressReport &report,
                             const QString &learnerName, QDate today)
{
    surface.setPreview(true);
    surface.beginDocument();
    surface.setAlignment(PrintSurface::Centre);
    surface.setHeader(u" Progress Report For " + learnerName);
    surface.setAlignment(PrintSurface::Left);

    const int margin = PrintSurface::Margin;
    const int width = surface.pageWidth() - 2 * margin;
    const QLocale english(QLocale::English);
    surface.addParagraph(english.toString(today, QStringLiteral("MMMM d, yyyy")));
    QString legend;
    for (Mastery m : {Mastery::Known, Mastery::Mixed, Mastery::Missed, Mastery::NotAsked})
        legend += QString(masteryLetter(m)) + u' ' + masteryName(m) + QStringLiteral("     ");
    surface.addParagraph(legend.trimmed());
    surface.addParagraph(QStringLiteral(
        "Rows are the first number, columns the second; for \u2212 and \u00f7 rows are the "
        "number taken away or divided by, columns the answer."));

    // Two by two grids below the two lines of how they read, then the chart beside the list.
    const int gap = 300;
    const int grid = qMin(4300, (width - gap) / 2);
    const int top = 2000 + LineTwips;
    for (int t = 0; t < qMin(4, int(report.types.size())); ++t) {
        const int x = margin + (t % 2) * (width - grid);
        const int y = top + (t / 2) * (grid + LineTwips + gap);
        surface.setPosition(x, y);
        surface.addParagraph(operationTitle(report.types.at(t)));
        surface.setPosition(x, y + LineTwips);
        surface.addPicture(gridPicture(report, t, grid), grid, grid);
    }
    const int below = top + 2 * (grid + LineTwips + gap);
    const int chartWidth = width * 3 / 5;
    const int chartHeight = 2600;
    surface.setPosition(margin, below);
    surface.addParagraph(QStringLiteral("Right on the first try, per day"));
    surface.setPosition(margin, below + LineTwips);
    if (report.days.isEmpty()) {
        surface.addParagraph(QStringLiteral("No answers yet."));
    } else {
        surface.addPicture(
            scoreChartPicture(report, QSize(chartWidth, chartHeight) / TwipsPerPixel, PictureScale),
            chartWidth, chartHeight);
    }
    const int listX = margin + chartWidth + gap;
    surface.setPosition(listX, below);
    surface.addParagraph(QStringLiteral("Missed most"));
    int y = below + LineTwips;
    if (report.mostMissed.isEmpty()) {
        surface.setPosition(listX, y);
        surface.addParagraph(QStringLiteral("Nothing missed yet."));
    }
    for (const FactStats &fact : report.mostMissed) {
        surface.setPosition(listX, y);
        surface.addParagraph(mostMissedLine(fact));
        y += 250;
    }
    surface.endDocument();
}

} // namespace nivra
