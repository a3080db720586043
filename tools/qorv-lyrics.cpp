// qorv-lyrics: takes a track's lyrics and times out of the lyrics data file
// as LRC, Enhanced LRC, ASS karaoke or plain text, and brings such files in.

#include "disc/Disc.h"
#include "disc/DiscIds.h"
#include "disc/OpenImage.h"
#include "identity/DiscSections.h"
#include "lyrics/LyricsExport.h"
#include "lyrics/LyricsFile.h"
#include "lyrics/LyricsImport.h"
#include "lyrics/TrackLyrics.h"
#include "profile/Profile.h"
#include "profile/Utf8.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace lyrics = qorv::lyrics;

// Carries out one export or import run. The arguments are split into options and positional words,
// then NameDisc settles which disc sections of the data file are meant and removes the DISCKEY, so
// both commands find DATAFILE at position 0 and their own arguments after it. Failures travel back
// as exit codes with the message already on standard error, which leaves standard output to the
// lyrics or the paths written. An import touches the data file only as its last step, once
// reading, parsing, planning and the check for existing times have passed.
constexpr int kExitSaveFailed = 1;
// Covers wrong usage, unreadable or unparsable input and lyrics that are not there;
// kExitSaveFailed is for results that could not be written.
constexpr int kExitBadInput = 2;

int Usage()
{
    std::cerr << "usage: qorv-lyrics export [--image FILE] [--format lrc|elrc|ass|txt] DATAFILE DISCKEY TRACK [OUTFILE]\n"
                 "       qorv-lyrics export --all [--image FILE] [--format lrc|elrc|ass|txt] DATAFILE DISCKEY DIR\n"
                 "       qorv-lyrics import [--image FILE] [--replace] DATAFILE DISCKEY TRACK INFILE\n"
                 "Without OUTFILE (or with -) the lyrics go to standard output. The import's format\n"
                 "is found from the file's content. DISCKEY is the disc's length key MM:SS:FF; with\n"
                 "--image the disc image (or rip) names the disc, its sections chosen by its ID as the\n"
                 "program chooses them, and DISCKEY may be left out.\n";
    return kExitBadInput;
}

int Fail(const std::string& message, int code = kExitBadInput)
{
    std::cerr << "qorv-lyrics: " << message << "\n";
    return code;
}

// The unit decides how note.line reads: "line" gives "FILE:12: reason", and the "track" that
// ExportAll passes gives "FILE: track 12: reason".
void PrintNotes(const std::string& file, const std::vector<lyrics::Note>& notes, const char* unit = "line")
{
    for (const lyrics::Note& note : notes) {
        std::cerr << "qorv-lyrics: warning: " << file;
        // A line of 0 marks a note without a position, so only the file is named.
        if (note.line > 0)
            std::cerr << (std::string_view(unit) == "line" ? ":" : ": track ") << note.line;
        std::cerr << ": " << note.reason << "\n";
    }
}

// Takes 1 to 99 in plain digits: a sign, a blank or a leading zero is refused, so "7" passes and
// "07" does not.
std::optional<int> TrackNumber(const std::string& text)
{
    // The two-character limit also keeps the sum below from overflowing.
    if (text.empty() || text.size() > 2 || text[0] == '0')
        return std::nullopt;
    int track = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        // "42" gives 4, then 4 * 10 + 2 = 42.
        track = track * 10 + (c - '0');
    }
    return track;
}

// The options of a command, and its other arguments in order.
struct Arguments {
    // Kept as typed; Export checks the name.
    std::optional<std::string> format;
    std::optional<std::string> image;
    bool all = false;
    bool replace = false;
    std::vector<std::string> rest;
    // Set by an unknown option, or by --format or --image standing last without a value; main then
    // prints the usage.
    bool bad = false;
};

// Options may stand anywhere after the command, and a repeated one overrides the earlier. A lone
// "-" does not start with "--", so it lands in rest and can serve as OUTFILE.
Arguments Parse(const std::vector<std::string>& args)
{
    Arguments parsed;
    // Starts at 1 because args[0] is the command itself.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The bounds test lets a final --format fall through to the "--" branch, which marks it
        // bad. Otherwise the next word is taken as the value, whatever it looks like.
        if (arg == "--format" && i + 1 < args.size())
            parsed.format = args[++i];
        else if (arg.starts_with("--format="))
            parsed.format = arg.substr(9);
        else if (arg == "--image" && i + 1 < args.size())
            parsed.image = args[++i];
        else if (arg.starts_with("--image="))
            parsed.image = arg.substr(8);
        else if (arg == "--all")
            parsed.all = true;
        else if (arg == "--replace")
            parsed.replace = true;
        else if (arg.starts_with("--"))
            parsed.bad = true;
        else
            parsed.rest.push_back(arg);
    }
    return parsed;
}

// The disc a command names: its sections, and the command's other arguments
// (DATAFILE first) without the DISCKEY. With --image the image decides and
// the DISCKEY, told from what follows by its form, may be missing; the tool
// says when the key alone would have named another disc's sections.
struct NamedDisc {
    qorv::DiscSections sections;
    std::vector<std::string> rest;
};

