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

    QLabel *FXLabel1;
    QLabel *FXLabel2;
    QLabel *FXImage1;
    QLabel *FXImage2;
    QLabel *FXImage3;
    QWidget *Line1;
    QPushButton *cmdOK;
};

} // namespace nivra
