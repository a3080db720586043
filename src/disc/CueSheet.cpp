/*
 * Reads cue and toc sheets line by line to learn which tracks hold big-endian samples, to make
 * file names in a toc absolute, and to find why a cue sheet's files do not fit it. Each function
 * opens the sheet anew and shares no state with the others. The scans depend on line order, since
 * a FILE or TRACK line sets what the lines after it refer to. A sheet that cannot be opened simply
 * yields an empty result.
 */
#include "disc/CueSheet.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qorv {

namespace {

std::string upper(std::string s)
{
    // The lambda takes unsigned char because std::toupper is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// The file type is the last word of a FILE line; the name before it may be
// quoted and hold blanks.
std::string fileType(const std::string& line)
{
    std::string trimmed = line;
    // Trailing white space, including the CR of a CRLF line, must go first, or the last blank
    // would not be the one before the type.
    while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back())))
        trimmed.pop_back();
    const auto blank = trimmed.find_last_of(" \t");
    return blank == std::string::npos ? std::string() : upper(trimmed.substr(blank + 1));
}

// The file name of a FILE line: quoted, or the first word after FILE.
std::string fileName(const std::string& line)
{
    const auto open = line.find('"');
    // A missing opening quote carries npos over to close, so the single test below covers both a
    // missing and an unpaired quote.
    const auto close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close != std::string::npos)
        return line.substr(open + 1, close - open - 1);
    std::istringstream words(line);
    std::string keyword;
    std::string name;
    words >> keyword >> name;
    return name;
}

// Sectors of an INDEX line's MM:SS:FF, or -1 when it is malformed.
long indexSectors(std::istringstream& words)
{
    int number = 0;
    std::string time;
    int minutes = 0, seconds = 0, frames = 0;
    char colon1 = 0, colon2 = 0;
    // The caller has already taken the keyword from the stream, so the index number comes next. It
    // must be present but does not affect the result.
    if (!(words >> number >> time))
        return -1;
    std::istringstream parts(time);
    if (!(parts >> minutes >> colon1 >> seconds >> colon2 >> frames) || colon1 != ':' || colon2 != ':')
        return -1;
    // "03:15:20" gives (3 * 60 + 15) * 75 + 20 = 14645 sectors.
    return (static_cast<long>(minutes) * 60 + seconds) * 75 + frames;
}

} // namespace

// Each file is checked once its INDEX lines have all been seen: at the next FILE line, or after
// the loop for the last one. The first problem found is returned.
DiscProblem DiagnoseCueSheet(const std::string& cuePath)
{
    constexpr long kBytesPerSector = 2352;
    const std::filesystem::path folder = std::filesystem::absolute(cuePath).parent_path();
    std::ifstream in(cuePath);
    std::string line;
    std::string current;   // the FILE being read, absolute
    bool binary = false;   // BINARY or MOTOROLA: sectors of raw audio
    long lastIndex = -1;   // the last INDEX placed in the current file, in sectors
    const auto checkFile = [&]() -> DiscProblem {
        if (current.empty() || !binary)
            return {};
        std::error_code ec;
        const auto size = std::filesystem::file_size(current, ec);
        // A size that cannot be read proves nothing about the length, so no problem is reported
        // for it.
        if (ec)
            return {};
        const auto bytes = static_cast<long long>(size);
        // An INDEX at sector N needs N + 1 whole sectors. With INDEX 01 00:02:00, which is sector
        // 150, a file of 352,800 bytes holds exactly 150 sectors and is short.
        if (bytes % kBytesPerSector != 0 || (lastIndex >= 0 && bytes / kBytesPerSector <= lastIndex))
            return {DiscProblem::Kind::ImageShort, current, cuePath,
                    "the file " + current + " holds " + std::to_string(bytes) + " bytes, shorter than " + cuePath
                        + " says"};
        return {};
    };
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        keyword = upper(keyword);
        if (keyword == "FILE") {
            if (DiscProblem problem = checkFile(); problem.kind != DiscProblem::Kind::None)
                return problem;
            const std::string name = fileName(line);
            // A relative name is taken from the sheet's folder; an absolute name replaces the
            // folder when the two are joined.
            current = name.empty() ? std::string() : (folder / name).lexically_normal().string();
            const std::string type = fileType(line);
            binary = type == "BINARY" || type == "MOTOROLA";
            // INDEX times count from the start of their own file, so the maximum must not carry
            // over from the file before.
            lastIndex = -1;
            std::error_code ec;
            if (!current.empty() && !std::filesystem::exists(current, ec))
                return {DiscProblem::Kind::ImageFileMissing, current, cuePath,
                        "the file " + current + " named in " + cuePath + " does not exist"};
        } else if (keyword == "INDEX") {
            // A malformed INDEX yields -1 and so leaves the maximum as it was.
            lastIndex = std::max(lastIndex, indexSectors(words));
        }
    }
    return checkFile();
}

