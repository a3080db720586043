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
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// The file type is the last word of a FILE line; the name before it may be
// quoted and hold blanks.
std::string fileType(const std::string& line)
{
    std::string trimmed = line;
    while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back())))
        trimmed.pop_back();
    const auto blank = trimmed.find_last_of(" \t");
    return blank == std::string::npos ? std::string() : upper(trimmed.substr(blank + 1));
}

} // namespace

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
            ++track;
            audio = upper(mode) == "AUDIO";
        } else if (audio && (keyword == "FILE" || keyword == "AUDIOFILE" || keyword == "DATAFILE")) {
            const auto open = line.find('"');
            const auto close = open == std::string::npos ? open : line.find('"', open + 1);
            const std::string name = close == std::string::npos ? std::string() : upper(line.substr(open + 1, close - open - 1));
            const bool wave = name.size() >= 4 && name.compare(name.size() - 4, 4, ".WAV") == 0;
            if (!wave)
                tracks.insert(track);
        }
    }
    return tracks;
}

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
                if (absolute.find_first_of("\"\\") != std::string::npos)
                    return {};
                line = line.substr(0, open + 1) + absolute + line.substr(close);
            }
        }
        text += line + '\n';
    }
    return text;
}

} // namespace qorv
