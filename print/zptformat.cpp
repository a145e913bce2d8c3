/*
 * Turns a print document into a byte stream and back. write and read mirror each other field by
 * field, so a change of order or width has to be made in both, and in ItemFixedBytes when it
 * touches an item's fixed part. Writer and Reader do the little-endian conversion, and Reader also
 * guards the end of the data. read tests each count and length before it acts on it and leaves
 * through refuse at the first fault, so a half-read document is never returned.
 */
#include "zptformat.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QStringDecoder>
#include <QtEndian>

namespace nivra::zpt {

namespace {

// The extra bytes after the name catch files mangled by a text-mode transfer.
constexpr char Magic[] = "NivraZPT\r\n\x1a\n";
// sizeof counts the terminating NUL, which is neither written nor compared; that leaves 12 bytes.
constexpr qsizetype MagicSize = sizeof(Magic) - 1;
// x, y, width, height, ascent, font size, flags, text length.
constexpr qsizetype ItemFixedBytes = 5 * 4 + 2 + 1 + 4;
// Bits of an item's flags byte. read refuses a bit that the file's version does not know, so a new
// flag also needs a place in knownFlags.
constexpr quint8 BoldFlag = 0x01;
// The item is a picture: its PNG bytes follow the (empty) text, after their length.
constexpr quint8 PictureFlag = 0x02;

QByteArray png(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.write(picture);
    return bytes;
}

// The picture, or a null image when the bytes are not a PNG of a size the document allows;
// the size is read from the header before anything is decoded and counted against the pixels
// the document's pictures may still take.
QImage fromPng(QByteArrayView bytes, qint64 &pixelsLeft)
{
    // QBuffer works on a QByteArray, so the viewed bytes are copied first.
    QByteArray data = bytes.toByteArray();
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > PrintDocument::MaxPictureSide ||
        size.height() > PrintDocument::MaxPictureSide)
        return {};
    // Widened before multiplying, so the product is taken in 64 bits. The count is the caller's,
    // so what one picture takes is gone for the next.
    pixelsLeft -= qint64(size.width()) * size.height();
    if (pixelsLeft < 0)
        return {};
    // A failed decode gives a null image, which stays null through the conversion and is caught by
    // the caller's isNull test.
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

// Appends numbers to an array it refers to but does not own. write appends text and picture bytes
// to the same array directly, so the order of its statements is the layout of the file.
class Writer
{
public:
    explicit Writer(QByteArray &out) : m_out(out) {}
    // Callers name T, so the width in the file does not hang on the argument's type:
    // put<quint32>(258) appends the bytes 2, 1, 0, 0.
    template <typename T> void put(T value)
    {
        char bytes[sizeof(T)];
        qToLittleEndian(value, bytes);
        m_out.append(bytes, sizeof(T));
    }

private:
    QByteArray &m_out;
};

// Steps through a view it does not own. The position stays between 0 and the size, and a call that
// fails changes neither the position nor the output.
class Reader
{
public:
    explicit Reader(QByteArrayView data) : m_data(data) {}

    qsizetype remaining() const { return m_data.size() - m_pos; }
    bool atEnd() const { return m_pos == m_data.size(); }

