// charpreview CHARACTER ANIMATION|all|rest OUT.png [--frames N] [--size PX]
// Renders frames spread evenly over an animation (or every animation, one row each) as a
// contact sheet, from a packed .nvc or a source folder, so the artists can check their work.
#include "figurerenderer.h"

#include <QGuiApplication>
#include <QPainter>

#include <cstdio>

namespace {

// Draws one row: a label, then the tiles. A null anim means the rest pose, which gets one tile at
// 0 ms whatever the frame count.
void drawRow(QPainter &p, nivra::FigureRenderer &renderer, const nivra::PosePlayer &player,
             const nivra::Animation *anim, int frames, int size, int y, int labelWidth)
{
    p.setPen(QColor(0xFF, 0xF8, 0xE7));
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 11, QFont::Bold));
    const QString title = anim ? QStringLiteral("%1\n%2 ms").arg(anim->name).arg(anim->duration) : QStringLiteral("rest");
    p.drawText(QRect(6, y, labelWidth - 12, size), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, title);
    const int count = anim ? frames : 1;
    for (int i = 0; i < count; ++i) {
        // Spaces the times so that the first tile shows 0 and the last the full duration: 8 frames
        // of 700 ms lie 100 ms apart. A single tile takes the other branch, which avoids a
        // division by zero and, for the rest pose, the null anim. The product is formed in 64
        // bits.
        const qint64 t = count > 1 ? qint64(anim->duration) * i / (count - 1) : 0;
        const QRect tile(labelWidth + i * size, y, size, size);
        p.fillRect(tile.adjusted(1, 1, -1, -1), QColor(0x44, 0x44, 0x55));
        const nivra::Pose pose = anim ? player.poseAt(*anim, t) : player.rest();
        renderer.paint(p, pose, tile);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
        p.setPen(QColor(0xD6, 0xE9, 0xF8));
        p.drawText(tile.adjusted(4, 2, -4, -2), Qt::AlignTop | Qt::AlignLeft, QStringLiteral("%1 ms").arg(t));
    }
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before QGuiApplication is constructed, as that is when the platform plugin is
    // chosen. Offscreen needs no display; a value the user has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    int frames = 8, size = 160;
    // The loop header has no step: after a pair is removed, the next argument has already moved to
    // index i.
    for (qsizetype i = 1; i + 1 < args.size();) {
        if (args[i] == u"--frames" || args[i] == u"--size") {
            (args[i] == u"--frames" ? frames : size) = args[i + 1].toInt();
            args.remove(i, 2);
        } else {
            ++i;
        }
    }
    // The four include the program name. Text that is no number was read as 0 by toInt() and so
    // fails these ranges.
    if (args.size() != 4 || frames < 1 || frames > 64 || size < 32 || size > 1024) {
        std::fprintf(stderr, "usage: charpreview CHARACTER(.nvc or folder) ANIMATION|all|rest OUT.png"
                             " [--frames 1..64] [--size 32..1024]\n");
        return 2;
    }
    QString error;
    const auto figure = nivra::Figure::load(args[1], &error);
    if (!figure) {
        std::fprintf(stderr, "charpreview: %s: %s\n", qPrintable(args[1]), qPrintable(error));
        return 1;
    }
    if (const QStringList gaps = figure->missing(); !gaps.isEmpty())
        std::fprintf(stderr, "charpreview: %s: missing %s\n", qPrintable(args[1]), qPrintable(gaps.join(u", ")));

    // The pointers refer into figure->animations, so the figure must stay loaded and unchanged
    // while rows is in use; null stands for the rest pose.
    QList<const nivra::Animation *> rows;
    if (args[2].compare(u"all", Qt::CaseInsensitive) == 0) {
        for (const nivra::Animation &a : figure->animations)
            rows.append(&a);
    } else if (args[2].compare(u"rest", Qt::CaseInsensitive) == 0) {
        rows.append(nullptr);
    } else if (const nivra::Animation *a = figure->animation(args[2])) {
        rows.append(a);
    } else {
        std::fprintf(stderr, "charpreview: %s has no animation \"%s\"\n", qPrintable(args[1]), qPrintable(args[2]));
        return 1;
    }
    const int labelWidth = 130;
    // With the defaults a row is 130 + 8 * 160 = 1410 pixels wide and 160 high.
    QImage sheet(labelWidth + frames * size, int(rows.size()) * size, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0x20, 0x1A, 0x2E));
    nivra::FigureRenderer renderer(figure);
    const nivra::PosePlayer player(*figure);
    {
        // The enclosing block ends the painter before the sheet is saved.
        QPainter p(&sheet);
        p.setRenderHint(QPainter::Antialiasing);
        for (qsizetype r = 0; r < rows.size(); ++r)
            drawRow(p, renderer, player, rows[r], frames, size, int(r) * size, labelWidth);
    }
    if (!sheet.save(args[3])) {
        std::fprintf(stderr, "charpreview: cannot write %s\n", qPrintable(args[3]));
        return 1;
    }
    return 0;
}
