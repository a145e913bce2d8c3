// Feeds arbitrary text to the readers that turn what a person typed into a count: the first
// byte picks the reader, the rest is the text. Each is checked against a plain model of its
// rule, and the two ways of giving a test's size (a typed count, --count N) must agree.
//   0  a count typed into an input box (the library selection window)
//   1  --count N on the --print command line
//   2  a whole --print command line, its arguments split at NUL bytes
//   3  the test run's counters and score, and the typed answer put into proper case
#include "commandline.h"
#include "fuzzcheck.h"
#include "querycatalogue.h"
#include "testrun.h"
#include "typedcount.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

// The rule for a count: plain digits making a whole number of at least 1; any number above the
// largest a test takes is that largest, the whole library.
std::optional<int> modelCount(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
    }
    QString digits = text;
    while (digits.size() > 1 && digits.front() == u'0')
        digits.remove(0, 1);
    if (digits.size() > 10)
        return nivra::Query::LargestCount;
    const qint64 value = digits.toLongLong();
    if (value < 1)
        return std::nullopt;
    return int(std::min<qint64>(value, nivra::Query::LargestCount));
}

void typedCount(const QString &text)
{
    using nivra::TypedCount;
    const TypedCount read = TypedCount::read(text);
    const std::optional<int> model = modelCount(text);
    if (text.isEmpty() || text == u"0") {
        FUZZ_CHECK(read.kind == TypedCount::Kind::Cancelled && read.count == 0);
    } else if (model) {
        FUZZ_CHECK(read.kind == TypedCount::Kind::Count && read.count == *model);
        FUZZ_CHECK(TypedCount::read(QString::number(read.count)).count == read.count);
    } else {
        FUZZ_CHECK(read.kind == TypedCount::Kind::Refused && read.count == 0);
    }
}

nivra::CommandLine parse(const QStringList &arguments)
{
    return nivra::parseCommandLine(arguments, QString());
}

void commandCount(const QString &text)
{
    const nivra::CommandLine command =
        parse({QStringLiteral("nivra-math"), QStringLiteral("--print"), QStringLiteral("sheet"),
               QStringLiteral("--count"), text, QStringLiteral("--pdf"), QStringLiteral("x.pdf")});
    const std::optional<int> model = modelCount(text);
    FUZZ_CHECK(command.error.isEmpty() == bool(model));
    if (model)
        FUZZ_CHECK(command.count == *model);
    // A count the command line takes is one the input box takes too, and the other way round.
    const nivra::TypedCount typed = nivra::TypedCount::read(text);
    FUZZ_CHECK(bool(model) == (typed.kind == nivra::TypedCount::Kind::Count));
}

void commandLine(const QByteArray &bytes)
{
    QStringList arguments{QStringLiteral("nivra-math")};
    for (const QByteArray &a : bytes.split('\0'))
        arguments.append(QString::fromUtf8(a));
    const nivra::CommandLine command = parse(arguments);
    if (!command.error.isEmpty())
        return;
    using Command = nivra::CommandLine::Command;
    // Whatever is understood names a file that is not an option, and a count in range.
    if (command.command == Command::Print)
        FUZZ_CHECK(!command.pdf.isEmpty() && !command.pdf.startsWith(u"--") &&
                   nivra::printDocumentNames().contains(command.document));
    if (command.command == Command::ProgressCsv)
        FUZZ_CHECK(!command.progressCsv.startsWith(u"--"));
    FUZZ_CHECK(command.count >= 0 && command.count <= nivra::Query::LargestCount);
    FUZZ_CHECK(parse(arguments).document == command.document);
}

void testRun(const QString &text)
{
    using nivra::TestRun;
    const qsizetype half = text.size() / 2;
    const qint16 right = TestRun::counterValue(text.left(half));
    const qint16 wrong = TestRun::counterValue(text.mid(half));
    FUZZ_CHECK(right >= 0 && wrong >= 0);
    const qint16 value = TestRun::counterValue(text);
    FUZZ_CHECK(TestRun::incremented(text) ==
               QString::number(value == std::numeric_limits<qint16>::max() ? value : value + 1));
    bool ok = false;
    const int score = TestRun::score(right, wrong).toInt(&ok);
    FUZZ_CHECK(ok && score >= 0 && score <= 100);
    // Halves round up: 199 right to one wrong still reads 100, one right to 199 wrong reads 1.
    FUZZ_CHECK((score == 100) == (right > 0 && qint64(right) >= 199 * qint64(wrong)));
    FUZZ_CHECK((score == 0) == (right == 0 || 199 * qint64(right) < qint64(wrong)));

    const QString proper = TestRun::properCase(text);
    FUZZ_CHECK(proper.size() == text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        FUZZ_CHECK(text[i].isLetter() || proper[i] == text[i]);
    FUZZ_CHECK(TestRun::properCase(proper) == proper);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const QString text = QString::fromUtf8(bytes);
    switch (data[0] % 4) {
    case 0:
        typedCount(text);
        break;
    case 1:
        commandCount(text);
        break;
    case 2:
        commandLine(bytes);
        break;
    case 3:
        testRun(text);
        break;
    }
    return 0;
}
