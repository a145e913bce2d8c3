/*
 * Shows a composed document in a fixed-size window where it can be paged, zoomed, saved, opened
 * and printed. m_surface holds the document and vsPrinter1 is its view inside the scroll area; the
 * surface's change signals come back to refit the page and to stretch the page bar. m_fitting
 * tells whether the zoom follows the window's width or the learner's choice. txtShow holds the
 * name of the opener, which leave() reads to decide where to return. closeEvent() refuses to close
 * until leave() has set m_leaving.
 */
#include "frmprint.h"

#include "dialogs.h"
#include "fxcontrols.h"
#include "outputfile.h"
#include "palette.h"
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
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>

#include <algorithm>

namespace nivra {

namespace {

// The layout as designed, in pixels at a scale of 1 (6735 twips tall less the title bar). It is
// 65 px wider than 9525 twips, all of it given to the page: screens are wider than the window,
// and the page needs the width to be read.
constexpr QSize kDesignSize{700, 421};
// 65 pixels, added to the widths on the page's side and to the x of the controls on the right: the
// viewport is 289 + 65 = 354 wide and the button frame starts at 310 + 65 = 375.
constexpr int kWider = kDesignSize.width() - 635;
// The window fills this much of its screen's height (or width, on a narrow screen).
constexpr qreal kScreenShare = 0.88;
// Twips between the viewport's edge and the page, at the design scale.
constexpr int kPageMargin = 120 / PrintSurfaceView::TwipsPerPixel;
constexpr int kViewportBorder = 3;
constexpr qreal kZoomStep = 1.25;

// Hourglass while a command works; restored however it ends.
class BusyCursor
{
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

QString defaultPdfName()
{
    return QDir(defaultDocumentFolder()).filePath(QStringLiteral("Nivra Prints.pdf"));
}

const QScreen *screenFor(const QWidget *parent)
{
    const QScreen *screen = parent ? parent->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

} // namespace

// Takes the tighter of the two directions. With 1920 × 1040 pixels available, 1040 / 421 = 2.47 is
// less than 1920 / 700 = 2.74, so the scale is 0.88 × 2.47 = 2.17 and the window is about 1522 by
// 915. The floor of 0.5 holds on a very small screen, and no screen gives the design size.
qreal frmPrint::scaleFor(const QScreen *screen)
{
    if (!screen)
        return 1;
    const QSizeF room = screen->availableGeometry().size();
    const qreal scale = kScreenShare * qMin(room.height() / kDesignSize.height(),
                                            room.width() / kDesignSize.width());
    return qMax(0.5, scale);
}

// Builds the widgets from design coordinates, scaled by at() and px(). The surface is made first,
// in the initialiser list, because the view and the signal connections refer to it. The first
// fitWidth() comes last, when the viewport, the margin and the page view exist to be measured.
frmPrint::frmPrint(TutorState &state, Dialogs &dialogs, PreviewHost &host, QWidget *parent)
    // A dialog-type window of fixed size: transient for the main window, so that a click there
    // leaves it above, and nothing to maximise.
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_state(state), m_dialogs(dialogs), m_host(host), m_surface(currentPrinterPageSize())
{
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("Nivra Prints"));
    // close() then schedules the deletion for the event loop, which lets leave() go on using its
    // members after calling it.
    setAttribute(Qt::WA_DeleteOnClose);
    const QScreen *screen = screenFor(parent);
    const qreal s = scaleFor(screen);
    m_scale = s;
    // The design layout, grown with the screen as the main window grows with it.
    const auto at = [s](int x, int y, int w, int h) {
        return QRect(qRound(x * s), qRound(y * s), qRound(w * s), qRound(h * s));
    };
    // At least one pixel, so that a thin border or a font size never shrinks to zero; 19 at a
    // scale of 2.17 gives 41.
    const auto px = [s](qreal design) { return qMax(1, qRound(design * s)); };
    setFixedSize(at(0, 0, kDesignSize.width(), kDesignSize.height()).size());
    if (screen) {
        // Centred on the screen it opens on, its title bar kept on the screen.
        const QRect room = screen->availableGeometry();
        move(room.left() + qMax(0, (room.width() - width()) / 2),
             room.top() + qMax(0, (room.height() - height()) / 2));
    }
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    const auto named = [](QWidget *w, const QString &name, const QString &accessible) {
        w->setObjectName(name);
        w->setAccessibleName(accessible);
    };

