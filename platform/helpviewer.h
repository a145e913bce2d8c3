#pragma once

#include <QWidget>

class QTextBrowser;

namespace nivra {

// The help window: shows the help file's pages with Contents, Back and Forward.
class HelpViewer : public QWidget
{
    Q_OBJECT

public:
    explicit HelpViewer(QWidget *owner);

    // Shows the contents page of the file; a missing file shows why instead.
    void showContents(const QString &helpFile);

private:
    QTextBrowser *m_browser;
};

} // namespace nivra
