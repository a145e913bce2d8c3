#pragma once

#include "exitstatus.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace nivra {

// What the command line asks for. It is read whole before anything else is set up, so a line
// that cannot be understood is answered without a display and before any file is touched.
struct CommandLine
{
    enum class Command
    {
        Tutor,
        CharacterDemo,
        Print,
        ProgressCsv,
        ListLearners,
        ClassReport,
        Help,
        Version
    };

    Command command = Command::Tutor;
    QString appDirOption;  // --app-dir DIR ("" when not given)
    QString traceFile;     // --trace FILE, else $NIVRA_TRACE
    QString characterDemo; // --character-demo NAME
    // --print DOCUMENT [--library NAME] [--count N] [--seed N] --pdf OUT.pdf
    QString document;
    QString library; // "" for every library
    int count = 0;   // 0 for every problem
    std::optional<std::uint32_t> seed;
    QString pdf;
    QString progressCsv;       // --progress-csv OUT.csv
    bool progressDays = false; // --days: one row per day in place of one per fact
    QString learner;           // --learner NAME ("" for the data folder's own learner)
    QString classReport;       // --class-report OUT.csv|OUT.pdf
    QStringList fromDirs;      // --from DIR, as often as given
    QString error;             // one line saying what could not be understood
};

CommandLine parseCommandLine(const QStringList &arguments, const QString &traceFromEnvironment);

// The documents --print writes.
const QStringList &printDocumentNames();

// --help and --version, answered before anything else is set up (no display needed). The
// first of them counts; the value of an option is never one of them.
enum class InfoRequest
{
    None,
    Help,
    Version
};
InfoRequest infoRequest(const QStringList &arguments);

// Every form of the command line, as --help begins and a command-line error ends.
inline constexpr char CommandLineUsage[] =
    "usage: nivra-math [--app-dir DIR] [--learner NAME] [--trace FILE] [--character-demo NAME]\n"
    "       nivra-math --print DOCUMENT [--library NAME] [--count N] [--seed N]\n"
    "                  --pdf OUT.pdf [--app-dir DIR] [--learner NAME]\n"
    "       nivra-math --progress-csv OUT.csv [--days] [--app-dir DIR] [--learner NAME]\n"
    "       nivra-math --list-learners [--app-dir DIR]\n"
    "       nivra-math --class-report OUT.csv|OUT.pdf [--from DIR]... [--app-dir DIR]\n"
    "       nivra-math --help | --version\n";

} // namespace nivra
