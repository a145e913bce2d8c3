#pragma once

#include "dialogs.h"

#include <QStringList>

namespace nivra {

// The dialogs a person answers: Qt's message, input, file and printer dialogs, the input and
// message boxes in the program's own look, all kept above the character windows.
class QtDialogs final : public Dialogs
{
public:
    QString inputBox(QWidget *parent, const QString &prompt, const QString &title,
                     const QString &initial = {}, int maxLength = 0) override;
    Answer messageBox(QWidget *parent, const QString &text, const QString &title, Buttons buttons,
                      Icon icon) override;
    QString openFileName(QWidget *parent, const QString &filter) override;
    QString saveFileName(QWidget *parent, const QString &filter, bool confirmOverwrite) override;
    bool choosePrinter(QWidget *parent, QPrinter &printer) override;

    // "Label (*.a)|*.a|Other (*.*)|*.*" to Qt's "Label (*.a);;Other (*.*)".
    static QString toQtFilter(const QString &filter);
    // The kind of a message box as a screen reader says it ("Warning"); "" for Icon::None.
    static QString kindName(Icon icon);

    // The boxes' prompt and the text typed into them, in pixels.
    static constexpr int kBoxTextPx = 24;
    static constexpr int kBoxEntryPx = 28;
    // The side of a message box's picture. All three on a 1024×600 screen, larger on a larger
    // one.
    static constexpr int kBoxIconPx = 72;
};

} // namespace nivra
