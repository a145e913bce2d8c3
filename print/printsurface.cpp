/*
 * Composes text and pictures into pages measured in twips, then prints, saves or replaces the
 * document. Text gathers in m_pending until its paragraph ends; flushing lays it out as a Block of
 * lines and puts them down from m_y, opening a page when a line would pass the body's bottom.
 * Header and footer are kept as laid-out blocks that newPage copies onto the page it opens.
 * beginDocument starts afresh; endDocument flushes what is pending and signals the change.
 * Printing, saving and loading return false on failure and leave the reason in m_lastError.
 */
#include "printsurface.h"
#include "zptformat.h"

#include <QFile>
#include <QPagedPaintDevice>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace nivra {

namespace {

// Blanks at the end would count in the measured width and push right-aligned or centred text to
// the left. A line separator counts as a space here, so the one that ends a laid-out line goes
// too.
QString withoutTrailingBlanks(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.first(end);
}

// Windows and typed stories bring \r\n, \n or \r; the layout breaks at line separators.
QString withLineSeparators(QString text)
{
    // The pair has to go first: replaced singly, the \r and \n of "a\r\nb" would become two breaks
    // with an empty line between.
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return text;
}

} // namespace

PrintSurface::PrintSurface(QSize pageTwips, QObject *parent) : QObject(parent)
{
    setPageSize(pageTwips);
}

QSize PrintSurface::localePageSize(const QLocale &locale)
{
    // The paper of the Americas' letter countries; the rest of the world uses A4. The C locale
    // names no country and keeps the documents' own Letter.
    static const QList<QLocale::Territory> letterTerritories = {QLocale::AnyTerritory,
                                                                QLocale::UnitedStates,
                                                                QLocale::Canada,
                                                                QLocale::Mexico,
                                                                QLocale::Chile,
                                                                QLocale::Colombia,
                                                                QLocale::Venezuela,
                                                                QLocale::Philippines,
                                                                QLocale::PuertoRico,
                                                                QLocale::Guatemala,
                                                                QLocale::CostaRica,
                                                                QLocale::Panama,
                                                                QLocale::DominicanRepublic,
                                                                QLocale::ElSalvador,
                                                                QLocale::Nicaragua,
                                                                QLocale::Belize};
    // One match is enough, so a listed country such as Mexico gets Letter although it measures in
    // metric units.
    if (locale.language() == QLocale::C ||
        locale.measurementSystem() == QLocale::ImperialUSSystem ||
        letterTerritories.contains(locale.territory()))
        return LetterTwips;
    return A4Twips;
}

QLocale PrintSurface::paperLocale(const QProcessEnvironment &environment)
{
    for (const char *variable : {"LC_ALL", "LC_PAPER", "LANG"}) {
        const QString value = environment.value(QString::fromLatin1(variable));
        // A variable set to nothing counts as unset. With LC_ALL empty, LC_PAPER de_DE.UTF-8 and
        // LANG en_US.UTF-8, the second decides and the paper is A4.
        if (value.isEmpty())
            continue;
        if (value == u"POSIX" || value.startsWith(u"C.") || value == u"C")
            return QLocale::c();
        return QLocale(value);
    }
    return QLocale::c();
}

// Only later documents take this size; a document already begun keeps its own. A size with a
// negative side, as a default QSize has, becomes Letter, while a zero side is valid and is raised
// to the minimum.
void PrintSurface::setPageSize(QSize twips)
{
    const auto bounded = [](int v) {
        return qBound(PrintDocument::MinPageTwips, v, PrintDocument::MaxPageTwips);
    };
    m_pageSize =
        twips.isValid() ? QSize(bounded(twips.width()), bounded(twips.height())) : LetterTwips;
}

// Text still pending from an earlier document is dropped, not flushed. The indent and the back
// band's width carry over like the alignment. newPage comes last because it copies the decoration
// blocks and takes m_y from the header's height, so both must be cleared by then.
void PrintSurface::beginDocument()
{
    m_doc = PrintDocument(m_pageSize);
    // Header, footer and font size belong to one document; the alignment stays a setting of
    // the surface, and every opener sets it.
    m_fontTwips = int(DesignFontPoints * 20);
    m_header.clear();
    m_footer.clear();
    m_headerBlock = {};
    m_footerBlock = {};
    m_pending.clear();
    m_nextX.reset();
    newPage();
}

