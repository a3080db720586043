#pragma once

#include "lyrics/ParsedLyrics.h"
#include "lyrics/TrackLyrics.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorv::lyrics {

// The four formats by name on the command line ("lrc", "elrc", "ass", "txt").
std::optional<Format> FormatFromName(std::string_view name);
// The file name extension of a format, with its dot (".lrc", ".ass", ".txt").
std::string_view FormatExtension(Format format);

// A track's lyrics as a file of `format`: UTF-8 without a byte-order mark,
// LF line ends. Text holds every line; the others the timed ones.
std::string ExportLyrics(const TrackLyrics& lyrics, Format format);

// A lyrics file's bytes as UTF-8: UTF-8 with or without a byte-order mark,
// UTF-16 with one or without (told by its NUL bytes, all on one side of the
// code units), else Shift_JIS (CP932). On a failure `error` says why
// (binary data, empty, an HTML page, neither UTF-8 nor Shift_JIS).
struct DecodedText {
    std::string text;
    std::string encoding; // "UTF-8", "UTF-16LE", "UTF-16BE", "Shift_JIS"
    std::optional<Note> error;
};
DecodedText DecodeLyricsFile(std::string_view bytes);

// Reads a lyrics file whole. A file larger than any lyrics file (16 MB: a
// video or a disc image picked by mistake) is refused before it is read.
// Nothing, with `error` set, on failure.
std::optional<std::string> ReadLyricsFileBytes(const std::string& path, Note& error);

// The lines of a text, split at CRLF, LF or CR; a final line end adds no line.
std::vector<std::string> SplitLines(std::string_view text);

// Reads a lyrics file's bytes in the format its content shows: ASS by its
// sections, LRC by its tags, else plain text.
ParsedLyrics ParseLyricsFile(std::string_view bytes);

} // namespace qorv::lyrics
