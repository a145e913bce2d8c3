#pragma once

#include <QWidget>

class QPushButton;
class QTextBrowser;

namespace nivra {

// The help window: shows the help file's pages with Contents, Back and Forward, in type at
// least as large as the main window's buttons.
class HelpViewer : public QWidget
{
    Q_OBJECT

public:
    explicit HelpViewer(QWidget *owner);

    // Shows the contents page of the file; a missing file shows why instead.
    void showContents(const QString &helpFile);
    // The size of the help's running text; headings and buttons grow with it.
    void setTextPixelSize(int px);
    int textPixelSize() const { return m_textPx; }

    static constexpr int kSmallestTextPx = 20;

private:
    void applyTextSize();

    QTextBrowser *m_browser;
    QPushButton *m_contents, *m_back, *m_forward, *m_close;
    int m_textPx = kSmallestTextPx;
};

} // namespace nivra
