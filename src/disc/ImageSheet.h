#pragma once

#include "disc/DiscText.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qorv {

// What a .cue or .toc sheet says, before any of its files is opened: the
// files, and each track as a run of pieces of those files and of silence.
// ImageDisc lays it out as a disc once it knows the files' lengths.
struct SheetFile {
    enum class Kind {
        LittleEndian, // raw 16-bit stereo: BINARY
        BigEndian,    // raw, big-endian: MOTOROLA, cdrdao's raw files
        Decoded,      // WAV, FLAC, ... through libsndfile
    };
    std::string path; // absolute
    Kind kind = Kind::LittleEndian;
    std::int64_t byteOffset = 0; // raw files: where frame 0 is
    // A name that is not UTF-8 and found no file in any of the locale's code
    // pages either: each code page tried, and the path it gave.
    std::vector<std::pair<std::string, std::string>> triedCodePages;
};

struct SheetPiece {
    int file = -1;               // index into ImageSheet::files; -1: silence
    std::int64_t firstFrame = 0; // sample frames into the file
    std::int64_t frames = -1;    // -1: to the file's end
    // Ends at the file's end when the file holds fewer than `frames`: the
    // audio before a data track that is not in the image, whose start the
    // sheet gives past the audio file's end.
    bool toFileEnd = false;
};

struct SheetTrack {
    int number = 0;
    bool audio = true;
    std::vector<SheetPiece> pieces;
    // INDEX 01 is `index01Offset` frames into piece `index01Piece`; with
    // piece -1, that many frames from the track's beginning.
    int index01Piece = -1;
    std::int64_t index01Offset = 0;
};

struct ImageSheet {
    std::vector<SheetFile> files;
    std::vector<SheetTrack> tracks;
    DiscText text;
    // The code page whose reading of the FILE names found the files, when the
    // names are not UTF-8; the titles are read in it too. Empty: none was
    // needed.
    std::string codePage;
};

// Each false with the reason (naming the sheet, and the line where it can).
bool ReadCueSheet(const std::string& path, ImageSheet& sheet, std::string& error);
bool ReadTocSheet(const std::string& path, ImageSheet& sheet, std::string& error);

// Sheet helpers shared by both readers.
namespace sheet {

// The sheet's bytes; false with the reason when it is missing, not a regular
// file, larger than `maxBytes`, or holds NUL bytes (a binary file).
bool ReadText(const std::string& path, std::size_t maxBytes, std::string& text, std::string& error);
// The file a sheet's FILE names, the first regular file of: the name as
// written, from the sheet's folder, if it stays inside that folder; its last
// part (after a Windows backslash too) in the sheet's folder in any case,
// and for an audio file one of the same stem in another audio format (a
// .wav rip made .flac); an absolute path as written. When there is none, the
// name as written (from the sheet's folder), for the opener's reason.
std::string ResolveFile(const std::string& sheetPath, const std::string& name);
// "MM:SS:FF" in sectors; false when it is not one.
bool ParseMsf(const std::string& text, std::int64_t& sectors);
std::string Upper(std::string text);
// Whether the name ends in an extension that libsndfile decodes.
bool IsAudioFileName(const std::string& name);

} // namespace sheet

} // namespace qorv
