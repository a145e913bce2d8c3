#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace nivra {

// The about box: the product's name, its version and the rights notice.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    frmAbout(const QString &appDir, QWidget *parent);

    static QString rightsNotice();
    // The box's layout at scale 1, and the scale it is shown at on a screen with this room:
    // it grows with the screen as the main window does.
    static QSize designSize();
    static qreal scaleFor(const QSize &room);

    QLabel *lblTitle;
    QLabel *FXLabel1;
    QLabel *FXLabel2;
    QLabel *FXImage1;
    QLabel *FXImage2;
    QLabel *FXImage3;
    QWidget *Line1;
    QPushButton *cmdOK;
};

} // namespace nivra
