#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "helpviewer.h"

namespace nivra {

// The binding to the help file MATH.HLP: named once at start-up, opened from the Help menus,
// closed when the main window unloads. Every request is made for the main window.
class ContextIDs
{
public:
    explicit ContextIDs(QString appDir) : m_appDir(std::move(appDir)) {}
    ~ContextIDs();

    void SetupHelp(QWidget *owner);
    void ShowHelpContents();
    void CloseHelp();
    // The help's text is never smaller than the main window's buttons.
    void setTextPixelSize(int px);

    QString helpFile() const { return m_helpFile; }
    QWidget *owner() const { return m_owner; }
    HelpViewer *viewer() const { return m_viewer; }

    // The application folder followed by "/MATH.HLP", or "MATH.HLP" alone when the folder
    // already ends with the separator (a root folder).
    static QString helpFilePath(const QString &folder);

private:
    QString m_appDir;
    QString m_helpFile;
    QPointer<QWidget> m_owner;
    QPointer<HelpViewer> m_viewer;
    int m_textPx = HelpViewer::kSmallestTextPx;
};

} // namespace nivra