void PrintSurface::endDocument()
{
    // Text given by addText alone has not reached a page yet. The test keeps an empty paragraph,
    // which would take a line's height, from being added.
    if (!m_pending.isEmpty())
        flushParagraph();
    Q_EMIT documentChanged();
}

void PrintSurface::setHeader(const QString &text)
{
    m_header = text;
    relayoutDecorations();
}

void PrintSurface::setFooter(const QString &text)
{
    m_footer = text;
    relayoutDecorations();
}

// Text left by addText becomes the beginning of this paragraph. The flush is unconditional, so an
// empty text gives a blank line.
void PrintSurface::addParagraph(const QString &text)
{
    addText(text);
    flushParagraph();
}

// Each form feed ends the paragraph before it, and what follows the last one stays pending: "ab",
// a form feed and "cd" put "ab" on this page and leave "cd" waiting for the next.
void PrintSurface::addText(const QString &text)
{
    ensurePage();
    qsizetype start = 0;
    for (;;) {
        const qsizetype ff = text.indexOf(QChar(0x0c), start);
        if (ff < 0) {
            m_pending += QStringView(text).sliced(start);
            return;
        }
        m_pending += QStringView(text).sliced(start, ff - start);
        // Without the test, a form feed with nothing before it would first add a blank line, which
        // could itself break the page.
        if (!m_pending.isEmpty())
            flushParagraph();
        newPage();
        start = ff + 1;
    }
}

void PrintSurface::addPicture(const QImage &picture, int width, int height)
{
    ensurePage();
    // Pending text was given before the picture, so it must be placed first to stay above it.
    if (!m_pending.isEmpty())
        flushParagraph();
    const int w = qBound(1, width, m_doc.pageSize().width());
    const int h = qBound(1, height, m_doc.pageSize().height());
    // A pending place is taken as it is; the indent counts only from the margin. Paragraphs
    // differ, adding the indent to their place too.
    const int left = m_nextX.value_or(Margin + m_indentLeft);
    m_nextX.reset();
    if (breaksBefore(h))
        newPage();
    PrintItem item;
    item.rect = QRect(left, m_y, w, h);
    item.picture = picture.convertToFormat(QImage::Format_ARGB32);
    m_doc.lastPage().items.append(std::move(item));
    m_y += h;
    m_pageHasBody = true;
}

void PrintSurface::setAlignment(int code)
{
    m_alignment = (code == Right || code == Centre) ? code : Left;
}

void PrintSurface::setFontSize(double points)
{
    if (!std::isfinite(points))
        return;
    m_fontTwips = qBound(PrintDocument::MinFontTwips, int(std::lround(points * 20)),
                         PrintDocument::MaxFontTwips);
}

// Earlier text is flushed first so that it still lands at the old point. The point may lie above
// the body's top, where text is then placed; if it lies too low for a line, the line moves to a
// new page but keeps its horizontal place.
void PrintSurface::setPosition(int x, int y)
{
    ensurePage();
    if (!m_pending.isEmpty())
        flushParagraph();
    m_nextX = qBound(0, x, PrintDocument::MaxPageTwips);
    m_y = qBound(0, y, PrintDocument::MaxPageTwips);
}

void PrintSurface::setIndentLeft(int twips)
{
    m_indentLeft = qBound(0, twips, PrintDocument::MaxPageTwips);
}

void PrintSurface::setBackBandWidth(int twips)
{
    m_backBandWidth = qBound(0, twips, PrintDocument::MaxPageTwips);
}

// Lets composing start without beginDocument: an empty document takes the surface's page size and
// a first page here. Callers need this before they measure against the document's page or touch
// its last page.
void PrintSurface::ensurePage()
{
    if (m_doc.isEmpty()) {
        m_doc.setPageSize(m_pageSize);
        newPage();
    }
}

// The page gets its own copy of the decorations, so a later header leaves finished pages alone.
// m_nextX is not reset, and a pending horizontal place survives the break.
void PrintSurface::newPage()
{
    PrintPage &page = m_doc.addPage();
    page.items = m_headerBlock.items + m_footerBlock.items;
    m_y = bodyTop();
    m_pageHasBody = false;
}

int PrintSurface::bodyTop() const
{
    return Margin + m_headerBlock.height;
}

int PrintSurface::bodyBottom() const
{
    return m_doc.pageSize().height() - Margin - m_footerBlock.height;
}