// On nullopt the message is already printed and exitCode is set, so callers just return it. Notes
// about a doubtful key go to standard error and do not stop the command.
std::optional<NamedDisc> NameDisc(const Arguments& args, int& exitCode)
{
    NamedDisc named;
    named.rest = args.rest;
    std::optional<std::string> key;
    // Without an image the second word must be the key. With one it may already be the TRACK or
    // DIR, so it is removed only if it has a key's form: DATAFILE KEY 3 becomes DATAFILE 3.
    if (named.rest.size() >= 2 && (!args.image || qorv::IsDiscKeyForm(named.rest[1]))) {
        key = named.rest[1];
        named.rest.erase(named.rest.begin() + 1);
    }
    if (named.rest.empty()) {
        exitCode = Usage();
        return std::nullopt;
    }
    const std::string& dataFile = named.rest[0];
    if (!args.image) {
        // A missing key is a usage error, while an empty one gets its own message.
        if (!key || key->empty()) {
            exitCode = key ? Fail("the disc key is empty") : Usage();
            return std::nullopt;
        }
        // A disc ID must already be recorded in the data file; an import cannot start a new disc
        // from the ID alone.
        if (qorv::IsMusicBrainzDiscId(*key)) {
            const std::optional<qorv::DiscSections> found = qorv::FindDiscSectionsById(dataFile, *key);
            if (!found) {
                exitCode = Fail(dataFile + ": no disc section records DiscId=" + *key);
                return std::nullopt;
            }
            named.sections = *found;
            return named;
        }
        named.sections = qorv::ChooseDiscSections(dataFile, {*key, "", 0});
        return named;
    }
    std::string reason;
    const std::shared_ptr<qorv::Disc> disc = qorv::OpenImageDisc(*args.image, reason);
    if (!disc) {
        exitCode = Fail("cannot open the disc image " + *args.image + ": " + reason);
        return std::nullopt;
    }
    std::string problem;
    const qorv::DiscIdentity identity = qorv::IdentityOf(disc->toc(), &problem);
    // Having no ID is not fatal, since the length key can still choose the sections.
    if (identity.musicBrainz.empty())
        std::cerr << "qorv-lyrics: note: " << *args.image << ": no disc ID (" << problem
                  << "); the disc is named by its length " << identity.lengthKey << " alone\n";
    named.sections = qorv::ChooseDiscSections(dataFile, identity);
    if (key && *key != identity.lengthKey && *key != identity.musicBrainz)
        std::cerr << "qorv-lyrics: note: " << *key << " is not the disc of " << *args.image << " (" << identity.lengthKey
                  << (identity.musicBrainz.empty() ? "" : " " + identity.musicBrainz) << "); the image decides\n";
    // The typed key fits the image's length, yet the choice fell on other sections than the plain
    // ones, so the user is told which are used.
    if (key && !named.sections.plain() && *key == identity.lengthKey)
        std::cerr << "qorv-lyrics: note: [" << *key << "] is another disc's of the same length; using [" << named.sections.disc
                  << "] of " << *args.image << "\n";
    return named;
}

// An explicit --format wins over the extension. Only all-lower or all-upper extensions count, so
// "song.Ass" gives LRC, as does any other extension or none; Enhanced LRC needs --format.
lyrics::Format FormatFor(const std::optional<lyrics::Format>& chosen, const std::string& outFile)
{
    if (chosen)
        return *chosen;
    const std::string extension = std::filesystem::path(outFile).extension().string();
    if (extension == ".ass" || extension == ".ASS")
        return lyrics::Format::Ass;
    if (extension == ".txt" || extension == ".TXT")
        return lyrics::Format::Text;
    return lyrics::Format::Lrc;
}

int ExportAll(const std::string& dataFile, const std::string& discKey, const std::string& dir, lyrics::Format format)
{
    std::vector<lyrics::Note> notes;
    const std::vector<lyrics::ExportedFile> files = lyrics::ExportDisc(dataFile, discKey, format, notes);
    // Printed before the empty check, so the warnings appear even when nothing can be exported.
    PrintNotes(dataFile, notes, "track");
    // Tested before the folder is made, so an export without lyrics leaves no new folder behind.
    if (files.empty())
        return Fail(dataFile + ": no lyrics of disc " + discKey + " to export");
    std::error_code code;
    std::filesystem::create_directories(dir, code);
    // Only the error code is tested, because create_directories also returns false for a folder
    // that already exists.
    if (code)
        return Fail("cannot make the folder " + dir + ": " + code.message(), kExitSaveFailed);
    // Every file written on standard output, every failure on standard
    // error: a partial export says what it did.
    bool failed = false;
    // One failed file does not stop the rest, but it turns the exit code into kExitSaveFailed.
    for (const lyrics::ExportWrite& write : lyrics::WriteExportFiles(dir, files)) {
        if (write.error.empty()) {
            std::cout << write.path << "\n";
        } else {
            std::cerr << "qorv-lyrics: cannot save " << write.path << ": " << write.error << "\n";
            failed = true;
        }
    }
    std::cout.flush();
    return failed ? kExitSaveFailed : 0;
}

