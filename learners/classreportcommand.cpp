/*
 * Composes the class report as a PDF and runs the command that writes it as PDF or CSV. The PDF is
 * made in two stages: the documents are laid out in memory first, a summary and then one for each
 * learner whose database could be read, and then they are painted in order into a single file. The
 * learners' documents point at the reports inside the caller's rows, so the rows must stay
 * unchanged until the painting is done.
 */
#include "classreportcommand.h"

#include "exitstatus.h"
#include "outputfile.h"
#include "printsurface.h"
#include "progressdocument.h"

#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <memory>
#include <vector>

namespace nivra {

namespace {

QString summaryLine(const ClassReportRow &row)
{
    if (!row.problem.isEmpty())
        return row.learner.name + QStringLiteral(": not read (") + row.problem + u')';
    // arg works on the literal alone, before the name is joined on, so a name holding %1 stays as
    // it is.
    QString line = row.learner.name + QStringLiteral(": %1 answered").arg(row.answered);
    if (row.answered > 0)
        line += QStringLiteral(", %1% right").arg(shareRight(row));
    line += QStringLiteral(", %1 facts known, %2 to practise").arg(row.known).arg(row.toPractise);
    if (row.lastDay.isValid())
        line += QStringLiteral(", last practised ") +
                QLocale(QLocale::English).toString(row.lastDay, QStringLiteral("MMMM d, yyyy"));
    return line;
}

// A composed document; a learner's also has the report its grids and charts are drawn from.
struct ClassDocument
{
    std::unique_ptr<PrintSurface> surface = std::make_unique<PrintSurface>();
    // Null for the summary; for a learner it points into the caller's row, which owns the report.
    const ProgressReport *report = nullptr;
    ProgressFigures figures;
};

// Every page of the documents, one after the other, in one PDF written whole or not at all.
// The grids and charts go straight onto the PDF's pages as lines and text: pictures of them
// took most of the time and most of the file.
bool paintDocuments(const std::vector<ClassDocument> &documents, const QString &path,
                    QString *error)
{
    // Leaving before the commit discards what was written, so a file already at the path keeps its
    // contents. One arg call fills both places, so a path holding %2 is not filled in again.
    const auto fail = [&](const QString &why) {
        *error = QStringLiteral("The class report could not be written to %1: %2.").arg(path, why);
        return false;
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    {
        // The writer and the painter end with this block, before the commit. The painter is
        // declared second and so is destroyed first, while its device still exists.
        QPdfWriter pdf(&file);
        pdf.setCreator(QStringLiteral("Nivra Math"));
        pdf.setTitle(QStringLiteral("Class Report"));
        // The summary, always the first document, sets the page size for the whole file. Twips are
        // twentieths of a point: 12240 / 20 = 612 points, or 8.5 inches.
        const QSize twips = documents.front().surface->document().pageSize();
        pdf.setPageLayout(QPageLayout(
            QPageSize(QSizeF(twips) / 20.0, QPageSize::Point, QString(), QPageSize::FuzzyMatch),
            QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&pdf))
            return fail(QStringLiteral("the PDF could not be started"));
        // Twips to device dots: at 1200 dots per inch, 1200 / 1440 turns 12240 twips into 10200
        // dots.
        const qreal scale = pdf.logicalDpiX() / 1440.0;
        bool firstPage = true;
        for (const ClassDocument &document : documents) {
            for (int page = 0; page < document.surface->document().pageCount(); ++page) {
                // The writer starts with a page ready, so a new one is asked for before every page
                // but the very first.
                if (!firstPage && !pdf.newPage()) {
                    painter.end();
                    return fail(QStringLiteral("the PDF stopped after a page"));
                }
                firstPage = false;
                document.surface->paintPage(painter, page, scale);
                // A learner's report is one page.
                if (document.report && page == 0)
                    paintProgressFigures(painter, *document.report, document.figures, scale);
            }
        }
        if (!painter.end())
            return fail(QStringLiteral("the PDF could not be finished"));
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

} // namespace

bool writeClassReportPdf(const QList<ClassReportRow> &rows, const QString &path, QDate today,
                         QString *error)
{
    std::vector<ClassDocument> documents;
    documents.reserve(size_t(rows.size()) + 1);
    PrintSurface &summary = *documents.emplace_back().surface;
    summary.setPreview(true);
    summary.beginDocument();
    summary.setAlignment(PrintSurface::Centre);
    summary.setHeader(QStringLiteral(" Class Report"));
    summary.setAlignment(PrintSurface::Left);
    summary.addParagraph(QLocale(QLocale::English).toString(today, QStringLiteral("MMMM d, yyyy")));
    if (rows.isEmpty())
        summary.addParagraph(QStringLiteral("No learners were found."));
    for (const ClassReportRow &row : rows)
        summary.addParagraph(summaryLine(row));
    summary.endDocument();
    // A document of its own per learner: each page keeps its pictures within one document's
    // limits however large the class.
    for (const ClassReportRow &row : rows) {
        if (!row.problem.isEmpty())
            continue;
        ClassDocument &document = documents.emplace_back();
        document.report = &row.report;
        document.figures = composeProgressDocument(*document.surface, row.report, row.learner.name,
                                                   today, FigureDrawing::Places);
    }
    return paintDocuments(documents, path, error);
}

int runClassReportCommand(const QString &dataDir, const QStringList &fromDirs, const QString &out,
                          QString *message)
{
    using namespace ExitStatus;
    // Asked first, so a target that cannot be written is reported before the databases are read.
    if (const QString refused = unwritableTarget(out); !refused.isEmpty()) {
        *message =
            QStringLiteral("The class report could not be written to %1: %2.").arg(out, refused);
        return NotWritten;
    }
    QStringList missing;
    // Read once, so the rows and the date on the pages agree even when midnight passes during the
    // run.
    const QDate today = QDate::currentDate();
    QList<ClassReportRow> rows = readClassReport(classLearners(dataDir, fromDirs, &missing), today);
    for (const QString &dir : std::as_const(missing))
        rows.append(missingFolderRow(dir));
    // An ending of .pdf, in capitals or not, gives a PDF; any other gives CSV.
    const bool pdf = out.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
    const bool written = pdf ? writeClassReportPdf(rows, out, today, message)
                             : writeClassReportCsv(rows, out, message);
    return written ? Done : NotWritten;
}

} // namespace nivra
