// packchar SOURCE_DIR OUT.nvc: joins a character's character.json and its SVG parts into the
// one file the character service loads. Checks everything first; never leaves a partial file.
#include "figure.h"

#include <QCoreApplication>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: packchar SOURCE_DIR OUT.nvc\n");
        return 2;
    }
    QString error;
    const QByteArray packed = nivra::Figure::packFolder(args[1], &error);
    if (packed.isEmpty()) {
        std::fprintf(stderr, "packchar: %s: %s\n", qPrintable(args[1]), qPrintable(error));
        return 1;
    }
    QSaveFile out(args[2]);
    if (!out.open(QIODevice::WriteOnly) || out.write(packed) != packed.size() || !out.commit()) {
        std::fprintf(stderr, "packchar: %s: %s\n", qPrintable(args[2]), qPrintable(out.errorString()));
        return 1;
    }
    return 0;
}
