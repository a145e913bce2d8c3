#include "progressdocument.h"

#include "charts.h"
#include "factgrid.h"
#include "printsurface.h"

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

// Grids are drawn at screen size, 15 twips a pixel; charts at 10, so that their words print
// smaller than the grids' figures.
constexpr int ChartTwipsPerPixel = 10;

QSize gridPixels(int twips)
{
    return QSize(twips, twips) / TwipsPerPixel;
}

QSize chartPixels(QSize twips)
{
    return twips / ChartTwipsPerPixel;
}

QImage gridPicture(const ProgressReport &report, int typeIndex, int twips)
{
    const QSize logical = gridPixels(twips);
    QImage image(logical * PictureScale, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(PictureScale, PictureScale);
    FactGrid::paint(painter, QRectF(QPointF(0, 0), logical), report, typeIndex);
    return image;
}

// What stands in a figure's place while the page's painter draws the figure itself: one white
// pixel, one picture shared by every page.
const QImage &blankPicture()
{
    static const QImage blank = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }();
    return blank;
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

ProgressFigures composeProgressDocument(PrintSurface &surface, const ProgressReport &report,
                                        const QString &learnerName, QDate today,
                                        FigureDrawing drawing)
{
    ProgressFigures figures;
    const bool pictures = drawing == FigureDrawing::Pictures;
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
        figures.grids.append(QRect(x, y + LineTwips, grid, grid));
        surface.addPicture(pictures ? gridPicture(report, t, grid) : blankPicture(), grid, grid);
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
    const QSize chartTwips(chartWidth, chartHeight);
    const ChartsModule *charts = chartsModule();
    const auto chartImage = [&](ChartKind kind) {
        return pictures && charts
                   ? charts->picture(kind, report, chartPixels(chartTwips), PictureScale)
                   : blankPicture();
    };
    surface.setPosition(margin, below);
    surface.addParagraph(QStringLiteral("Per day"));
    if (report.days.isEmpty()) {
        surface.setPosition(margin, below + LineTwips);
        surface.addParagraph(QStringLiteral("No answers yet."));
    } else {
        surface.setPosition(margin, below + LineTwips);
        figures.scoreChart = QRect(QPoint(margin, below + LineTwips), chartTwips);
        surface.addPicture(chartImage(ChartKind::Score), chartWidth, chartHeight);
        const int knownX = margin + chartWidth + Gap;
        surface.setPosition(knownX, below);
        surface.addParagraph(QStringLiteral("Facts known"));
        surface.setPosition(knownX, below + LineTwips);
        figures.knownChart = QRect(QPoint(knownX, below + LineTwips), chartTwips);
        surface.addPicture(chartImage(ChartKind::Known), chartWidth, chartHeight);
    }
    surface.endDocument();
    return figures;
}

void paintProgressFigures(QPainter &painter, const ProgressReport &report,
                          const ProgressFigures &figures, qreal scale)
{
    // Each figure drawn at its size in pixels, mapped onto its place; a place too small for a
    // pixel stays blank.
    const auto onto = [&](const QRect &place, QSize logical, const auto &draw) {
        if (logical.isEmpty())
            return;
        painter.save();
        painter.scale(scale, scale);
        painter.translate(place.topLeft());
        painter.scale(qreal(place.width()) / logical.width(),
                      qreal(place.height()) / logical.height());
        draw(logical);
        painter.restore();
    };
    for (int t = 0; t < figures.grids.size(); ++t) {
        const QRect &place = figures.grids.at(t);
        onto(place, gridPixels(place.width()), [&](QSize logical) {
            FactGrid::paint(painter, QRectF(QPointF(0, 0), logical), report, t);
        });
    }
    const ChartsModule *charts = chartsModule();
    const auto chart = [&](const QRect &place, ChartKind kind) {
        if (place.isEmpty() || !charts)
            return;
        onto(place, chartPixels(place.size()), [&](QSize logical) {
            charts->paint(painter, kind, report, logical, QRectF(QPointF(0, 0), logical));
        });
    };
    chart(figures.scoreChart, ChartKind::Score);
    chart(figures.knownChart, ChartKind::Known);
}

} // namespace nivra
