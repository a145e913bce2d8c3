#pragma once

#include <QSize>
#include <QString>

namespace nivra {

class Clock;
class Random;
struct CommandLine;

// nivra-math --print sheet|answers|list|results|flash1|flash2 [--library NAME] [--count N]
//            [--seed N] --pdf OUT.pdf [--app-dir DIR]
// The documents of the File menu without a window, composed by the same code, from the
// problems of database (a math.mdb, read and never written). With a seed the problems and
// their order are the seed's, the same for every document; without, they are the clock's.
// Returns the exit status (ExitStatus): Done when the file was written; otherwise one line on
// stderr, and the file named is left as it was.
int runPrintCommand(const CommandLine &command, const QString &database, QSize page, Random &random,
                    Clock &clock);

} // namespace nivra
