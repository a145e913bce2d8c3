#include "qtdialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace nivra {

QString QtDialogs::inputBox(QWidget *parent, const QString &prompt, const QString &title,
                            const QString &initial)
{
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextValue(initial);
    // Large enough for a child to read and type in.
    QFont font = dialog.font();
    font.setPixelSize(18);
    dialog.setFont(font);
    if (auto *edit = dialog.findChild<QLineEdit *>())
        edit->setMinimumWidth(360);
    return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
}

Dialogs::Answer QtDialogs::messageBox(QWidget *parent, const QString &text, const QString &title,
                                      Buttons buttons, Icon icon)
{
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
    case Icon::None:
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    if (buttons == Buttons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return Answer::Ok;
}

QString QtDialogs::toQtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList labels;
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        const QString label = parts.at(i).trimmed();
        if (!label.isEmpty())
            labels << label;
    }
    return labels.join(QStringLiteral(";;"));
}

QString QtDialogs::openFileName(QWidget *parent, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, {}, {}, toQtFilter(filter));
}

QString QtDialogs::saveFileName(QWidget *parent, const QString &filter, bool confirmOverwrite)
{
    QFileDialog::Options options;
    if (!confirmOverwrite)
        options |= QFileDialog::DontConfirmOverwrite;
    return QFileDialog::getSaveFileName(parent, {}, {}, toQtFilter(filter), nullptr, options);
}

bool QtDialogs::choosePrinter(QWidget *parent, QPrinter &printer)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace nivra
