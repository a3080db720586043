#pragma once

#include "lyrics/ParsedLyrics.h"
#include "lyrics/TrackLyrics.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qorv::lyrics {

// How a line will sit in the data file, whose values hold at most 255 bytes
// of its code page: in a Shift_JIS file a character it cannot hold is stored
// as '?'. A longer line keeps the characters that fit.
struct LineFit {
    std::size_t keptCharacters = 0; // characters stored (all but those past 255 bytes)
    std::size_t bytes = 0;          // bytes the whole line takes in the file
    bool unmappable = false;        // holds characters stored as '?'
    bool cut = false;               // longer than 255 bytes
};
LineFit FitLine(std::string_view text, bool shiftJisFile);

// True when a data file is (or, missing, will be made) Shift_JIS: every
// file without a UTF-8 or UTF-16 byte-order mark.
bool IsShiftJisDataFile(const std::string& dataFile);

// The edit of one track section that brings lyrics in, worked out before
// anything is saved.
struct ImportPlan {
    std::string section;
    std::vector<std::pair<std::string, std::string>> values; // keys to set, in order
    std::size_t lineCount = 0;
    std::vector<std::size_t> characterTimes; // S keys of each line (timed imports)
    bool timed = false;          // sets T and S keys (else only W keys, times left alone)
    bool replacesTimes = false;  // the track has times now, which the import replaces
    bool setsTitle = false;      // the file's ti tag becomes the track's title
    std::vector<Note> notes;     // the reader's notes and the data file's limits, by line
};

// Plans bringing `parsed` into track `track` of disc `discKey`, given what
// the track holds now. Times past `trackLengthFrames` (or, without it, past
// the file's own length tag) are kept and noted.
ImportPlan PlanImport(const ParsedLyrics& parsed, const TrackLyrics& current, std::string_view discKey, int track,
                      bool shiftJisFile, std::optional<int> trackLengthFrames = std::nullopt);

// Saves the plan in one atomic edit of the data file (EditIniSection): the
// new keys set, the track's older line and time keys past them removed.
// False when the file could not be saved (LastWriteIniError() says why);
// the file is then as it was. For a file saved in the background, true
// means the edit is taken into the cached copy and queued: FlushIniFile
// says when it is on disk.
bool SaveImport(const ImportPlan& plan, const std::string& dataFile);

} // namespace qorv::lyrics
