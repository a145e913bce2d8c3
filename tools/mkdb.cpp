// Builds the shipped problem database from its readable source: the first schema and the
// content, then every later schema step, so that the program finds it current.
#include "database.h"
#include "random.h"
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
    // Made beside the target and moved into place whole.
    const QString out = args.at(3);
    const QString part = out + QStringLiteral(".part");
    QString error;
    bool ok = nivra::writeFreshDatabase(part, readText(args.at(1)), readText(args.at(2)), &error);
    if (ok) {
        // Opening brings the schema up to date, in WAL mode as the tutor writes; the file ships
        // in rollback mode, so that reading it where it is installed leaves nothing beside it.
        nivra::Random random(1);
        const auto db =
            nivra::Database::open(part, random, &error, nivra::Database::Writing::Required);
        ok = db && db->useRollbackJournal();
        if (db && !ok)
            error = db->lastError();
    }
    if (ok) {
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(out + QLatin1String(suffix));
        ok = QFile::rename(part, out);
        if (!ok)
            error = QStringLiteral("cannot rename %1 to %2").arg(part, out);
    }
    if (!ok) {
        for (const char *suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(part + QLatin1String(suffix));
        std::fprintf(stderr, "mkdb: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
