#pragma once

#include "lyrics/ParsedLyrics.h"

#include <string>
#include <string_view>
#include <vector>

namespace qorv::lyrics {

// "03 Title.lrc": the track number in two digits and the title, made safe
// for any file system: no path separator, none of the characters Windows
// refuses (: * ? " < > |), no control character, no leading dot, no
// trailing dot or blank, at most 200 bytes.
std::string ExportFileName(int track, std::string_view title, Format format);

// One exported file of a disc.
struct ExportedFile {
    int track = 0;
    std::string name;    // as ExportFileName makes it
    std::string content; // the file's bytes
};

// Every track of the disc that has lyrics, as files of `format` (tracks 1 to
// 99 are looked at). A track without timed lines in a timed format is left
// out and noted (`line` of the note is the track number).
std::vector<ExportedFile> ExportDisc(const std::string& dataFile, std::string_view discKey, Format format,
                                     std::vector<Note>& notes);

// Writes `bytes` to `path` atomically and durably (SaveFileAtomically).
// False with `error` set on failure.
bool WriteExportFile(const std::string& path, std::string_view bytes, std::string& error);

// What became of one file: its path, and why it could not be saved (empty
// when it was).
struct ExportWrite {
    std::string path;
    std::string error;
};

// Writes the files into `folder` (which must exist), each as WriteExportFile
// does, several at once: each save waits for the disk, and the waits overlap.
// Every file is tried, whatever became of the others; the outcomes come in
// the order of `files`.
std::vector<ExportWrite> WriteExportFiles(const std::string& folder, const std::vector<ExportedFile>& files);

} // namespace qorv::lyrics