std::set<int> BigEndianTracksOfCue(const std::string& cuePath)
{
    std::set<int> tracks;
    std::ifstream in(cuePath);
    std::string line;
    bool bigEndian = false;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        keyword = upper(keyword);
        if (keyword == "FILE") {
            // The type stays in force for every TRACK line up to the next FILE line, so one
            // MOTOROLA file can mark several tracks.
            bigEndian = fileType(line) == "MOTOROLA";
        } else if (keyword == "TRACK") {
            int number = 0;
            if (words >> number && bigEndian)
                tracks.insert(number);
        }
    }
    return tracks;
}

std::set<int> BigEndianTracksOfToc(const std::string& tocPath)
{
    std::set<int> tracks;
    std::ifstream in(tocPath);
    std::string line;
    int track = 0;
    bool audio = false;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        keyword = upper(keyword);
        if (keyword == "TRACK") {
            std::string mode;
            words >> mode;
            // Tracks are numbered by counting TRACK lines from 1, data tracks included, so the
            // numbers stay in step with the sheet.
            ++track;
            audio = upper(mode) == "AUDIO";
        } else if (audio && (keyword == "FILE" || keyword == "AUDIOFILE" || keyword == "DATAFILE")) {
            const auto open = line.find('"');
            const auto close = open == std::string::npos ? open : line.find('"', open + 1);
            const std::string name = close == std::string::npos ? std::string() : upper(line.substr(open + 1, close - open - 1));
            const bool wave = name.size() >= 4 && name.compare(name.size() - 4, 4, ".WAV") == 0;
            // One file that is not WAVE is enough to mark the track, even beside WAVE files. The
            // set absorbs repeats when a track names several.
            if (!wave)
                tracks.insert(track);
        }
    }
    return tracks;
}

// Copies the sheet line by line, changing only the quoted names of file lines. An empty result
// means the text cannot be used in place of the file.
std::string TocWithAbsoluteFiles(const std::string& tocPath)
{
    const std::filesystem::path folder = std::filesystem::absolute(tocPath).parent_path();
    std::ifstream in(tocPath);
    std::string text;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        keyword = upper(keyword);
        const auto open = line.find('"');
        const auto close = open == std::string::npos ? open : line.find('"', open + 1);
        if ((keyword == "FILE" || keyword == "AUDIOFILE" || keyword == "DATAFILE") && close != std::string::npos) {
            const std::string name = line.substr(open + 1, close - open - 1);
            if (name.find('\\') != std::string::npos)
                return {}; // an escape sequence: leave the file to libcdio as it is
            if (!name.empty() && name.front() != '/') {
                const std::string absolute = (folder / name).lexically_normal().string();
                // The folder itself may contain a quote or backslash, which would break the quoted
                // name, so the finished path is tested as well.
                if (absolute.find_first_of("\"\\") != std::string::npos)
                    return {};
                // The tail starts at the closing quote, so start and length values after the name
                // are kept.
                line = line.substr(0, open + 1) + absolute + line.substr(close);
            }
        }
        text += line + '\n';
    }
    return text;
}

} // namespace qorv
