#pragma once

// What a person reads in a window: every label and button of it shown in a font at least so
// many pixels tall, its words inside its own rectangle, and every button big enough to hit.
#include <QAbstractButton>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QStringList>
#include <QWidget>

namespace nivra::test {

// One line per fault found ("" for none): the widget's name and what is wrong.
inline QStringList unreadableText(QWidget *window, int minFontPx, int minButtonPx = 40)
{
    QStringList faults;
    const auto name = [](const QWidget *w) {
        return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                         : w->objectName();
    };
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window))
            continue;
        auto *label = qobject_cast<QLabel *>(w);
        auto *button = qobject_cast<QAbstractButton *>(w);
        const QString text = label ? label->text() : button ? button->text() : QString();
        if (text.isEmpty())
            continue;
        w->ensurePolished();
        const int px = QFontInfo(w->font()).pixelSize();
        if (px < minFontPx)
            faults << QStringLiteral("%1: %2 px text").arg(name(w)).arg(px);
        const QRect room = w->contentsRect();
        if (label && label->wordWrap()) {
            if (label->heightForWidth(w->width()) > w->height())
                faults << QStringLiteral("%1: wrapped text clipped").arg(name(w));
        } else if (label) {
            const QSize need = w->fontMetrics().size(0, text);
            if (need.width() > room.width() || need.height() > room.height())
                faults << QStringLiteral("%1: text %2x%3 in %4x%5")
                              .arg(name(w))
                              .arg(need.width())
                              .arg(need.height())
                              .arg(room.width())
                              .arg(room.height());
        } else {
            const QSize need = w->fontMetrics().size(Qt::TextShowMnemonic, text);
            if (need.width() > w->width() - 8 || need.height() > w->height())
                faults << QStringLiteral("%1: caption %2 px in %3 px")
                              .arg(name(w))
                              .arg(need.width())
                              .arg(w->width());
            if (w->height() < minButtonPx)
                faults << QStringLiteral("%1: %2 px tall").arg(name(w)).arg(w->height());
        }
    }
    return faults;
}

} // namespace nivra::test
