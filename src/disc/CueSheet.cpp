#include "disc/CueSheet.h"

#include <algorithm>
#include <cctype>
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

} // namespace qorv
