#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

class QFont;
class QPainter;

namespace nivra {

// One laid-out line of text on a page: where it stands (twips from the page's top-left
// corner), how far below its top the baseline lies, and its font. An item with a picture is
// that picture drawn into its rectangle instead (a chart, a coloured grid).
struct PrintItem
{
    QString text;
    QRect rect;
    int ascent = 0;
    // Font size in twips (twentieths of a point), the unit the layout measures in.
    int fontTwips = 240;
    bool bold = false;
    QImage picture;

    friend bool operator==(const PrintItem &, const PrintItem &) = default;
};

struct PrintPage
{
    QList<PrintItem> items;

    friend bool operator==(const PrintPage &, const PrintPage &) = default;
};

// A composed or loaded document: its page size and its pages of positioned lines. Painting
// needs nothing else, so a document previews and prints the same wherever it came from.
class PrintDocument
{
public:
    // What a document may hold; the loader refuses anything larger before it allocates, and
    // saving refuses what the loader would refuse.
    static constexpr int MaxPages = 20000;
    static constexpr int MaxItemsPerPage = 5000;
    static constexpr qint64 MaxItems = 2000000;
    static constexpr int MaxTextBytes = 65536;
    static constexpr qint64 MaxTotalTextBytes = 256ll * 1024 * 1024;
    static constexpr int MinPageTwips = 720;
    static constexpr int MaxPageTwips = 144000;
    static constexpr int MinFontTwips = 20;
    static constexpr int MaxFontTwips = 8000;
    // A picture is at most this many pixels on a side and this many bytes saved.
    static constexpr int MaxPictureSide = 8192;
    static constexpr int MaxPictureBytes = 32 * 1024 * 1024;
    static constexpr int MaxPictures = 64;
    // All pictures of a document together, in pixels: a few small PNGs can claim sides that
    // would take gigabytes once decoded.
    static constexpr qint64 MaxPicturePixels = 32ll * 1024 * 1024;

    PrintDocument() = default;
    explicit PrintDocument(QSize pageTwips) : m_pageSize(pageTwips) {}

    QSize pageSize() const { return m_pageSize; }
    void setPageSize(QSize twips) { m_pageSize = twips; }

    int pageCount() const { return int(m_pages.size()); }
    bool isEmpty() const { return m_pages.isEmpty(); }
    const QList<PrintPage> &pages() const { return m_pages; }
    const PrintPage &page(int index) const { return m_pages.at(index); }
    PrintPage &addPage();
    PrintPage &lastPage() { return m_pages.last(); }
    qint64 itemCount() const;

    // Paints one page with the page's top-left corner at the painter's origin; scale is
    // device units per twip. A page number outside the document paints nothing.
    void paintPage(QPainter &painter, int page, qreal scale) const;

    // The font every item is drawn and measured with.
    static QFont font(int fontTwips, bool bold);

    // Why the document could not be saved or loaded as it is, or "" when it can.
    QString checkLimits() const;
    // Why one line is out of bounds (size, place, font), or "".
    static QString checkItem(const PrintItem &item);
    static QString checkItem(qint64 x, qint64 y, qint64 width, qint64 height, qint64 ascent,
                             qint64 fontTwips);

    friend bool operator==(const PrintDocument &, const PrintDocument &) = default;

private:
    QSize m_pageSize;
    QList<PrintPage> m_pages;
};

} // namespace nivra
