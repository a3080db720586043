// qorv-mci from outside: a generated image, commands from standard input or
// the arguments, one "CODE<tab>ANSWER" line each.

#include "support/DiscImage.h"
#include "support/ToolRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

using namespace qorv::test;

namespace {

// Runs qorv-mci as a process of its own and compares what it prints and how it exits. runTool()
// passes the arguments and standard input, splits the output into a ToolRun, and has
// WithSanitizerLogsIn() divert sanitizer reports so that `errors` holds just the tool's own words.
// Commands arrive on standard input or as arguments. A refused command shows in the code at the
// start of its line and leaves the exit code at 0; wrong options end with 2, and --info on an
// image that cannot be opened with 1.
struct ToolRun {
    QStringList lines;
    QString errors;
    int exitCode;
    QString sanitizerLog; // what a sanitizer build reported, if anything
};

// The tool's own standard error: in a sanitizer build, the sanitizers' words
// (a report, a warning that no symbolizer was found) go to files of `logs`
// instead, and a report still shows in the exit code.
QProcessEnvironment WithSanitizerLogsIn(const QString& logs)
{
    // Starts from the test's own environment, so the tool still finds all that is set there.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : {QStringLiteral("ASAN_OPTIONS"), QStringLiteral("LSAN_OPTIONS"), QStringLiteral("UBSAN_OPTIONS")}) {
        // Options already set are kept and the log path is joined with a colon: "halt_on_error=1"
        // becomes "halt_on_error=1:log_path=" and the path. An unset variable reads as empty and
        // gets no leading colon.
        const QString options = environment.value(name);
        const QString separator = options.isEmpty() ? QString() : QStringLiteral(":");
        environment.insert(name, options + separator + QStringLiteral("log_path=") + logs + QStringLiteral("/sanitizer"));
    }
    return environment;
}

// Blank output lines are dropped, so indexes into `lines` count printed answers. A success without
// an answer still counts, as its line holds "0" and a tab.
ToolRun runTool(const QStringList& arguments, const QByteArray& input = {})
{
    std::vector<std::string> args;
    for (const QString& argument : arguments)
        args.push_back(argument.toStdString());
    // Lives until the function returns, then deletes its files; the reports are therefore copied
    // into the result first.
    const QTemporaryDir logs;
    const ToolStreams run = RunToolStreams("qorv-mci", args, input.toStdString(), WithSanitizerLogsIn(logs.path()));
    const QString out = QString::fromStdString(run.out);
    ToolRun result{out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), QString::fromStdString(run.err), run.exitCode, {}};
    // Sanitizers add the process number to log_path, so the names are not known beforehand and
    // every file in the folder is read.
    for (const QFileInfo& log : QDir(logs.path()).entryInfoList(QDir::Files)) {
        QFile file(log.filePath());
        if (file.open(QIODevice::ReadOnly))
            result.sanitizerLog += QString::fromUtf8(file.readAll());
    }
    return result;
}

// The "\r\n" after one command checks that a carriage return at a line's end does not become part
// of the command. Output "none" keeps the test independent of the machine's sound.
TEST(MciToolTest, AnswersAGeneratedDiscFromStandardInput)
{
    QTemporaryDir dir;
    ImageLayout layout;
    layout.tracks = {{150, 0, true}, {150, 0, true}};
    const QString image = QString::fromStdString(WriteDiscImage(dir.path().toStdString(), "tool", layout));
    const ToolRun run = runTool({QStringLiteral("--image"), image, QStringLiteral("--output"), QStringLiteral("none")},
        "status cdaudio length\n"
        "status cdaudio number of tracks\n"
        "set cdaudio time format tmsf\r\n"
        "status cdaudio position\n"
        "play cdaudio from 2\n"
        "wait 300\n"
        "status cdaudio position\n"
        "status cdaudio mode\n"
        "eject cdaudio\n"
        "play cdaudio from 3\n");
    // Zero although the last two commands are refused.
    EXPECT_EQ(run.exitCode, 0) << run.sanitizerLog.toStdString();
    EXPECT_EQ(run.errors, QString());
    // Fatal, because the checks below index into the list. Ten lines go in and nine come out.
    ASSERT_EQ(run.lines.size(), 9) << run.lines.join(QLatin1Char('|')).toStdString(); // "wait" prints nothing
    // Two tracks of 150 sectors make 300; less one frame, 299 is 3 s and 74 frames.
    EXPECT_EQ(run.lines[0], QStringLiteral("0\t00:03:74"));
    EXPECT_EQ(run.lines[1], QStringLiteral("0\t2"));
    EXPECT_EQ(run.lines[2], QStringLiteral("0\t"));
    EXPECT_EQ(run.lines[3], QStringLiteral("0\t01:00:00:00"));
    EXPECT_EQ(run.lines[4], QStringLiteral("0\t"));
    // 300 ms of real time into track 2.
    EXPECT_TRUE(std::regex_match(run.lines[5].toStdString(), std::regex("0\t02:00:00:\\d\\d"))) << run.lines[5].toStdString();
    EXPECT_EQ(run.lines[6], QStringLiteral("0\tplaying"));
    EXPECT_EQ(run.lines[7], QStringLiteral("261\t"));
    // The disc has two tracks, so track 3 is out of range.
    EXPECT_EQ(run.lines[8], QStringLiteral("282\t"));
}

