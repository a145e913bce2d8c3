/*
 * Turns the program's arguments into a CommandLine holding a command and its option values, or an
 * error text. A request for help or the version is looked for first and ends parsing before
 * anything else is checked. Otherwise the arguments are walked once: each is looked up in one
 * option table, its value is checked and stored, and an option that names a command is remembered.
 * Whether the options suit the command is judged only after the walk, so they may come in any
 * order.
 */
#include "commandline.h"

#include "typedcount.h"

#include <algorithm>
#include <limits>

namespace nivra {

namespace {

using Command = CommandLine::Command;

// Gives each command its own bit, so that a set of commands fits in one unsigned. The enumerator
// values must stay below its width.
constexpr unsigned bit(Command command)
{
    return 1u << unsigned(command);
}

// Every option, the command it names (if it names one) and the commands it goes with.
struct Option
{
    const char16_t *name;
    // Empty for an option that only adjusts a command. No row names Tutor, which is what runs when
    // no option starts a command.
    std::optional<Command> starts;
    // An option that starts a command must list that command here as well, or parseCommandLine
    // would refuse it as misplaced.
    unsigned with;     // bits of the commands
    bool flag = false; // takes no value
};

constexpr unsigned kPrinting = bit(Command::Print);
// A new option needs a row here and, if it stores anything, a branch in readOption.
// --list-learners has no branch because its row alone selects the command.
const Option kOptions[] = {
    {u"--app-dir", std::nullopt,
     bit(Command::Tutor) | bit(Command::CharacterDemo) | kPrinting | bit(Command::ProgressCsv) |
         bit(Command::ListLearners) | bit(Command::ClassReport)},
    {u"--trace", std::nullopt, bit(Command::Tutor) | bit(Command::CharacterDemo)},
    {u"--character-demo", Command::CharacterDemo, bit(Command::CharacterDemo)},
    {u"--print", Command::Print, kPrinting},
    {u"--library", std::nullopt, kPrinting},
    {u"--count", std::nullopt, kPrinting},
    {u"--seed", std::nullopt, kPrinting},
    {u"--pdf", std::nullopt, kPrinting},
    {u"--progress-csv", Command::ProgressCsv, bit(Command::ProgressCsv)},
    {u"--days", std::nullopt, bit(Command::ProgressCsv), true},
    {u"--learner", std::nullopt, bit(Command::Tutor) | kPrinting | bit(Command::ProgressCsv)},
    {u"--list-learners", Command::ListLearners, bit(Command::ListLearners), true},
    {u"--class-report", Command::ClassReport, bit(Command::ClassReport)},
    {u"--from", std::nullopt, bit(Command::ClassReport)},
};

// Matches the whole name exactly, case included, and gives null for an unknown one. The pointer
// leads into the static table, so callers may keep it.
const Option *findOption(const QString &name)
{
    for (const Option &option : kOptions) {
        if (name == QStringView(option.name))
            return &option;
    }
    return nullptr;
}

// A seed is any unsigned 32-bit number, written in plain digits.
std::optional<std::uint32_t> readSeed(const QString &text)
{
    // The largest seed, 4294967295, has ten digits. Stopping at ten keeps the sum below far inside
    // 64 bits, so 4294967296 is caught by the range check instead of wrapping round to 0.
    if (text.isEmpty() || text.size() > 10)
        return std::nullopt;
    quint64 value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return std::uint32_t(value);
}

// Reads one option and its value into the line; false with line.error when it cannot.
bool readOption(CommandLine &line, const QString &name, const QString &value)
{
    // Returns false so that a branch can set the error and leave in one statement.
    auto refuse = [&](const QString &why) {
        line.error = why;
        return false;
    };
    if (name == u"--app-dir") {
        if (value.isEmpty())
            return refuse(QStringLiteral("--app-dir needs a folder."));
        line.appDirOption = value;
    } else if (name == u"--trace") {
        line.traceFile = value;
    } else if (name == u"--character-demo") {
        line.characterDemo = value;
    } else if (name == u"--print") {
        if (!printDocumentNames().contains(value))
            return refuse(QStringLiteral("there is no document called \"%1\"; choose one of %2.")
                              .arg(value, printDocumentNames().join(u", ")));
        line.document = value;
    } else if (name == u"--library") {
        if (value.isEmpty())
            return refuse(QStringLiteral("--library needs a library name."));
        line.library = value;
    } else if (name == u"--count") {
        // The rule of the size boxes: a count above the largest is the whole library.
        const TypedCount count = TypedCount::read(value);
        if (count.kind != TypedCount::Kind::Count)
            return refuse(
                QStringLiteral("--count must be a whole number of at least 1, not \"%1\".")
                    .arg(value));
        line.count = count.count;
    } else if (name == u"--seed") {
        // 0 is a valid seed, so the test below asks whether there is a value, not what it is.
        line.seed = readSeed(value);
        if (!line.seed)
            return refuse(QStringLiteral("--seed must be a whole number from 0 to %1, not \"%2\".")
                              .arg(std::numeric_limits<std::uint32_t>::max())
                              .arg(value));
    } else if (name == u"--pdf") {
        line.pdf = value;
    } else if (name == u"--progress-csv") {
        line.progressCsv = value;
    } else if (name == u"--days") {
        line.progressDays = true;
    } else if (name == u"--learner") {
        // Trimming serves only this test; the name is stored with its blanks as typed.
        if (value.trimmed().isEmpty())
            return refuse(QStringLiteral("--learner needs a name."));
        line.learner = value;
    } else if (name == u"--class-report") {
        line.classReport = value;
    } else if (name == u"--from") {
        if (value.isEmpty())
            return refuse(QStringLiteral("--from needs a folder."));
        // Repeated --from options add up, whereas repeating another option that takes a value
        // replaces the earlier one.
        line.fromDirs << value;
    }
    return true;
}

} // namespace

const QStringList &printDocumentNames()
{
    static const QStringList names = {QStringLiteral("sheet"),  QStringLiteral("answers"),
                                      QStringLiteral("list"),   QStringLiteral("results"),
                                      QStringLiteral("flash1"), QStringLiteral("flash2")};
    return names;
}

// The first of --help and --version wins. Unknown arguments are stepped over, so "--bogus --help"
// still asks for help, but in "--pdf --help" the second word is skipped as a value and
// parseCommandLine then reports the missing one.
InfoRequest infoRequest(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg == QLatin1String("--help"))
            return InfoRequest::Help;
        if (arg == QLatin1String("--version"))
            return InfoRequest::Version;
        // Every option but a flag takes a value, and its value is not an option.
        if (const Option *option = findOption(arg); option && !option->flag)
            ++i;
    }
    return InfoRequest::None;
}