// Both blocks are laid out again with the font size and alignment in force now, so setting the
// footer also restyles the header. A later setFontSize shows in neither until one of them is set
// again.
void PrintSurface::relayoutDecorations()
{
    ensurePage();
    const int left = Margin;
    const int right = m_doc.pageSize().width() - Margin;
    const auto decoration = [&](const QString &text) {
        Block b;
        if (text.isEmpty())
            return b;
        b = layoutBlock(text, m_fontTwips, true, m_alignment, left, right, 0);
        // Blank lines lose their items but still count in the height. If no item is left, the qMax
        // below keeps the division from being by zero.
        b.items.removeIf([](const PrintItem &item) { return item.text.isEmpty(); });
        // Half a line keeps the body clear of the header and the footer.
        b.height += b.height / qMax(1, int(b.items.size())) / 2;
        return b;
    };
    m_headerBlock = decoration(m_header);
    for (PrintItem &item : m_headerBlock.items)
        item.rect.translate(0, Margin);
    m_footerBlock = decoration(m_footer);
    const int footerTop = m_doc.pageSize().height() - Margin - m_footerBlock.height;
    for (PrintItem &item : m_footerBlock.items)
        item.rect.translate(0, footerTop);
    // A page still without body text takes the new header at once; otherwise the next does.
    if (!m_pageHasBody) {
        m_doc.lastPage().items = m_headerBlock.items + m_footerBlock.items;
        // A point chosen by setPosition before the header was set stays where it is; otherwise the
        // body moves to just below the new header.
        if (!m_nextX)
            m_y = bodyTop();
    }
}

PrintSurface::Block PrintSurface::paragraphBlock(const QString &text,
                                                 std::optional<int> place) const
{
    const int width = m_doc.pageSize().width();
    int right = width - Margin;
    int left = Margin;
    int alignment = m_alignment;
    // On a Letter page, 12240 wide, a front paragraph placed at 1440 spans 1440 to 11520, with its
    // middle at 6480. Turned over, that is 12240 - 6480 = 5760, so a band of 4000 runs from 3760
    // to 7760. The band is cut off at the margins.
    if (place && m_backBandWidth > 0 && *place >= width) {
        // Turned over on its long edge, the middle of [2 margins, width - margin] comes to lie
        // at (width - margin) / 2.
        const int middle = (width - Margin) / 2;
        left = qMax(Margin, middle - m_backBandWidth / 2);
        right = qMin(width - Margin, middle + m_backBandWidth / 2);
        alignment = Centre;
    } else if (place && *place < right - Margin) {
        // A place too close to or past the right margin lets the paragraph span the margins,
        // so the text stays on the page.
        left = *place;
    }
    // At least one twip of width must remain, however large the indent.
    left = qMin(left + m_indentLeft, right - 1);
    return layoutBlock(text, m_fontTwips, false, alignment, left, right, 0);
}

// A block that ends exactly at the body's bottom fits. At the top of an unused page the answer is
// no even for one that is too tall; otherwise a picture taller than the body would leave an empty
// page before it.
bool PrintSurface::breaksBefore(int height) const
{
    return m_y + height > bodyBottom() && (m_pageHasBody || m_y > bodyTop());
}

// The pending text and the horizontal place serve one paragraph each and are cleared here. Callers
// that want no blank line must check m_pending first, since an empty text is laid out as one line.
void PrintSurface::flushParagraph()
{
    ensurePage();
    Block block = paragraphBlock(std::exchange(m_pending, QString()), m_nextX);
    m_nextX.reset();
    placeBlock(std::move(block));
}

void PrintSurface::placeBlock(Block block)
{
    for (PrintItem &line : block.items) {
        const int h = line.rect.height();
        if (breaksBefore(h))
            newPage();
        // The top given by layoutBlock is replaced here; only the horizontal place and the size of
        // the line carry over.
        line.rect.moveTop(m_y);
        // A blank line moves the point down, and can break the page, without leaving an item in
        // the document.
        if (!line.text.isEmpty())
            m_doc.lastPage().items.append(std::move(line));
        m_y += h;
        m_pageHasBody = true;
    }
}

