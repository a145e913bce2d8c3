#pragma once

#include "printpreview.h"
#include "printsurface.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QScrollArea;
class QScreen;
class QScrollBar;

namespace nivra {

class Dialogs;
class FXButton;
class FXImage;
class Mh3dFrame;
class PrintSurfaceView;
class TutorState;

// The print preview: shows the document last composed on its surface, pages through it,
// prints, saves and opens documents, and goes back to the window that opened it. It closes
// only through its Exit button and deletes itself when left.
class frmPrint : public QWidget, public PreviewWindow
{
    Q_OBJECT

public:
    static inline const QString SaveFilter =
        QStringLiteral("ZPT Files (*.zpt)|*.zpt | All Files (*.*) | *.* ");
    static inline const QString OpenFilter = QStringLiteral("ZPT Files (*.zpt)|*.zpt");

    frmPrint(TutorState &state, Dialogs &dialogs, PreviewHost &host, QWidget *parent = nullptr);

    // The opener's side: compose on the surface, name itself, title the document, show.
    PrintSurface &surface() override { return m_surface; }
    QString txtShowText() const;
    void setTxtShow(const QString &opener) override;
    QString title() const;
    void setTitle(const QString &caption) override;
    // Shows the window, or brings it forward when it is already open.
    void showPreview() override;

    bool docSaved() const { return m_docSaved; }

    // The four buttons; each failure tells the learner why and changes nothing.
    bool save();
    bool open();
    bool print();
    void exitPreview();

    // The page's zoom: 1 shows it at the surface's display size. Fit, the default, shows the
    // page's whole width in the viewport.
    qreal zoom() const;
    void zoomIn();
    void zoomOut();
    void fitWidth();
    bool fitsWidth() const { return m_fitting; }

    // How much the design layout grows on a screen: the window takes most of its height.
    static qreal scaleFor(const QScreen *screen);
    qreal layoutScale() const { return m_scale; }

Q_SIGNALS:
    // The learner left; the window is closed and deletes itself.
    void left();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void leave();
    void tell(const QString &what, const QString &reason);
    void fitArea();

    TutorState &m_state;
    Dialogs &m_dialogs;
    PreviewHost &m_host;
    PrintSurface m_surface;
    bool m_docSaved = false;
    bool m_leaving = false;
    bool m_fitting = true;
    qreal m_scale = 1;
    int m_pageMargin = 0;

    QLineEdit *txtShow = nullptr;
    QLabel *FXLabel1 = nullptr;
    QScrollArea *vsViewPort1 = nullptr;
    QWidget *m_viewportArea = nullptr;
    PrintSurfaceView *vsPrinter1 = nullptr;
    QScrollBar *HScroll1 = nullptr;
    Mh3dFrame *Mh3dFrame1 = nullptr;
    FXButton *ButSave = nullptr;
    FXButton *cmdOpen = nullptr;
    FXButton *cmdPrint = nullptr;
    FXButton *cmdExit = nullptr;
    FXButton *cmdZoomIn = nullptr;
    FXButton *cmdZoomOut = nullptr;
    FXButton *cmdFit = nullptr;
    QLabel *FXLabel2 = nullptr;
    FXImage *FXImage1 = nullptr;
    FXImage *FXImage2 = nullptr;
    FXImage *FXImage3 = nullptr;
};

} // namespace nivra
