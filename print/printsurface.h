#pragma once

#include "printdocument.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QObject>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QImage;
class QIODevice;
class QPagedPaintDevice;
class QPainter;

namespace nivra {

// The one surface every document is composed on: it keeps the composing settings, lays the
// text out in twips, breaks pages, and previews, prints, saves and loads the document it holds.
class PrintSurface : public QObject
{
    Q_OBJECT

public:
    static constexpr int Margin = 720;
    static constexpr double DesignFontPoints = 12;
    static constexpr QSize LetterTwips{12240, 15840};
    static constexpr QSize A4Twips{11906, 16838};
    // The surface's and its viewport's size on the preview window, in twips.
    static constexpr QSize DesignDisplaySize{4095, 5295};
    static constexpr QSize DesignScrollExtent{4335, 5535};

    enum Alignment
    {
        Left = 0,
        Right = 1,
        Centre = 2
    };

    // pageTwips: the page of the current printer; see environmentPageSize() when there is none.
    explicit PrintSurface(
        QSize pageTwips = environmentPageSize(QProcessEnvironment::systemEnvironment()),
        QObject *parent = nullptr);

    // Letter, or A4 where the locale's paper is A4.
    static QSize localePageSize(const QLocale &locale);
    // The locale the paper follows, read as the C library reads it: LC_ALL when set, else
    // LC_PAPER, else LANG; none of them (or "C", "POSIX") is the C locale.
    static QLocale paperLocale(const QProcessEnvironment &environment);
    static QSize environmentPageSize(
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        return localePageSize(paperLocale(environment));
    }

    // Composing.
    void setPreview(bool on) { m_preview = on; }
    bool preview() const { return m_preview; }
    void beginDocument();
    void endDocument();
    void setHeader(const QString &text);
    void setFooter(const QString &text);
    void addParagraph(const QString &text);
    // Paragraphs that stand on one page: when they do not fit below the current point they
    // begin the next page (a group taller than a page flows on as single paragraphs would).
    void addParagraphGroup(const QStringList &paragraphs);
    // Text that does not end the paragraph; a form feed (code 12) starts a new page.
    void addText(const QString &text);
    // A picture drawn into width x height twips at the current point (the pending place, or
    // the left margin), on a new page when it does not fit; the current point moves below it.
    void addPicture(const QImage &picture, int width, int height);
    // 1 right-aligned, 2 centred, anything else left-aligned.
    void setAlignment(int code);
    int alignment() const { return m_alignment; }
    void setFontSize(double points);
    double fontSize() const { return m_fontTwips / 20.0; }
    // Top-left point of the next paragraph, from the page's top-left corner, in twips.
    void setPosition(int x, int y);
    // Paragraphs begin this far right of their place (or of the left margin); 0 by design.
    void setIndentLeft(int twips);
    int indentLeft() const { return m_indentLeft; }
    // The back of a two-sided sheet turned over on its long edge: a paragraph placed at or
    // beyond the page's right edge is centred, in a band this wide, behind the middle of the
    // band a paragraph placed two margins in spans (where the flashcards' problems stand).
    // 0 by design: such a paragraph spans the margins in its own alignment.
    void setBackBandWidth(int twips);
    int backBandWidth() const { return m_backBandWidth; }

    // The current printer's page, which the next document is composed for.
    int pageWidth() const { return m_pageSize.width(); }
    int pageHeight() const { return m_pageSize.height(); }
    void setPageSize(QSize twips);

    // Printing: every page of the held document on the device (a printer or a PDF writer),
    // at the document's own page size. False, with lastError(), when it could not.
    bool printDocument(QPagedPaintDevice &device);
    // The same pages as a PDF file, written whole or not at all.
    bool printToPdf(const QString &path);

    // Saved documents; a failure leaves both the held document and any existing file as they
    // were, and says why in lastError().
    bool saveDocument(const QString &path);
    bool loadDocument(const QString &path);
    QString lastError() const { return m_lastError; }

    // Preview: the page shown (from 0; any number, outside the document an empty page), the
    // surface's on-screen size and the area its viewport scrolls over, in twips.
    void showPage(int page);
    int shownPage() const { return m_shownPage; }
    void setDisplaySize(int width, int height);
    QSize displaySize() const { return m_displaySize; }
    void setScrollExtent(int width, int height);
    QSize scrollExtent() const { return m_scrollExtent; }

    const PrintDocument &document() const { return m_doc; }
    // The one painting path of the preview, the printer and PDF: scale is device units per
    // twip, the page's corner at the painter's origin.
    void paintPage(QPainter &painter, int page, qreal scale) const
    {
        m_doc.paintPage(painter, page, scale);
    }

Q_SIGNALS:
    // A document was completed or loaded.
    void documentChanged();
    void pageShown(int page);
    void displayChanged();

private:
    struct Block
    {
        QList<PrintItem> items;
        int height = 0;
    };

    void ensurePage();
    void newPage();
    void flushParagraph();
    // The paragraph laid out where it would stand, from the top of the block; place is a
    // pending horizontal place.
    Block paragraphBlock(const QString &text, std::optional<int> place) const;
    // Puts the block's lines below the current point, breaking pages between lines.
    void placeBlock(Block block);
    // True when a block this tall does not fit below the current point of a page in use.
    bool breaksBefore(int height) const;
    void relayoutDecorations();
    // Lays text out between left and right at y, without paging.
    Block layoutBlock(const QString &text, int fontTwips, bool bold, int alignment, int left,
                      int right, int y) const;
    int bodyTop() const;
    int bodyBottom() const;
    bool fail(const QString &reason);
    // Writes a file whole or not at all; write returns false (and may set the reason) on failure.
    bool writeWhole(const QString &path, const std::function<bool(QIODevice &)> &write);

    PrintDocument m_doc;
    QSize m_pageSize;
    bool m_preview = true;
    int m_alignment = Left;
    int m_fontTwips = int(DesignFontPoints * 20);
    int m_indentLeft = 0;
    int m_backBandWidth = 0;
    QString m_header;
    QString m_footer;
    Block m_headerBlock;
    Block m_footerBlock;
    // Current point of the body: the top of the next line, and a pending horizontal place.
    int m_y = 0;
    std::optional<int> m_nextX;
    bool m_pageHasBody = false;
    QString m_pending;

    int m_shownPage = 0;
    QSize m_displaySize = DesignDisplaySize;
    QSize m_scrollExtent = DesignScrollExtent;
    QString m_lastError;
};

} // namespace nivra