    // The conversion copes with any address, which matters because texts of odd length leave later
    // numbers unaligned.
    template <typename T> bool get(T &value)
    {
        if (remaining() < qsizetype(sizeof(T)))
            return false;
        value = qFromLittleEndian<T>(m_data.data() + m_pos);
        m_pos += sizeof(T);
        return true;
    }
    // Comparing n with what remains avoids a sum that could overflow. The result points into the
    // data rather than copying it, so it is valid only as long as the data is; n of 0 gives an
    // empty view.
    bool bytes(qsizetype n, QByteArrayView &out)
    {
        if (n < 0 || remaining() < n)
            return false;
        out = m_data.sliced(m_pos, n);
        m_pos += n;
        return true;
    }

private:
    QByteArrayView m_data;
    qsizetype m_pos = 0;
};

// Lets each check fail in one return statement; error may be null when the caller does not want
// the reason.
std::optional<PrintDocument> refuse(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return std::nullopt;
}

QString truncated()
{
    return QStringLiteral("The file is damaged: it ends too early.");
}

} // namespace

QByteArray write(const PrintDocument &document)
{
    QByteArray out;
    // An estimate of 40 bytes beyond the fixed part for each item. It only saves reallocations;
    // longer texts and pictures make the array grow.
    out.reserve(64 + document.itemCount() * (ItemFixedBytes + 40));
    out.append(Magic, MagicSize);
    Writer w(out);
    w.put<quint32>(Version);
    w.put<quint32>(quint32(document.pageSize().width()));
    w.put<quint32>(quint32(document.pageSize().height()));
    // Counts go ahead of what they count, so that read can weigh them against the bytes left
    // before it loops.
    w.put<quint32>(quint32(document.pageCount()));
    for (const PrintPage &page : document.pages()) {
        w.put<quint32>(quint32(page.items.size()));
        for (const PrintItem &item : page.items) {
            w.put<qint32>(item.rect.x());
            w.put<qint32>(item.rect.y());
            w.put<qint32>(item.rect.width());
            w.put<qint32>(item.rect.height());
            w.put<qint32>(item.ascent);
            w.put<quint16>(quint16(item.fontTwips));
            const bool picture = !item.picture.isNull();
            w.put<quint8>(quint8((item.bold ? BoldFlag : 0) | (picture ? PictureFlag : 0)));
            // The length stored is in UTF-8 bytes, not characters: "9 ÷ 3" has five characters but
            // takes six bytes.
            const QByteArray text = item.text.toUtf8();
            w.put<quint32>(quint32(text.size()));
            out.append(text);
            if (picture) {
                const QByteArray bytes = png(item.picture);
                w.put<quint32>(quint32(bytes.size()));
                out.append(bytes);
            }
        }
    }
    return out;
}

std::optional<PrintDocument> read(QByteArrayView data, QString *error)
{
    if (data.size() > MaxFileBytes)
        return refuse(error, QStringLiteral("The file is too large to be a Nivra Math document."));
    if (data.size() < MagicSize || data.first(MagicSize) != QByteArrayView(Magic, MagicSize))
        return refuse(error, QStringLiteral("The file is not a Nivra Math document."));
    Reader r(data.sliced(MagicSize));

    quint32 version = 0, width = 0, height = 0, pageCount = 0;
    if (!r.get(version))
        return refuse(error, truncated());
    if (version == 0 || version > Version)
        return refuse(error, QStringLiteral("The document was saved by a newer version of Nivra "
                                            "Math (format %1) and cannot be opened here.")
                                 .arg(version));
    if (!r.get(width) || !r.get(height) || !r.get(pageCount))
        return refuse(error, truncated());
    // Compared unsigned, before the conversion to int below, so a value beyond the range of int is
    // refused here and cannot turn negative.
    if (width < quint32(PrintDocument::MinPageTwips) ||
        width > quint32(PrintDocument::MaxPageTwips) ||
        height < quint32(PrintDocument::MinPageTwips) ||
        height > quint32(PrintDocument::MaxPageTwips))
        return refuse(error, QStringLiteral("The file is damaged: its page size is impossible."));
    if (pageCount > quint32(PrintDocument::MaxPages))
        return refuse(error, QStringLiteral("The document has too many pages (more than %1).")
                                 .arg(PrintDocument::MaxPages));
    // Every page needs at least its line count.
    if (qint64(pageCount) * 4 > r.remaining())
        return refuse(error, truncated());

    PrintDocument doc(QSize{int(width), int(height)});
    qint64 totalItems = 0;
    qint64 totalText = 0;
    int pictures = 0;
    qint64 pixelsLeft = PrintDocument::MaxPicturePixels;
    // Format 1 has no pictures, so a picture bit in such a file counts as damage.
    const quint8 knownFlags = version >= 2 ? (BoldFlag | PictureFlag) : BoldFlag;
    // A leading byte-order mark is text like any other and must survive a save.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    for (quint32 p = 0; p < pageCount; ++p) {
        quint32 itemCount = 0;
        if (!r.get(itemCount))
            return refuse(error, truncated());
        if (itemCount > quint32(PrintDocument::MaxItemsPerPage))
            return refuse(
                error,
                QStringLiteral("The file is damaged: page %1 has too many lines.").arg(p + 1));
        // A page within its own limit can still push the document over the total, so the sum is
        // tested at each page.
        totalItems += itemCount;
        if (totalItems > PrintDocument::MaxItems)
            return refuse(error, QStringLiteral("The document has too many lines."));
        // An item takes at least 27 bytes, so a count of 1000 needs 27000 bytes still unread.
        // Testing this before the reserve keeps a short file from claiming a large allocation.
        if (qint64(itemCount) * ItemFixedBytes > r.remaining())
            return refuse(error, truncated());
        // The reference is used until this page's items are read; no other page is added in that
        // time.
        PrintPage &page = doc.addPage();
        page.items.reserve(itemCount);
        for (quint32 i = 0; i < itemCount; ++i) {
            qint32 x = 0, y = 0, w = 0, h = 0, ascent = 0;
            quint16 fontTwips = 0;
            quint8 flags = 0;
            quint32 textBytes = 0;
            // Evaluated left to right, this must name the fields in the order write puts them.
            if (!r.get(x) || !r.get(y) || !r.get(w) || !r.get(h) || !r.get(ascent) ||
                !r.get(fontTwips) || !r.get(flags) || !r.get(textBytes))
                return refuse(error, truncated());
            if (flags & ~knownFlags)
                return refuse(error, QStringLiteral("The file is damaged: a line has unknown "
                                                    "settings."));
            if (textBytes > quint32(PrintDocument::MaxTextBytes))
                return refuse(error, QStringLiteral("The file is damaged: a line is too long."));
            totalText += textBytes;
            if (totalText > PrintDocument::MaxTotalTextBytes)
                return refuse(error, QStringLiteral("The document holds too much text."));
            QByteArrayView text;
            if (!r.bytes(qsizetype(textBytes), text))
                return refuse(error, truncated());
            // The raw numbers are tested before a rectangle is made from them.
            const QString fault = PrintDocument::checkItem(x, y, w, h, ascent, fontTwips);
            if (!fault.isEmpty())
                return refuse(error,
                              QStringLiteral("The file is damaged: ") + fault + QLatin1Char('.'));
            PrintItem item;
            item.text = utf8.decode(text);
            if (utf8.hasError())
                return refuse(error, QStringLiteral("The file is damaged: a line is not "
                                                    "readable text."));
            item.rect = QRect(x, y, w, h);
            item.ascent = ascent;
            item.fontTwips = fontTwips;
            item.bold = flags & BoldFlag;
            // The picture's length is in the file only when the flag is set; otherwise the next
            // item follows the text at once.
            if (flags & PictureFlag) {
                quint32 pictureBytes = 0;
                QByteArrayView bytes;
                if (!r.get(pictureBytes))
                    return refuse(error, truncated());
                // The count goes up only when the size has passed, once for each picture.
                if (pictureBytes > quint32(PrintDocument::MaxPictureBytes) ||
                    ++pictures > PrintDocument::MaxPictures)
                    return refuse(error, QStringLiteral("The file is damaged: a picture is too "
                                                        "large."));
                if (!r.bytes(qsizetype(pictureBytes), bytes))
                    return refuse(error, truncated());
                // A null image means unreadable bytes, a side too long or no pixels left; all
                // three get the same message.
                item.picture = fromPng(bytes, pixelsLeft);
                if (item.picture.isNull())
                    return refuse(error, QStringLiteral("The file is damaged: a picture cannot "
                                                        "be read."));
            }
            page.items.append(std::move(item));
        }
    }
    // Bytes left over mean that the counts and the content disagree; accepting them would drop
    // data unseen at the next save.
    if (!r.atEnd())
        return refuse(error, QStringLiteral("The file is damaged: it has data after the end of "
                                            "the document."));
    return doc;
}

} // namespace nivra::zpt