// Opening succeeds without a disc; the two commands that need one both fail, yet the reason naming
// the file appears a single time.
TEST(MciToolTest, WithNoDiscItSaysWhyOnceAndAnswersNotReady)
{
    QTemporaryDir dir;
    const ToolRun run = runTool({QStringLiteral("--image"), dir.path() + QStringLiteral("/gone.cue"), QStringLiteral("--output"),
        QStringLiteral("none"), QStringLiteral("open cdaudio"), QStringLiteral("status cdaudio length"),
        QStringLiteral("play cdaudio")});
    EXPECT_EQ(run.exitCode, 0) << run.sanitizerLog.toStdString();
    EXPECT_EQ(run.lines, QStringList({QStringLiteral("0\t"), QStringLiteral("276\t"), QStringLiteral("276\t")}));
    EXPECT_EQ(run.errors.count(QStringLiteral("gone.cue")), 1) << run.errors.toStdString();
}

// Whatever sound output the machine has, or none: ALSA's and JACK's probing
// chatter never reaches standard error, only the tool's own reasons.
TEST(MciToolTest, TheDefaultSoundOutputSaysNothingButItsOwnReason)
{
    QTemporaryDir dir;
    ImageLayout layout;
    layout.tracks = {{150, 0, true}};
    const QString image = QString::fromStdString(WriteDiscImage(dir.path().toStdString(), "sound", layout));
    // No --output here, so the tool picks its own default. Both commands must succeed with or
    // without a sound device.
    const ToolRun run = runTool({QStringLiteral("--image"), image, QStringLiteral("play cdaudio"), QStringLiteral("wait 200"),
        QStringLiteral("stop cdaudio")});
    EXPECT_EQ(run.exitCode, 0) << run.sanitizerLog.toStdString();
    EXPECT_EQ(run.lines, QStringList({QStringLiteral("0\t"), QStringLiteral("0\t")}));
    // Empty standard error passes too, as the loop then has nothing to check.
    for (const QString& line : run.errors.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        EXPECT_TRUE(line.startsWith(QStringLiteral("qorv: "))) << line.toStdString();
}

// Neither path has to exist: the pair of options is refused with the usage text before a disc
// matters.
TEST(MciToolTest, RejectsConflictingOptions)
{
    const ToolRun run = runTool({QStringLiteral("--image"), QStringLiteral("a.cue"), QStringLiteral("--drive"), QStringLiteral("/dev/sr0")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("usage")));
}

} // namespace

namespace {

TEST(MciToolTest, InfoPrintsTheTrackTableTheDiscKeyAndTheTitles)
{
    QTemporaryDir dir;
    ImageLayout layout;
    layout.tracks = {{150, 0, true}, {150, 0, false}, {225, 0, true}};
    const std::string cue = WriteDiscImage(dir.path().toStdString(), "info", layout);
    // The same sheet with titles: TITLE lines may stand anywhere before their track.
    std::ifstream in(cue);
    // Read in full before the same path is opened for writing below, which empties the file.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string titled = "TITLE \"夜明け\"\nPERFORMER \"Qorv\"\n" + text;
    // The first INDEX 01 at 00:00:00 belongs to track 1, so the title lands there. If the helper's
    // sheet spelled that line differently, insert() would throw.
    titled.insert(titled.find("    INDEX 01 00:00:00"), "    TITLE \"朝の光\"\n");
    // The stream is a temporary, so the sheet is flushed and closed at the end of this statement,
    // before the tool reads it.
    std::ofstream(cue) << titled;

    const ToolRun run = runTool({QStringLiteral("--info"), QStringLiteral("--image"), QString::fromStdString(cue)});
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString() << run.sanitizerLog.toStdString();
    // The tracks hold 525 sectors: the key is 524, or 6 s and 74 frames, and the lead-out is 525 +
    // 150 = 675, or 9 s. In the FreeDB ID, the starts at 2, 4 and 6 s sum to 12 (0c), 9 - 2 gives
    // 0007, and 03 is the track count.
    EXPECT_EQ(run.lines, QStringList({
        QStringLiteral("disc key 00:06:74"),
        QStringLiteral("musicbrainz id ESDR._ZPipfy_17AyxzZBEHqZvA-"),
        QStringLiteral("freedb id 0c000703"),
        QStringLiteral("disc  title \"夜明け\"  performer \"Qorv\""),
        QStringLiteral("track  kind   start     length"),
        QStringLiteral("    1  audio  00:02:00  00:02:00  title \"朝の光\""),
        QStringLiteral("    2  data   00:04:00  00:02:00"),
        QStringLiteral("    3  audio  00:06:00  00:03:00"),
        QStringLiteral("lead-out      00:09:00"),
    }));

    const ToolRun missing = runTool({QStringLiteral("--info"), QStringLiteral("--image"), dir.path() + QStringLiteral("/gone.cue")});
    EXPECT_EQ(missing.exitCode, 1);
    // A failure leaves standard output empty, so a half-printed table cannot be taken for a
    // result.
    EXPECT_TRUE(missing.lines.isEmpty());
    EXPECT_TRUE(missing.errors.contains(QStringLiteral("gone.cue"))) << missing.errors.toStdString();
}

} // namespace
