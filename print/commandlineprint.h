#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

namespace nivra {

class Clock;
class Random;

// nivra-math --print sheet|answers|list|results|flash1|flash2 [--library NAME] [--count N]
//            --pdf OUT.pdf [--app-dir DIR]
// The documents of the File menu without a window, composed by the same code.
struct PrintCommand
{
    QString document;
    QString library; // "" for every library
    int count = 0;   // 0 for every problem
    QString pdf;
    QString appDir; // the folder of math.mdb: --app-dir DIR, else the learner's data folder
    QString error;  // a command line that could not be understood
};

// True when the command line asks for a document rather than the tutor.
bool isPrintCommand(const QStringList &arguments);
// dataDir is where math.mdb is when no --app-dir is given.
PrintCommand parsePrintCommand(const QStringList &arguments, const QString &dataDir);

// Writes the document as a PDF file. Returns the exit status: 0 when the file was written,
// 2 with one line on stderr (and no file) when it could not be.
int runPrintCommand(const PrintCommand &command, QSize page, Random &random, Clock &clock);

inline constexpr char PrintUsage[] =
    "usage: nivra-math --print sheet|answers|list|results|flash1|flash2 [--library NAME] "
    "[--count N] --pdf OUT.pdf [--app-dir DIR]";

} // namespace nivra
