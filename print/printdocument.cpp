/*
 * Stores pages of positioned items, paints them and checks them against the size limits. Positions
 * and font sizes are in twips, and painting turns them into device units with a single painter
 * scale. The checks return the first fault found, or an empty string; adding and painting do not
 * run them.
 */
#include "printdocument.h"

#include <QFont>
#include <QPainter>

namespace nivra {

PrintPage &PrintDocument::addPage()
{
    // The returned reference holds only until the next page is added, since the list may then move
    // its pages.
    m_pages.append(PrintPage());
    return m_pages.last();
}

qint64 PrintDocument::itemCount() const
{
    qint64 n = 0;
    for (const PrintPage &p : m_pages)
        n += p.items.size();
    return n;
}

QFont PrintDocument::font(int fontTwips, bool bold)
{
    // Times New Roman is what the documents were designed in; fontconfig maps it to the
    // metric-compatible Liberation Serif. Unhinted outlines keep the layout measured in twips
    // the same on the screen, the printer and in a PDF.
    QFont f(QStringLiteral("Times New Roman"));
    f.setStyleHint(QFont::Serif);
    // One font pixel stands for one twip, so the painter's scale sizes text and positions alike:
    // 240 twips at a scale of 96/1440 come out 16 device pixels high.
    f.setPixelSize(fontTwips);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void PrintDocument::paintPage(QPainter &painter, int page, qreal scale) const
{
    if (page < 0 || page >= m_pages.size())
        return;
    painter.save();
    painter.scale(scale, scale);
    painter.setPen(Qt::black);
    // No item within the limits has size -1, so the first text item sets the font; later ones set
    // it only on a change.
    int fontTwips = -1;
    bool bold = false;
    for (const PrintItem &item : m_pages.at(page).items) {
        if (!item.picture.isNull()) {
            painter.save();
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(item.rect), item.picture);
            painter.restore();
            continue;
        }
        if (item.fontTwips != fontTwips || item.bold != bold) {
            fontTwips = item.fontTwips;
            bold = item.bold;
            painter.setFont(font(fontTwips, bold));
        }
        // Drawing at a point places the baseline there, hence the ascent: a line at y 1000 with
        // ascent 200 has its baseline at 1200.
        painter.drawText(QPointF(item.rect.x(), item.rect.y() + item.ascent), item.text);
    }
    painter.restore();
}

QString PrintDocument::checkLimits() const
{
    // A default-constructed document fails here, because an unset QSize is -1 by -1. One with a
    // valid size and no pages passes.
    if (m_pageSize.width() < MinPageTwips || m_pageSize.height() < MinPageTwips ||
        m_pageSize.width() > MaxPageTwips || m_pageSize.height() > MaxPageTwips)
        return QStringLiteral("its page size is not one a printer can use");
    if (m_pages.size() > MaxPages)
        return QStringLiteral("it has more than %1 pages").arg(MaxPages);
    qint64 items = 0;
    qint64 textBytes = 0;
    int pictures = 0;
    qint64 pixels = 0;
    for (const PrintPage &p : m_pages) {
        if (p.items.size() > MaxItemsPerPage)
            return QStringLiteral("a page has more than %1 lines").arg(MaxItemsPerPage);
        items += p.items.size();
        for (const PrintItem &item : p.items) {
            // The limit counts UTF-8 bytes, not characters, so an accented letter counts as two.
            const qint64 bytes = item.text.toUtf8().size();
            if (bytes > MaxTextBytes)
                return QStringLiteral("a line is longer than %1 bytes").arg(MaxTextBytes);
            textBytes += bytes;
            if (!item.picture.isNull()) {
                if (++pictures > MaxPictures)
                    return QStringLiteral("it has more than %1 pictures").arg(MaxPictures);
                if (item.picture.width() > MaxPictureSide || item.picture.height() > MaxPictureSide)
                    return QStringLiteral("a picture is larger than %1 pixels").arg(MaxPictureSide);
                // Widened before multiplying, and summed over the document. One picture of 8192 by
                // 8192 passes the side check but exceeds the total here.
                pixels += qint64(item.picture.width()) * item.picture.height();
                if (pixels > MaxPicturePixels)
                    return QStringLiteral("its pictures hold more than %1 million pixels")
                        .arg(MaxPicturePixels / 1000000);
            }
            // Pictures go through this too, so even they need a font size in range; the default of
            // 240 passes.
            const QString fault = checkItem(item);
            if (!fault.isEmpty())
                return fault;
        }
    }
    if (items > MaxItems)
        return QStringLiteral("it has more than %1 lines").arg(MaxItems);
    if (textBytes > MaxTotalTextBytes)
        return QStringLiteral("it holds more than %1 MiB of text").arg(MaxTotalTextBytes >> 20);
    return {};
}

QString PrintDocument::checkItem(const PrintItem &item)
{
    return checkItem(item.rect.x(), item.rect.y(), item.rect.width(), item.rect.height(),
                     item.ascent, item.fontTwips);
}

QString PrintDocument::checkItem(qint64 x, qint64 y, qint64 width, qint64 height, qint64 ascent,
                                 qint64 fontTwips)
{
    if (fontTwips < MinFontTwips || fontTwips > MaxFontTwips)
        return QStringLiteral("a font size is out of range");
    // Lines may stand a little off the page, never absurdly far.
    const auto inRange = [](qint64 v, qint64 lo, qint64 hi) { return v >= lo && v <= hi; };
    // Each value is checked alone: x and y may run from -144000 to 288000, and a negative width or
    // height is refused while zero passes.
    if (!inRange(x, -MaxPageTwips, 2 * MaxPageTwips) ||
        !inRange(y, -MaxPageTwips, 2 * MaxPageTwips) || !inRange(width, 0, 2 * MaxPageTwips) ||
        !inRange(height, 0, 2 * MaxPageTwips) || !inRange(ascent, 0, 2 * MaxFontTwips))
        return QStringLiteral("a line lies outside the page");
    return {};
}

} // namespace nivra
