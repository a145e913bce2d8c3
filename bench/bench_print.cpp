// Composing, painting, saving, loading and PDF output of the print surface.
#include "printsurface.h"
#include "zptformat.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace nivra;

namespace {

// Every fiftieth line is followed by a long one, so 10,000 paragraphs make 10,200 calls. For n =
// 50 the line reads "50)     11 + 1 = 12". The alignment is set ahead of the text it is meant for:
// 1 before the header, 2 before the lines.
void composeResults(PrintSurface &s, int paragraphs)
{
    s.setPreview(true);
    s.beginDocument();
    s.setAlignment(1);
    s.setHeader(QStringLiteral("These Are The Math Test Results For Sam For Library: Addition"));
    s.setAlignment(2);
    for (int n = 1; n <= paragraphs; ++n) {
        s.addParagraph(QStringLiteral("%1)     %2 + %3 = %4")
                           .arg(n)
                           .arg(n % 13)
                           .arg(n % 7)
                           .arg(n % 13 + n % 7));
        if (n % 50 == 0)
            s.addParagraph(QStringLiteral("A longer line now and then, so that the layout has to "
                                          "wrap a paragraph onto a second line of the page as a "
                                          "typed story would."));
    }
    s.endDocument();
}

// Adds one line at a time until the page count reaches the wanted number, so the last page may
// hold very little. For one page or fewer, nothing is added to the composed start.
PrintDocument documentOfPages(int pages)
{
    PrintSurface s;
    composeResults(s, 1);
    for (int n = 0; s.document().pageCount() < pages; ++n)
        s.addParagraph(QStringLiteral("%1)     12 x 12 = 144").arg(n));
    return s.document();
}

void BM_ComposeParagraphs(benchmark::State &state)
{
    // The same surface is composed again in each pass, each time from beginDocument(); the counter
    // after the loop therefore shows the pages of the last pass.
    PrintSurface s;
    for (auto _ : state) {
        composeResults(s, int(state.range(0)));
        benchmark::DoNotOptimize(s.document().pageCount());
    }
    state.counters["pages"] = s.document().pageCount();
}
BENCHMARK(BM_ComposeParagraphs)->Arg(10000)->Unit(benchmark::kMillisecond);

// One preview page at the design display size on a 2x screen.
void BM_PaintPreviewPage(benchmark::State &state)
{
    PrintSurface s;
    composeResults(s, 200);
    const qreal dpr = 2;
    // The image has 546 x 706 real pixels, but with the pixel ratio set the painter works in 273 x
    // 353 units, so coordinates stay those of the display size.
    QImage img(QSize(273, 353) * dpr, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    for (auto _ : state) {
        // Wipes the page of the pass before, so antialiased edges do not build up on top of each
        // other.
        img.fill(Qt::white);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        // The scale fits the page width into 272 units, one less than the image: a page 544 units
        // wide would be drawn at 0.5.
        s.paintPage(p, 1, 272.0 / s.document().pageSize().width());
    }
}
BENCHMARK(BM_PaintPreviewPage)->Unit(benchmark::kMillisecond);

// A saved document of the given number of pages in a temporary folder.
struct SavedDocument
{
    // Declared before path, whose initial value is made from it. The folder and the file disappear
    // with this object, so it has to outlive every use of the path.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("big.zpt"));
    qsizetype bytes = 0;

    explicit SavedDocument(int pages)
    {
        const QByteArray data = zpt::write(documentOfPages(pages));
        // The file is closed at the end of the constructor, which writes out anything still
        // buffered, so whoever gets the finished object can load it at once.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(data);
        bytes = data.size();
    }
};

void BM_SaveDocument(benchmark::State &state)
{
    SavedDocument saved(int(state.range(0)));
    PrintSurface s;
    // Loaded once before the loop, which then measures saving alone, over the same file each time.
    s.loadDocument(saved.path);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.saveDocument(saved.path));
    state.counters["bytes"] = double(saved.bytes);
}
BENCHMARK(BM_SaveDocument)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_LoadDocument(benchmark::State &state)
{
    SavedDocument saved(int(state.range(0)));
    // One surface takes the document again and again, so each pass after the first also covers
    // replacing the one it already holds.
    PrintSurface s;
    for (auto _ : state)
        benchmark::DoNotOptimize(s.loadDocument(saved.path));
}
BENCHMARK(BM_LoadDocument)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_PdfPages(benchmark::State &state)
{
    PrintSurface s;
    QTemporaryDir dir;
    const PrintDocument doc = documentOfPages(int(state.range(0)));
    const QString path = dir.filePath(QStringLiteral("doc.zpt"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(zpt::write(doc));
    // Closed explicitly because the file object is still alive when the surface reads the path on
    // the next line; unwritten data would be missing from what it loads.
    f.close();
    s.loadDocument(path);
    const QString pdf = dir.filePath(QStringLiteral("doc.pdf"));
    // Each pass writes the same PDF path again. Composing, saving and loading the document are
    // done by now and not counted.
    for (auto _ : state)
        benchmark::DoNotOptimize(s.printToPdf(pdf));
}
BENCHMARK(BM_PdfPages)->Arg(100)->Unit(benchmark::kMillisecond);

} // namespace