void PrintSurface::addParagraphGroup(const QStringList &paragraphs)
{
    ensurePage();
    if (!m_pending.isEmpty())
        flushParagraph();
    // A form feed in the group breaks the page where it stands.
    if (std::any_of(paragraphs.begin(), paragraphs.end(),
                    [](const QString &text) { return text.contains(QChar(0x0c)); })) {
        // The paragraphs go through addText, which knows form feeds, and are no longer kept
        // together.
        for (const QString &text : paragraphs)
            addParagraph(text);
        return;
    }
    QList<Block> blocks;
    int height = 0;
    for (const QString &text : paragraphs) {
        // Only the first paragraph stands at the pending place; the others start from the left
        // margin. Laying out all of them before placing one gives the height the group needs.
        blocks.append(paragraphBlock(text, m_nextX));
        m_nextX.reset();
        height += blocks.last().height;
    }
    // A group taller than a whole page flows on from where it stands.
    if (breaksBefore(height) && height <= bodyBottom() - bodyTop())
        newPage();
    for (Block &block : blocks)
        placeBlock(std::move(block));
}

PrintSurface::Block PrintSurface::layoutBlock(const QString &rawText, int fontTwips, bool bold,
                                              int alignment, int left, int right, int y) const
{
    const QFont font = PrintDocument::font(fontTwips, bold);
    const QFontMetricsF fm(font);
    // Rounded up, so that whole-twip steps never bring lines closer than the font's spacing.
    const int lineHeight = qCeil(fm.lineSpacing());
    const int ascent = qRound(fm.ascent());
    const int width = qMax(1, right - left);

    Block b;
    const auto addLine = [&](QString text, qreal advance) {
        PrintItem item;
        item.text = std::move(text);
        int x = left;
        if (alignment == Right)
            x = right - qCeil(advance);
        else if (alignment == Centre)
            x = left + qRound((width - advance) / 2);
        item.rect = QRect(x, y + b.height, qCeil(advance), lineHeight);
        item.ascent = ascent;
        item.fontTwips = fontTwips;
        item.bold = bold;
        b.items.append(std::move(item));
        b.height += lineHeight;
    };

    const QString text = withLineSeparators(rawText);
    // Most paragraphs are one short line: measure once and skip the full layout.
    if (!text.contains(QChar::LineSeparator)) {
        QString line = withoutTrailingBlanks(text);
        const qreal advance = fm.horizontalAdvance(line);
        if (advance <= width) {
            addLine(std::move(line), advance);
            return b;
        }
    }
    QTextLayout layout(text, font);
    QTextOption option;
    // Lines break between words, and inside a word only when it is wider than the line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        QString part = withoutTrailingBlanks(text.mid(line.textStart(), line.textLength()));
        const qreal advance = part.isEmpty() ? 0 : fm.horizontalAdvance(part);
        addLine(std::move(part), advance);
    }
    layout.endLayout();
    // A block has at least one line, so a paragraph takes up height even if the layout yields
    // none.
    if (b.items.isEmpty())
        addLine(QString(), 0);
    return b;
}

bool PrintSurface::fail(const QString &reason)
{
    m_lastError = reason;
    return false;
}

bool PrintSurface::printDocument(QPagedPaintDevice &device)
{
    m_lastError.clear();
    if (m_doc.isEmpty())
        return fail(QStringLiteral("There is nothing to print yet."));
    const QSize twips = m_doc.pageSize();
    // The page size is handed over upright, with the orientation beside it: 15840 x 12240 twips
    // become 612 x 792 points in landscape. Passing the wide size together with Landscape would
    // describe the turn twice.
    const bool landscape = twips.width() > twips.height();
    const QSizeF points = landscape ? QSizeF(twips.height() / 20.0, twips.width() / 20.0)
                                    : QSizeF(twips.width() / 20.0, twips.height() / 20.0);
    const QPageLayout layout(QPageSize(points, QPageSize::Point, QString(), QPageSize::FuzzyMatch),
                             landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                             QMarginsF(0, 0, 0, 0));
    device.setPageLayout(layout);

    QPainter painter;
    if (!painter.begin(&device))
        return fail(QStringLiteral("The printer could not be started."));
    const int dpi = device.logicalDpiX();
    // An inch has 1440 twips. At 600 dpi a Letter page's 12240 twips become 5100 device pixels.
    const qreal scale = dpi / 1440.0;
    // A printer may keep margins of its own; the page's corner stays the origin.
    const QPointF corner = device.pageLayout().paintRectPixels(dpi).topLeft();
    for (int i = 0; i < m_doc.pageCount(); ++i) {
        // The painter opens the first page itself, so newPage is called only between pages. On
        // failure i equals the number of pages already painted, which the message reports.
        if (i > 0 && !device.newPage()) {
            painter.end();
            return fail(QStringLiteral("The printer stopped after page %1.").arg(i));
        }
        // Saving and restoring keeps the shift by the corner from adding up from page to page.
        painter.save();
        painter.translate(-corner);
        m_doc.paintPage(painter, i, scale);
        painter.restore();
    }
    if (!painter.end())
        return fail(QStringLiteral("The printer did not finish the document."));
    return true;
}