    // Kept hidden: it only carries the opener's name from setTxtShow() to leave(). The text given
    // here stands until an opener sets its own.
    txtShow = new QLineEdit(QStringLiteral("txtShow"), this);
    named(txtShow, QStringLiteral("txtShow"), QStringLiteral("txtShow"));
    txtShow->hide();

    FXLabel1 = new QLabel(this);
    named(FXLabel1, QStringLiteral("FXLabel1"), QString());
    // A band over the page: the character, stepping out of the page's way, comes to stand at
    // the top of the right-hand side, above the buttons, and leaves the title in sight.
    FXLabel1->setGeometry(at(8, 4, 289, 60));
    FXLabel1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FXLabel1->setWordWrap(true);
    FXLabel1->setStyleSheet(QStringLiteral("color: #FFC93C; font-family: 'DejaVu Sans'; "
                                           "font-weight: bold; font-size: %1px;")
                                .arg(px(19)));

    vsViewPort1 = new QScrollArea(this);
    named(vsViewPort1, QStringLiteral("vsViewPort1"), QStringLiteral("Print preview"));
    vsViewPort1->setGeometry(at(8, 68, 289 + kWider, 317));
    vsViewPort1->setFrameShape(QFrame::NoFrame);
    vsViewPort1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Each arg() fills the lowest-numbered marker left, everywhere it occurs, so the calls must
    // keep the order of the numbers. %3 is the bars' thickness and also the shortest handle, which
    // keeps a handle at least square on a long page.
    vsViewPort1->setStyleSheet(
        QStringLiteral("QScrollArea { background: #D6E9F8; border: %1px solid #7EC8F2; "
                       "border-radius: %2px; }"
                       "QScrollBar:vertical { background: #FFF8E7; width: %3px; margin: 0; }"
                       "QScrollBar::handle:vertical { background: #7D5BA6; border-radius: %4px;"
                       "  min-height: %3px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar:horizontal { background: #FFF8E7; height: %3px; margin: 0; }"
                       "QScrollBar::handle:horizontal { background: #7D5BA6; border-radius: %4px;"
                       "  min-width: %3px; }"
                       "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal "
                       "{ width: 0; }"
                       "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"
                       "QAbstractScrollArea::corner { background: #FFF8E7; border: none; }")
            .arg(px(kViewportBorder))
            .arg(px(6))
            .arg(px(12))
            .arg(px(5)));
    // Made without a parent because setWidget() below hands it to the scroll area, which then owns
    // it.
    m_viewportArea = new QWidget;
    m_viewportArea->setObjectName(QStringLiteral("vsViewPort1Area"));
    m_viewportArea->setStyleSheet(QStringLiteral("background: #D6E9F8;"));
    vsPrinter1 = new PrintSurfaceView(m_surface, m_viewportArea);
    named(vsPrinter1, QStringLiteral("vsPrinter1"), QStringLiteral("Page"));
    m_pageMargin = px(kPageMargin);
    vsPrinter1->move(m_pageMargin, m_pageMargin);
    vsPrinter1->setZoom(s);
    vsViewPort1->setWidget(m_viewportArea);
    // The area keeps the size that fitArea() gives it; a resizable one would be stretched to the
    // viewport.
    vsViewPort1->setWidgetResizable(false);
    // Needed once by hand, since the zoom was set before the connection below existed.
    fitArea();
    connect(vsPrinter1, &PrintSurfaceView::zoomChanged, this, &frmPrint::fitArea);
    // A new display size or page size is fitted again while the learner has not zoomed.
    const auto refit = [this] {
        // Called outright because the page can change its size while the zoom stays the same.
        fitArea();
        if (m_fitting)
            fitWidth();
    };
    connect(&m_surface, &PrintSurface::displayChanged, this, refit);
    connect(&m_surface, &PrintSurface::documentChanged, this, refit);

