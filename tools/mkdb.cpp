// Builds the shipped problem database from its readable source.
#include "seed.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

static QString readText(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "mkdb: cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    return QString::fromUtf8(f.readAll());
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: mkdb SCHEMA.sql CONTENT.txt OUT.mdb\n");
        return 2;
    }
    QString error;
    if (!nivra::writeFreshDatabase(args.at(3), readText(args.at(1)), readText(args.at(2)), &error)) {
        std::fprintf(stderr, "mkdb: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