// Errors met during the walk return before the command is set, so a caller must look at error
// before command.
CommandLine parseCommandLine(const QStringList &arguments, const QString &traceFromEnvironment)
{
    CommandLine line;
    // Only a default: a --trace option overwrites it. As it is not a given option, it is never
    // refused as misplaced.
    line.traceFile = traceFromEnvironment;
    switch (infoRequest(arguments)) {
    case InfoRequest::Help:
        line.command = Command::Help;
        return line;
    case InfoRequest::Version:
        line.command = Command::Version;
        return line;
    case InfoRequest::None:
        break;
    }
    QList<const Option *> given;
    const Option *starter = nullptr;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        const Option *option = findOption(arg);
        if (!option) {
            // --print=sheet: the value goes after a blank.
            const qsizetype equals = arg.indexOf(u'=');
            // The hint appears only when the part before the equals sign is a known option:
            // "--seed=5" is answered with "write --seed 5".
            line.error = equals > 0 && findOption(arg.left(equals))
                             ? QStringLiteral("unknown option %1; write %2 %3.")
                                   .arg(arg, arg.left(equals), arg.mid(equals + 1))
                             : QStringLiteral("unknown option %1.").arg(arg);
            return line;
        }
        // A value that looks like an option is one: "--pdf --help" names no file.
        if (!option->flag && (i + 1 >= arguments.size() || arguments.at(i + 1).startsWith(u"--"))) {
            line.error = QStringLiteral("%1 needs a value.").arg(arg);
            return line;
        }
        if (option->starts) {
            // Commands are compared, not options, so "--print sheet --print list" is accepted and
            // the later document stands, while --print with --progress-csv is refused.
            if (starter && starter->starts != option->starts) {
                line.error = QStringLiteral("%1 cannot be used with %2.")
                                 .arg(arg, QString::fromUtf16(starter->name));
                return line;
            }
            starter = option;
        }
        given << option;
        // Stepping i here consumes the value; the check above has made sure that there is one.
        if (!readOption(line, arg, option->flag ? QString() : arguments.at(++i)))
            return line;
    }
    line.command = starter ? *starter->starts : Command::Tutor;
    // Finds the first misplaced option in the order typed, so "--print sheet --days" complains
    // about --days.
    const auto misplaced = std::find_if(given.cbegin(), given.cend(), [&](const Option *option) {
        return (option->with & bit(line.command)) == 0;
    });
    if (misplaced != given.cend()) {
        const QString name = QString::fromUtf16((*misplaced)->name);
        // Without a command only the options of one are out of place: that one is named.
        QString command;
        // Takes the first table row whose command accepts the option: "--count 5" alone gives
        // "--count goes only with --print."
        for (const Option &option : kOptions) {
            if (option.starts && ((*misplaced)->with & bit(*option.starts)) != 0) {
                command = QString::fromUtf16(option.name);
                break;
            }
        }
        line.error = starter ? QStringLiteral("%1 cannot be used with %2.")
                                   .arg(name, QString::fromUtf16(starter->name))
                             : QStringLiteral("%1 goes only with %2.").arg(name, command);
        return line;
    }
    if (line.command == Command::ClassReport &&
        !line.classReport.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive) &&
        !line.classReport.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        line.error = QStringLiteral("--class-report writes a .csv or a .pdf file, not \"%1\".")
                         .arg(line.classReport);
    // Checked after the walk because --pdf may come before or after --print. An empty file name is
    // refused here too.
    if (line.command == Command::Print && line.pdf.isEmpty())
        line.error = QStringLiteral("--pdf needs the name of the file to write.");
    return line;
}

} // namespace nivra
