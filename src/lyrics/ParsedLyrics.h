#pragma once

#include "lyrics/TrackLyrics.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qorv::lyrics {

enum class Format {
    Lrc,         // [mm:ss.xx]line
    EnhancedLrc, // [mm:ss.xx]<mm:ss.xx>word<mm:ss.xx>word...
    Ass,         // ASS karaoke script ({\k} per syllable)
    Text,        // the lines only
};

// Something a reader wants the user to know: `line` counts the input's
// lines from 1 (0: the input as a whole). The reason in English for the
// command line and in Japanese for the window.
struct Note {
    int line = 0;
    std::string reason;
    std::string reasonJa;

    bool operator==(const Note&) const = default;
};

// A reading (furigana) that a file gives for some characters of a line:
// ASS karaoke's 漢字|かんじ. The data file has no place for it yet.
struct Reading {
    std::size_t line = 0;  // index into ParsedLyrics::lines
    std::size_t first = 0; // the first character it reads, from 0
    std::size_t count = 0; // how many characters it reads
    std::string text;

    bool operator==(const Reading&) const = default;
};

// What a lyrics file holds, read by one of the formats.
struct ParsedLyrics {
    Format format = Format::Text;
    // Text: the lines without times. The others: lines with starts, in time order.
    std::vector<LyricLine> lines;
    std::vector<int> sourceLines;            // the input line of each of `lines`
    std::map<std::string, std::string> tags; // LRC's ID tags (ti, ar, al, length, ...), names in lower case
    std::vector<Note> notes;                 // lines skipped, times moved, ...
    std::vector<Reading> readings;           // furigana taken apart from the lines' text, in line order
    // Set when the input is not lyrics at all; nothing else then counts.
    std::optional<Note> error;

    void note(int line, std::string reason, std::string reasonJa)
    {
        notes.push_back({line, std::move(reason), std::move(reasonJa)});
    }
    // A line that holds a time past 99:59:74, the last the data file holds.
    void noteTooLate(int line)
    {
        note(line, "time past 99:59:74, the latest the data file holds; line skipped",
             "データファイルに保存できる 99:59:74 より後の時間のため読み飛ばしました");
    }
    void fail(int line, std::string reason, std::string reasonJa)
    {
        error = Note{line, std::move(reason), std::move(reasonJa)};
    }
};

} // namespace qorv::lyrics