    FXImage3 = new FXImage(QStringLiteral(":/print/pics/band.svg"), this);
    named(FXImage3, QStringLiteral("FXImage3"), QString());
    FXImage3->setGeometry(at(6, 388, 293 + kWider, 30));
    HScroll1 = new QScrollBar(Qt::Horizontal, FXImage3);
    named(HScroll1, QStringLiteral("HScroll1"), QStringLiteral("Turn the pages"));
    HScroll1->setGeometry(at(10, 6, 273 + kWider, 18));
    HScroll1->setStyleSheet(
        QStringLiteral(
            "QScrollBar:horizontal { background: #FFF8E7; border: %1px solid #2B2140;"
            "  border-radius: %2px; height: %3px; margin: 0 %3px; }"
            "QScrollBar::handle:horizontal { background: #FF6F61; border: %1px solid #2B2140;"
            "  border-radius: %4px; min-width: %5px; margin: -1px 0; }"
            "QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { background: "
            "#7D5BA6; border: %1px solid #2B2140; border-radius: %6px; width: %7px;"
            "  subcontrol-origin: margin; }"
            "QScrollBar::add-line:horizontal { subcontrol-position: right; }"
            "QScrollBar::sub-line:horizontal { subcontrol-position: left; }"
            "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
            .arg(px(2))
            .arg(px(8))
            .arg(px(18))
            .arg(px(6))
            .arg(px(24))
            .arg(px(7))
            .arg(px(16)));
    // The bar's value is the page's index, counted from 0.
    connect(HScroll1, &QScrollBar::valueChanged, &m_surface, &PrintSurface::showPage);
    // The bar keeps its design range and its value, and reaches the last page of a longer
    // document (a flashcard document of the whole set runs to 171 pages).
    const int designMaximum = HScroll1->maximum();
    connect(&m_surface, &PrintSurface::documentChanged, this, [this, designMaximum] {
        const int lastPage = m_surface.document().pageCount() - 1;
        // QScrollBar starts with a maximum of 99, enough for 100 pages; 171 pages raise it to 170.
        // The current value counts too, because a maximum below it would pull the value down and
        // so turn the page.
        HScroll1->setMaximum(std::max({designMaximum, lastPage, HScroll1->value()}));
    });

    FXImage1 = new FXImage(QStringLiteral(":/print/pics/printer.svg"), this);
    named(FXImage1, QStringLiteral("FXImage1"), QString());
    FXImage1->setGeometry(at(338 + kWider, 88, 96, 74));
    FXImage2 = new FXImage(QStringLiteral(":/print/pics/numbers.svg"), this);
    named(FXImage2, QStringLiteral("FXImage2"), QString());
    FXImage2->setGeometry(at(494 + kWider, 88, 96, 74));

    FXLabel2 = new QLabel(QStringLiteral("Slide the bar to turn the pages"), this);
    named(FXLabel2, QStringLiteral("FXLabel2"), QString());
    FXLabel2->setGeometry(at(310 + kWider, 164, 309, 28));
    FXLabel2->setAlignment(Qt::AlignCenter);
    FXLabel2->setStyleSheet(QStringLiteral("color: #7EC8F2; font-family: 'DejaVu Sans'; "
                                           "font-weight: bold; font-size: %1px;")
                                .arg(px(16)));

    Mh3dFrame1 = new Mh3dFrame(this);
    named(Mh3dFrame1, QStringLiteral("Mh3dFrame1"), QString());
    Mh3dFrame1->setGeometry(at(310 + kWider, 196, 309, 214));
    // rect comes already scaled, while fontPx is a design size scaled here. The ampersand marks
    // the shortcut letter and is dropped from the accessible name, so "S&maller" reads as
    // "Smaller".
    const auto button = [&](const QString &name, const QString &caption, const QString &tip,
                            QColor face, QRect rect, qreal fontPx) {
        auto *b = new FXButton(caption, face, Mh3dFrame1);
        named(b, name, QString(caption).remove(QLatin1Char('&')));
        b->setToolTip(tip);
        b->setGeometry(rect);
        QFont f = b->font();
        f.setPixelSize(px(fontPx));
        b->setFont(f);
        return b;
    };
    const auto zoomButton = [&](const QString &name, const QString &caption, const QString &tip,
                                int x) {
        return button(name, caption, tip, palette::cream, at(x, 8, 95, 52), 17);
    };
    cmdZoomIn = zoomButton(QStringLiteral("cmdZoomIn"), QStringLiteral("&Bigger"),
                           QStringLiteral("Shows the page bigger (Ctrl++)"), 10);
    cmdZoomOut = zoomButton(QStringLiteral("cmdZoomOut"), QStringLiteral("S&maller"),
                            QStringLiteral("Shows the page smaller (Ctrl+-)"), 107);
    cmdFit = zoomButton(QStringLiteral("cmdFit"), QStringLiteral("&Fit"),
                        QStringLiteral("Fits the page to the width of the window (Ctrl+0)"), 204);
    const auto mainButton = [&](const QString &name, const QString &caption, const QString &tip,
                                QColor face, QPoint to) {
        return button(name, caption, tip, face, at(to.x(), to.y(), 140, 66), 20);
    };
    ButSave = mainButton(QStringLiteral("ButSave"), QStringLiteral("&Save"),
                         QStringLiteral("Saves content to be printed later"), palette::grass,
                         QPoint(10, 68));
    cmdOpen = mainButton(QStringLiteral("cmdOpen"), QStringLiteral("&Open"),
                         QStringLiteral("Opens a saved file"), palette::sky, QPoint(158, 68));
    cmdPrint = mainButton(QStringLiteral("cmdPrint"), QStringLiteral("&Print"),
                          QStringLiteral("Prints content"), palette::sunshine, QPoint(10, 140));
    cmdExit =
        mainButton(QStringLiteral("cmdExit"), QStringLiteral("E&xit"),
                   QStringLiteral("Returns to previous screen"), palette::coral, QPoint(158, 140));
    connect(ButSave, &FXButton::clicked, this, [this] { save(); });
    connect(cmdOpen, &FXButton::clicked, this, [this] { open(); });
    connect(cmdPrint, &FXButton::clicked, this, [this] { print(); });
    connect(cmdExit, &FXButton::clicked, this, &frmPrint::exitPreview);
    connect(cmdZoomIn, &FXButton::clicked, this, &frmPrint::zoomIn);
    connect(cmdZoomOut, &FXButton::clicked, this, &frmPrint::zoomOut);
    connect(cmdFit, &FXButton::clicked, this, &frmPrint::fitWidth);
    const auto key = [this](QKeySequence keys, void (frmPrint::*slot)()) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, slot);
    };
    key(QKeySequence(Qt::CTRL | Qt::Key_Plus), &frmPrint::zoomIn);
    // On many keyboards plus is the shifted equals key; this accepts Ctrl with that key unshifted.
    key(QKeySequence(Qt::CTRL | Qt::Key_Equal), &frmPrint::zoomIn);
    key(QKeySequence(Qt::CTRL | Qt::Key_Minus), &frmPrint::zoomOut);
    key(QKeySequence(Qt::CTRL | Qt::Key_0), &frmPrint::fitWidth);
    // Moving over the frame lowers every raised button again.
    connect(Mh3dFrame1, &Mh3dFrame::pointerMoved, this, [this] {
        for (FXButton *b : {cmdZoomIn, cmdZoomOut, cmdFit, ButSave, cmdOpen, cmdPrint, cmdExit})
            if (b->bOuterStyle() == FXButton::Raised)
                b->setBOuterStyle(FXButton::Flat);
    });
    fitWidth();
}

qreal frmPrint::zoom() const
{
    return vsPrinter1->zoom();
}

void frmPrint::fitArea()
{
    // The viewport scrolls over the page and its margin, and never cuts off the surface.
    const QRect surface = vsPrinter1->geometry();
    // QRect's right() and bottom() name the last pixel inside, hence the 1: a page view at 8, 400
    // wide, has right() 407 and with a margin of 8 makes an area 416 wide.
    m_viewportArea->resize(surface.right() + 1 + m_pageMargin, surface.bottom() + 1 + m_pageMargin);
}

void frmPrint::zoomIn()
{
    // From here on a changed document keeps the learner's zoom, until fitWidth() sets the flag
    // again.
    m_fitting = false;
    vsPrinter1->setZoom(vsPrinter1->zoom() * kZoomStep);
}

void frmPrint::zoomOut()
{
    m_fitting = false;
    vsPrinter1->setZoom(vsPrinter1->zoom() / kZoomStep);
}

void frmPrint::fitWidth()
{
    m_fitting = true;
    // The size without scroll bars, so the result does not depend on which bars happen to be
    // showing now.
    const QSize room = vsViewPort1->maximumViewportSize();
    const auto zoomFor = [this](int width) { return vsPrinter1->zoomForPaperWidth(width); };
    int width = room.width() - 2 * m_pageMargin;
    qreal zoom = zoomFor(width);
    // A page taller than the viewport brings in the vertical bar, which takes its width.
    const qreal height = m_surface.displaySize().height() * zoom / PrintSurfaceView::TwipsPerPixel +
                         2 * m_pageMargin;
    // The first zoom assumed no vertical bar. With a room of 750, margins of 17 and a bar of 26,
    // the width is 716 at first and 690 once the bar is needed.
    if (height > room.height()) {
        width -= vsViewPort1->verticalScrollBar()->sizeHint().width();
        zoom = zoomFor(width);
    }
    vsPrinter1->setZoom(zoom);
    // Rounding never leaves the page a pixel wider than the room.
    if (vsPrinter1->paperRect().width() > width)
        vsPrinter1->setZoom(zoomFor(width - 1));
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
    // The window's own title bar keeps "Nivra Prints"; the caption goes only to the label and its
    // accessible name.
    FXLabel1->setText(caption);
    FXLabel1->setAccessibleName(caption);
}

void frmPrint::showPreview()
{
    // Fitted before it shows, so the page comes up at its final size; a zoom the learner chose is
    // left alone.
    if (m_fitting)
        fitWidth();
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
    // An empty name counts as a cancelled dialog, which ends the command without a message.
    if (name.isEmpty())
        return false;
    // A named pipe, a device or a folder is never written to nor replaced.
    const QString refused = unwritableTarget(name);
    bool saved = false;
    if (refused.isEmpty()) {
        // The cursor's scope closes before tell(), so the message box does not appear under the
        // hourglass.
        BusyCursor busy;
        saved = m_surface.saveDocument(name);
    }
    if (!saved) {
        // A refusal from unwritableTarget() is a bare phrase, so it gets a capital and a full
        // stop; front() is reached only when it is not empty. Otherwise the surface's own error is
        // shown.
        tell(QStringLiteral("The document was not saved to \"%1\".")
                 .arg(QDir::toNativeSeparators(name)),
             refused.isEmpty() ? m_surface.lastError()
                               : refused.front().toUpper() + refused.mid(1) + u'.');
        return false;
    }
    // exitPreview() leaves without its question once this is set.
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
    // Reached only once the dialog was accepted; cancelling leaves the surface as it was.
    m_surface.setPreview(false);
    bool printed = false;
    {
        BusyCursor busy;
        // Read after the dialog, which may have changed it. A PDF is written by the surface
        // straight to the file name, and the QPrinter only carries that name.
        if (printer.outputFormat() == QPrinter::PdfFormat) {
            printed = m_surface.printToPdf(printer.outputFileName());
        } else {
            // Puts the origin at the paper's corner instead of the printable area's, which is
            // where the surface's twips count from.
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
        // Yes only saves: the window stays open and a second Exit leaves, without asking if the
        // save succeeded. A cancelled or failed save brings the question again.
        save();
        return;
    }
    leave();
}

// Goes back to the window named by txtShow. The order matters: the opener is shown while this
// window is still up, m_leaving must be set before close() or closeEvent() would ignore it, and
// the code after close() relies on the deletion waiting for the event loop. left() is emitted
// last, when a return to Main has already put data1() on its first record.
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

// A close request from outside, such as Alt+F4, is ignored, so the save question is not bypassed.
void frmPrint::closeEvent(QCloseEvent *event)
{
    // No control box: the window closes only by leaving through Exit.
    if (m_leaving)
        event->accept();
    else
        event->ignore();
}

} // namespace nivra
