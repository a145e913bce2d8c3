#include "frmprint.h"

#include "dialogs.h"
#include "fxcontrols.h"
#include "outputfile.h"
#include "printerpage.h"
#include "printsurfaceview.h"
#include "tutorstate.h"

#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>

#include <algorithm>

namespace nivra {

namespace {

// Window layouts are measured in twips; the screen has 15 to the pixel.
QRect twips(int x, int y, int w, int h)
{
    constexpr int t = PrintSurfaceView::TwipsPerPixel;
    return QRect(x / t, y / t, w / t, h / t);
}

constexpr int ViewportBorder = 3;

// Hourglass while a command works; restored however it ends.
class BusyCursor
{
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

QString defaultPdfName()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty())
        dir = QDir::homePath();
    return QDir(dir).filePath(QStringLiteral("Nivra Prints.pdf"));
}

} // namespace

frmPrint::frmPrint(TutorState &state, Dialogs &dialogs, PreviewHost &host, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_state(state), m_dialogs(dialogs), m_host(host), m_surface(currentPrinterPageSize())
{
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("Nivra Prints"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(twips(0, 0, 9525, 6735).size() - QSize(0, 28));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    const auto named = [](QWidget *w, const QString &name, const QString &accessible) {
        w->setObjectName(name);
        w->setAccessibleName(accessible);
    };

    txtShow = new QLineEdit(QStringLiteral("txtShow"), this);
    named(txtShow, QStringLiteral("txtShow"), QStringLiteral("txtShow"));
    txtShow->hide();

    FXLabel1 = new QLabel(this);
    named(FXLabel1, QStringLiteral("FXLabel1"), QString());
    FXLabel1->setGeometry(310, 12, 309, 76);
    FXLabel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FXLabel1->setWordWrap(true);
    FXLabel1->setStyleSheet(QStringLiteral(
        "color: #FFC93C; font-family: 'DejaVu Sans'; font-weight: bold; font-size: 19px;"));

    vsViewPort1 = new QScrollArea(this);
    named(vsViewPort1, QStringLiteral("vsViewPort1"), QStringLiteral("Print preview"));
    vsViewPort1->setGeometry(twips(120, 240, 4335, 5535));
    vsViewPort1->setFrameShape(QFrame::NoFrame);
    vsViewPort1->setStyleSheet(
        QStringLiteral(
            "QScrollArea { background: #D6E9F8; border: %1px solid #7EC8F2; border-radius: 6px; }")
            .arg(ViewportBorder));
    m_viewportArea = new QWidget;
    m_viewportArea->setObjectName(QStringLiteral("vsViewPort1Area"));
    m_viewportArea->setStyleSheet(QStringLiteral("background: #D6E9F8;"));
    vsPrinter1 = new PrintSurfaceView(m_surface, m_viewportArea);
    named(vsPrinter1, QStringLiteral("vsPrinter1"), QStringLiteral("Page"));
    vsPrinter1->move(twips(120, 120, 0, 0).topLeft());
    vsViewPort1->setWidget(m_viewportArea);
    vsViewPort1->setWidgetResizable(false);
    const auto fitArea = [this] {
        // The viewport scrolls over its extent, and never cuts off the surface.
        const int frame = 2 * ViewportBorder;
        const QSize extent = m_surface.scrollExtent() / PrintSurfaceView::TwipsPerPixel;
        const QRect surface = vsPrinter1->geometry();
        m_viewportArea->resize(qMax(extent.width() - frame, surface.right() + 1),
                               qMax(extent.height() - frame, surface.bottom() + 1));
    };
    fitArea();
    connect(&m_surface, &PrintSurface::displayChanged, this, fitArea);

    FXImage3 = new FXImage(QStringLiteral(":/print/pics/band.svg"), this);
    named(FXImage3, QStringLiteral("FXImage3"), QString());
    FXImage3->setGeometry(6, 388, 293, 30);
    HScroll1 = new QScrollBar(Qt::Horizontal, FXImage3);
    named(HScroll1, QStringLiteral("HScroll1"), QStringLiteral("Turn the pages"));
    HScroll1->setGeometry(10, 6, 273, 18);
    HScroll1->setStyleSheet(QStringLiteral(
        "QScrollBar:horizontal { background: #FFF8E7; border: 2px solid #2B2140; border-radius: "
        "8px;"
        "  height: 18px; margin: 0 18px; }"
        "QScrollBar::handle:horizontal { background: #FF6F61; border: 2px solid #2B2140;"
        "  border-radius: 6px; min-width: 24px; margin: -1px 0; }"
        "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { background: #7D5BA6;"
        "  border: 2px solid #2B2140; border-radius: 7px; width: 16px; subcontrol-origin: margin; }"
        "QScrollBar::add-line:horizontal { subcontrol-position: right; }"
        "QScrollBar::sub-line:horizontal { subcontrol-position: left; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"));
    connect(HScroll1, &QScrollBar::valueChanged, &m_surface, &PrintSurface::showPage);
    // The bar keeps its design range and its value, and reaches the last page of a longer
    // document (a flashcard document of the whole set runs to 171 pages).
    const int designMaximum = HScroll1->maximum();
    connect(&m_surface, &PrintSurface::documentChanged, this, [this, designMaximum] {
        const int lastPage = m_surface.document().pageCount() - 1;
        HScroll1->setMaximum(std::max({designMaximum, lastPage, HScroll1->value()}));
    });

    FXImage1 = new FXImage(QStringLiteral(":/print/pics/printer.svg"), this);
    named(FXImage1, QStringLiteral("FXImage1"), QString());
    FXImage1->setGeometry(318, 94, 140, 130);
    FXImage2 = new FXImage(QStringLiteral(":/print/pics/numbers.svg"), this);
    named(FXImage2, QStringLiteral("FXImage2"), QString());
    FXImage2->setGeometry(470, 94, 140, 130);

    FXLabel2 = new QLabel(QStringLiteral("Slide the bar to turn the pages"), this);
    named(FXLabel2, QStringLiteral("FXLabel2"), QString());
    FXLabel2->setGeometry(310, 228, 309, 30);
    FXLabel2->setAlignment(Qt::AlignCenter);
    FXLabel2->setStyleSheet(QStringLiteral(
        "color: #7EC8F2; font-family: 'DejaVu Sans'; font-weight: bold; font-size: 16px;"));

    Mh3dFrame1 = new Mh3dFrame(this);
    named(Mh3dFrame1, QStringLiteral("Mh3dFrame1"), QString());
    Mh3dFrame1->setGeometry(310, 262, 309, 150);
    const auto button = [&](const QString &name, const QString &caption, const QString &tip,
                            QColor face, QPoint at) {
        auto *b = new FXButton(caption, face, Mh3dFrame1);
        named(b, name, QString(caption).remove(QLatin1Char('&')));
        b->setToolTip(tip);
        b->setGeometry(QRect(at, QSize(140, 62)));
        return b;
    };
    ButSave = button(QStringLiteral("ButSave"), QStringLiteral("&Save"),
                     QStringLiteral("Saves content to be printed later"), QColor(0x6c, 0xc5, 0x70),
                     QPoint(10, 10));
    cmdOpen =
        button(QStringLiteral("cmdOpen"), QStringLiteral("&Open"),
               QStringLiteral("Opens a saved file"), QColor(0x7e, 0xc8, 0xf2), QPoint(158, 10));
    cmdPrint = button(QStringLiteral("cmdPrint"), QStringLiteral("&Print"),
                      QStringLiteral("Prints content"), QColor(0xff, 0xc9, 0x3c), QPoint(10, 78));
    cmdExit = button(QStringLiteral("cmdExit"), QStringLiteral("E&xit"),
                     QStringLiteral("Returns to previous screen"), QColor(0xff, 0x6f, 0x61),
                     QPoint(158, 78));
    connect(ButSave, &FXButton::clicked, this, [this] { save(); });
    connect(cmdOpen, &FXButton::clicked, this, [this] { open(); });
    connect(cmdPrint, &FXButton::clicked, this, [this] { print(); });
    connect(cmdExit, &FXButton::clicked, this, &frmPrint::exitPreview);
    // Moving over the frame lowers every raised button again.
    connect(Mh3dFrame1, &Mh3dFrame::pointerMoved, this, [this] {
        for (FXButton *b : {ButSave, cmdOpen, cmdPrint, cmdExit})
            if (b->bOuterStyle() == FXButton::Raised)
                b->setBOuterStyle(FXButton::Flat);
    });
}

QString frmPrint::txtShowText() const
{
    return txtShow->text();
}

void frmPrint::setTxtShow(const QString &opener)
{
    txtShow->setText(opener);
}

QString frmPrint::title() const
{
    return FXLabel1->text();
}

void frmPrint::setTitle(const QString &caption)
{
    FXLabel1->setText(caption);
    FXLabel1->setAccessibleName(caption);
}

void frmPrint::showPreview()
{
    show();
    raise();
    activateWindow();
}

void frmPrint::tell(const QString &what, const QString &reason)
{
    m_dialogs.messageBox(this, what + QStringLiteral("\n\n") + reason, QStringLiteral("Nivra Math"),
                         Dialogs::Buttons::Ok, Dialogs::Icon::Warning);
}

bool frmPrint::save()
{
    const QString name = m_dialogs.saveFileName(this, SaveFilter, true);
    if (name.isEmpty())
        return false;
    // A named pipe, a device or a folder is never written to nor replaced.
    const QString refused = unwritableTarget(name);
    bool saved = false;
    if (refused.isEmpty()) {
        BusyCursor busy;
        saved = m_surface.saveDocument(name);
    }
    if (!saved) {
        tell(QStringLiteral("The document was not saved to \"%1\".")
                 .arg(QDir::toNativeSeparators(name)),
             refused.isEmpty() ? m_surface.lastError()
                               : refused.front().toUpper() + refused.mid(1) + u'.');
        return false;
    }
    m_docSaved = true;
    return true;
}

bool frmPrint::open()
{
    const QString name = m_dialogs.openFileName(this, OpenFilter);
    if (name.isEmpty())
        return false;
    bool loaded = false;
    {
        BusyCursor busy;
        loaded = m_surface.loadDocument(name);
    }
    if (!loaded) {
        tell(QStringLiteral("\"%1\" could not be opened.").arg(QDir::toNativeSeparators(name)),
             m_surface.lastError());
        return false;
    }
    setTitle(QStringLiteral("Saved Test"));
    return true;
}

bool frmPrint::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Nivra Prints"));
    printer.setCreator(QStringLiteral("Nivra Math"));
    // With no printer installed the pages go to a PDF file the learner can name.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(defaultPdfName());
    }
    if (!m_dialogs.choosePrinter(this, printer))
        return false;
    m_surface.setPreview(false);
    bool printed = false;
    {
        BusyCursor busy;
        if (printer.outputFormat() == QPrinter::PdfFormat) {
            printed = m_surface.printToPdf(printer.outputFileName());
        } else {
            printer.setFullPage(true);
            printed = m_surface.printDocument(printer);
        }
    }
    m_surface.endDocument();
    if (!printed) {
        tell(QStringLiteral("The document was not printed."), m_surface.lastError());
        return false;
    }
    return true;
}

void frmPrint::exitPreview()
{
    if (m_docSaved) {
        leave();
        return;
    }
    const Dialogs::Answer answer = m_dialogs.messageBox(
        this, QStringLiteral("Save File Before Exit??"), QStringLiteral("Nivra Math"),
        Dialogs::Buttons::YesNo, Dialogs::Icon::Critical);
    if (answer == Dialogs::Answer::Yes) {
        save();
        return;
    }
    leave();
}

void frmPrint::leave()
{
    const PreviewOpener opener = previewOpenerNamed(txtShow->text());
    m_host.showOpener(opener);
    m_leaving = true;
    close();
    if (opener == PreviewOpener::Main)
        m_state.data1().moveFirst();
    Q_EMIT left();
}

void frmPrint::closeEvent(QCloseEvent *event)
{
    // No control box: the window closes only by leaving through Exit.
    if (m_leaving)
        event->accept();
    else
        event->ignore();
}

} // namespace nivra