int Export(const Arguments& args)
{
    std::optional<lyrics::Format> chosen;
    if (args.format) {
        // Checked before NameDisc, so a wrong format name fails without opening an image.
        chosen = lyrics::FormatFromName(*args.format);
        if (!chosen)
            return Fail("unknown format " + *args.format + " (lrc, elrc, ass or txt)");
    }
    int exitCode = 0;
    const std::optional<NamedDisc> named = NameDisc(args, exitCode);
    if (!named)
        return exitCode;
    const std::vector<std::string>& rest = named->rest;
    // This is the chosen section's name, which can differ from the DISCKEY typed.
    const std::string& discKey = named->sections.disc;
    if (args.all) {
        if (rest.size() != 2)
            return Usage();
        // There is no output file name to judge by here, so the format falls back to LRC.
        return ExportAll(rest[0], discKey, rest[1], chosen.value_or(lyrics::Format::Lrc));
    }
    if (rest.size() != 2 && rest.size() != 3)
        return Usage();
    const std::string& dataFile = rest[0];
    const auto track = TrackNumber(rest[1]);
    if (!track)
        return Fail("track " + rest[1] + " is no track number (1 to 99)");
    const std::string outFile = rest.size() == 3 ? rest[2] : "-";
    const lyrics::Format format = FormatFor(chosen, outFile == "-" ? std::string() : outFile);

    const lyrics::TrackLyrics lyrics = lyrics::ReadTrackLyrics(dataFile, discKey, *track);
    const std::string section = lyrics::TrackSection(discKey, *track);
    if (lyrics.lines.empty())
        return Fail(dataFile + ": [" + section + "] holds no lyric lines");
    // The other formats need at least one time; plain text does not.
    if (format != lyrics::Format::Text && lyrics.timedLineCount() == 0)
        return Fail(dataFile + ": [" + section + "] holds lines but no times (T0 is missing); --format txt exports the lines");
    const std::string content = lyrics::ExportLyrics(lyrics, format);
    if (outFile == "-") {
        std::cout << content;
        // Flushed before the stream is tested, so that a write error still held back by buffering
        // reaches the exit code.
        std::cout.flush();
        return std::cout ? 0 : Fail("cannot write to standard output", kExitSaveFailed);
    }
    std::string error;
    if (!lyrics::WriteExportFile(outFile, content, error))
        return Fail("cannot save " + outFile + ": " + error, kExitSaveFailed);
    return 0;
}

int Import(const Arguments& args)
{
    // These options belong to export and are refused before any file is opened.
    if (args.format || args.all)
        return Usage();
    int exitCode = 0;
    const std::optional<NamedDisc> named = NameDisc(args, exitCode);
    if (!named)
        return exitCode;
    if (named->rest.size() != 3)
        return Usage();
    const std::string& dataFile = named->rest[0];
    const std::string& discKey = named->sections.disc;
    const std::string& inFile = named->rest[2];
    const auto track = TrackNumber(named->rest[1]);
    if (!track)
        return Fail("track " + named->rest[1] + " is no track number (1 to 99)");

    lyrics::Note error;
    const std::optional<std::string> bytes = lyrics::ReadLyricsFileBytes(inFile, error);
    if (!bytes)
        return Fail("cannot read " + inFile + ": " + error.reason);
    const lyrics::ParsedLyrics parsed = lyrics::ParseLyricsFile(*bytes);
    if (parsed.error) {
        const std::string where = parsed.error->line > 0 ? ":" + std::to_string(parsed.error->line) : std::string();
        return Fail(inFile + where + ": " + parsed.error->reason + "; " + dataFile + " is unchanged");
    }
    // The plan needs the track's present lyrics to tell whether the import would replace times.
    const lyrics::TrackLyrics current = lyrics::ReadTrackLyrics(dataFile, discKey, *track);
    const lyrics::ImportPlan plan =
        lyrics::PlanImport(parsed, current, discKey, *track, lyrics::IsShiftJisDataFile(dataFile));
    PrintNotes(inFile, plan.notes);
    // Nothing has been written up to here, which the message's "is unchanged" relies on.
    if (plan.replacesTimes && !args.replace)
        return Fail(dataFile + ": [" + plan.section + "] has times already; --replace replaces them (" + dataFile +
                    " is unchanged)");
    // The sections are claimed first, and if that fails the lyrics are not saved at all.
    if (!qorv::ClaimDiscSections(named->sections, dataFile) || !lyrics::SaveImport(plan, dataFile))
        return Fail("cannot save " + dataFile + ": " + qorv::LastWriteIniError(), kExitSaveFailed);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Parse and the command tests below rely on args[0] being there.
    if (args.empty())
        return Usage();
    // Checked before parsing, as the arguments go on into section names, paths and messages.
    for (const std::string& arg : args)
        if (!qorv::utf8::IsValid(arg))
            return Fail("arguments must be UTF-8 text");
    const Arguments parsed = Parse(args);
    if (parsed.bad)
        return Usage();
    if (args[0] == "export")
        return Export(parsed);
    if (args[0] == "import" && !parsed.all)
        return Import(parsed);
    return Usage();
}