// Clears the last error first, so that a reason found after the callback must be the callback's
// own; only when it gave none does the file's error stand in.
bool PrintSurface::writeWhole(const QString &path, const std::function<bool(QIODevice &)> &write)
{
    m_lastError.clear();
    if (path.isEmpty())
        return fail(QStringLiteral("No file name was given."));
    // Written beside the target and renamed over it, so a failure keeps the old file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    if (!write(file)) {
        if (m_lastError.isEmpty())
            m_lastError = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

bool PrintSurface::printToPdf(const QString &path)
{
    return writeWhole(path, [this](QIODevice &file) {
        // The PDF writer lives inside the callback and is gone before writeWhole commits the file.
        // A reason set by printDocument is the one the caller sees.
        QPdfWriter pdf(&file);
        pdf.setCreator(QStringLiteral("Nivra Math"));
        pdf.setTitle(QStringLiteral("Nivra Prints"));
        return printDocument(pdf);
    });
}

bool PrintSurface::saveDocument(const QString &path)
{
    if (m_doc.isEmpty())
        return fail(QStringLiteral("There is no document to save yet."));
    // Checked before a file is opened, so a document beyond the limits never touches the target.
    const QString fault = m_doc.checkLimits();
    if (!fault.isEmpty())
        return fail(QStringLiteral("The document is too large to save: ") + fault +
                    QLatin1Char('.'));
    return writeWhole(path, [this](QIODevice &file) {
        const QByteArray bytes = zpt::write(m_doc);
        // A short write counts as a failure, and the existing file then stays.
        return file.write(bytes) == bytes.size();
    });
}

bool PrintSurface::loadDocument(const QString &path)
{
    m_lastError.clear();
    if (path.isEmpty())
        return fail(QStringLiteral("No file name was given."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(file.errorString());
    if (file.size() > zpt::MaxFileBytes)
        return fail(QStringLiteral("The file is too large to be a Nivra Math document."));
    // The read has a bound of its own because size() can be 0 for something like a pipe.
    const QByteArray bytes = file.read(zpt::MaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    QString reason;
    std::optional<PrintDocument> doc = zpt::read(bytes, &reason);
    if (!doc)
        return fail(reason);
    // Replaced only once the whole file has been read and parsed; each earlier return leaves the
    // held document as it was.
    m_doc = std::move(*doc);
    // Anything composed onto a loaded document starts on a page of its own.
    m_pending.clear();
    m_nextX.reset();
    m_headerBlock = {};
    m_footerBlock = {};
    // Marking the page as used also keeps a later setHeader or setFooter from replacing the loaded
    // page's items. With the point at the bottom, the next line or picture does not fit and opens
    // a page. bodyBottom reads the new document's page and the cleared footer, so this must follow
    // both.
    m_pageHasBody = true;
    m_y = bodyBottom();
    Q_EMIT documentChanged();
    return true;
}

void PrintSurface::showPage(int page)
{
    m_shownPage = page;
    Q_EMIT pageShown(page);
}

// The smallest side, 15 twips, is one screen pixel. An unchanged size sends no signal, which
// spares the view a resize.
void PrintSurface::setDisplaySize(int width, int height)
{
    const QSize size(qBound(15, width, PrintDocument::MaxPageTwips),
                     qBound(15, height, PrintDocument::MaxPageTwips));
    if (size == m_displaySize)
        return;
    m_displaySize = size;
    Q_EMIT displayChanged();
}

void PrintSurface::setScrollExtent(int width, int height)
{
    const QSize size(qBound(15, width, PrintDocument::MaxPageTwips),
                     qBound(15, height, PrintDocument::MaxPageTwips));
    if (size == m_scrollExtent)
        return;
    m_scrollExtent = size;
    Q_EMIT displayChanged();
}

} // namespace nivra
