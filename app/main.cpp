#include "database.h"
#include "qtdialogs.h"
#include "random.h"

#include <QApplication>
#include <QDir>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    nivra::Random random;
    nivra::QtDialogs dialogs;
    const QString dbPath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("math.mdb"));
    QString error;
    auto db = nivra::Database::open(dbPath, random, &error);
    if (!db) {
        dialogs.messageBox(nullptr, error, QStringLiteral("Nivra Math"), nivra::Dialogs::Buttons::Ok,
                           nivra::Dialogs::Icon::Critical);
        return 1;
    }
    return 0;
}
