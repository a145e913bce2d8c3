#include "progressdocument.h"

#include "factgrid.h"
#include "printsurface.h"
#include "scorechart.h"

#include <QImage>
#include <QLocale>
#include <QPainter>

#include <algorithm>

namespace nivra {

namespace {

// Pictures are drawn at screen size (15 twips a pixel) onto images this many times as fine.
constexpr qreal PictureScale = 3;
constexpr int TwipsPerPixel = 15;
constexpr int LineTwips = 300;
constexpr int Gap = 240;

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

// Where the last thing composed ends (its last line, for a paragraph): the next goes below it.
int bottomSoFar(const PrintSurface &surface)
{
    const PrintDocument &doc = surface.document();
    if (doc.pageCount() == 0 || doc.page(doc.pageCount() - 1).items.isEmpty())
        return PrintSurface::Margin;
    return doc.page(doc.pageCount() - 1).items.last().rect.bottom() + 1;
}

QString dueText(const FactStats &fact, QDate today)
{
    if (!fact.due.isValid())
        return {};
    if (fact.due <= today)
        return QStringLiteral(", due today");
    if (fact.due == today.addDays(1))
        return QStringLiteral(", due tomorrow");
    return u", due " + QLocale(QLocale::English).toString(fact.due, QStringLiteral("MMM d"));
}

} // namespace

QString practiseLine(const FactStats &fact, QDate today)
{
    return QStringLiteral("%1: right %2 of %3")
               .arg(factText(fact))
               .arg(fact.right)
               .arg(fact.asked) +
           dueText(fact, today);
}

QString headlineText(const ProgressReport &report)
{
    return QStringLiteral("Facts known now: %1 (four weeks ago: %2). Days practised this month: "
                          "%3.")
        .arg(report.knownNow)
        .arg(report.knownFourWeeksAgo)
        .arg(report.daysThisMonth);
}

QString progressDocumentTitle(const QString &learnerName)
{
    // The preview's title label holds one line: a long name is cut short there (the page has
    // it whole).
    constexpr int Longest = 24;
    const QString name = learnerName.size() > Longest
                             ? learnerName.left(Longest - 1).trimmed() + u'\u2026'
                             : learnerName;
    return u"Progress Of:     " + name;
}

void composeProgressDocument(PrintSurface &surface, const ProgressReport &report,
                             const QString &learnerName, QDate today)
{
    surface.setPreview(true);
    surface.beginDocument();
    surface.setAlignment(PrintSurface::Centre);
    // The header wraps a long name; everything below is placed under what came before.
    surface.setHeader(u" Progress Report For " + learnerName);
    surface.setAlignment(PrintSurface::Left);

    const int margin = PrintSurface::Margin;
    const int width = surface.pageWidth() - 2 * margin;
    const int pageBottom = surface.pageHeight() - margin;
    const QLocale english(QLocale::English);
    surface.addParagraph(english.toString(today, QStringLiteral("MMMM d, yyyy")));
    surface.addParagraph(headlineText(report));
    QString legend;
    for (Mastery m : {Mastery::Known, Mastery::Mixed, Mastery::Missed, Mastery::NotAsked})
        legend += QString(masteryLetter(m)) + u' ' + masteryName(m) + QStringLiteral("     ");
    surface.addParagraph(legend.trimmed());
    surface.addParagraph(QStringLiteral(
        "Rows are the first number, columns the second; for \u2212 and \u00f7 rows are the "
        "number taken away or divided by, columns the answer."));

    // The grids two by two with the facts to practise beside them, the two charts side by side
    // below; the grids take what room the name and the charts leave.
    const int chartWidth = (width - Gap) / 2;
    const int chartHeight = 2200;
    const int chartBlock = LineTwips + chartHeight;
    const int top = bottomSoFar(surface) + Gap;
    const int room = pageBottom - top - chartBlock - Gap;
    const int grid =
        qMax(1200, std::min({4300, (width * 2 / 3 - Gap) / 2, room / 2 - LineTwips - Gap}));
    for (int t = 0; t < qMin(4, int(report.types.size())); ++t) {
        const int x = margin + (t % 2) * (grid + Gap);
        const int y = top + (t / 2) * (grid + LineTwips + Gap);
        surface.setPosition(x, y);
        surface.addParagraph(operationTitle(report.types.at(t)));
        surface.setPosition(x, y + LineTwips);
        surface.addPicture(gridPicture(report, t, grid), grid, grid);
    }
    const int listX = margin + 2 * (grid + Gap);
    surface.setPosition(listX, top);
    surface.addParagraph(QStringLiteral("Practise now"));
    if (report.practise.isEmpty()) {
        surface.setPosition(listX, top + LineTwips);
        surface.addParagraph(QStringLiteral("Nothing to practise yet."));
    }
    int y = top + LineTwips;
    for (const FactStats &fact : report.practise) {
        surface.setPosition(listX, y);
        surface.addParagraph(practiseLine(fact, today));
        y = bottomSoFar(surface) + 40;
    }

    const int below = top + 2 * (grid + LineTwips + Gap);
    // Drawn at 10 twips a pixel: the charts' words print smaller than the grids' figures.
    const QSize chartPixels = QSize(chartWidth, chartHeight) / 10;
    surface.setPosition(margin, below);
    surface.addParagraph(QStringLiteral("Per day"));
    if (report.days.isEmpty()) {
        surface.setPosition(margin, below + LineTwips);
        surface.addParagraph(QStringLiteral("No answers yet."));
    } else {
        surface.setPosition(margin, below + LineTwips);
        surface.addPicture(chartPicture(makeScoreChart(report), chartPixels, PictureScale),
                           chartWidth, chartHeight);
        const int knownX = margin + chartWidth + Gap;
        surface.setPosition(knownX, below);
        surface.addParagraph(QStringLiteral("Facts known"));
        surface.setPosition(knownX, below + LineTwips);
        surface.addPicture(chartPicture(makeKnownChart(report), chartPixels, PictureScale),
                           chartWidth, chartHeight);
    }
    surface.endDocument();
}

} // namespace nivra
