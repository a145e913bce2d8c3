#include "printtestutil.h"

#include <QProcess>

namespace nivra::test {

namespace {

// A PDF holds no blank glyphs: pdftotext guesses word gaps from the distance between glyphs,
// and narrow gaps beside a wide sign can go either way. Lines compare without their blanks.
QString withoutBlanks(const QString &line)
{
    QString out;
    for (QChar c : line)
        if (!c.isSpace())
            out += c;
    return out;
}

} // namespace

QList<QStringList> pdfPageTexts(const QString &pdfPath)
{
    QProcess p;
    // Layout mode keeps each printed line one line, however far apart its words stand.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                          QStringLiteral("UTF-8"), pdfPath, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QList<QStringList> pages;
    QStringList chunks = QString::fromUtf8(p.readAllStandardOutput()).split(QChar(0x0c));
    // pdftotext ends every page with a form feed, the last one too.
    if (!chunks.isEmpty() && chunks.last().trimmed().isEmpty())
        chunks.removeLast();
    for (const QString &chunk : chunks) {
        QStringList lines;
        for (const QString &line : chunk.split(QLatin1Char('\n')))
            if (!line.trimmed().isEmpty())
                lines << withoutBlanks(line);
        pages << lines;
    }
    return pages;
}

QList<QStringList> documentPageTexts(const PrintDocument &document)
{
    QList<QStringList> pages;
    for (const PrintPage &page : document.pages()) {
        QList<PrintItem> items = page.items;
        std::stable_sort(items.begin(), items.end(), [](const PrintItem &a, const PrintItem &b) {
            return a.rect.y() < b.rect.y();
        });
        QStringList lines;
        for (const PrintItem &item : items)
            if (!item.text.trimmed().isEmpty())
                lines << withoutBlanks(item.text);
        pages << lines;
    }
    return pages;
}

} // namespace nivra::test
