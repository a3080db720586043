/*
 * Turns a lyrics file's bytes into parsed lyrics, and stored lyrics into a file's text. On the way
 * in, the bytes from ReadLyricsFileBytes go to ParseLyricsFile, which decodes them to UTF-8,
 * splits them into lines and picks a parser by what the lines hold, not by the file's name.
 * Decoding tries the encodings from the most to the least telling, and the first match decides.
 * Failures travel as a Note in the result, in English and Japanese. On the way out, ExportLyrics
 * hands over to the writer of the format and builds plain text itself.
 */
#include "lyrics/LyricsFile.h"

#include "lyrics/AssFormat.h"
#include "lyrics/LrcFormat.h"
#include "lyrics/TextPieces.h"
#include "profile/Cp932.h"
#include "profile/FileSave.h"
#include "profile/Utf16.h"
#include "profile/Utf8.h"

#include <algorithm>
#include <cctype>
#include <sys/stat.h>

namespace qorv::lyrics {

namespace {

// Control characters that no text file holds (tab, line ends and form feed
// aside): a file with them is binary.
bool HasBinaryControls(std::string_view text)
{
    // The cast matters where char is signed: the bytes of a multi-byte UTF-8 character would be
    // negative there and count as below 0x20.
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f';
    });
}

// Each line becomes an untimed lyric line, empty ones included, so blank lines between verses
// stay. sourceLines grows in step with lines and counts from 1, for notes that name a line.
ParsedLyrics PlainText(const std::vector<std::string>& lines)
{
    ParsedLyrics parsed;
    parsed.format = Format::Text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        LyricLine line;
        line.text = KeptPart(TrimBlanks(lines[i]));
        parsed.lines.push_back(std::move(line));
        parsed.sourceLines.push_back(static_cast<int>(i + 1));
    }
    return parsed;
}

// UTF-16 written without a byte-order mark: an even number of bytes whose
// NULs (the high bytes of the ASCII that every lyrics file's tags and line
// ends are) all stand on one side of the code units. Nothing when the bytes
// are not that; else whether they are big-endian.
std::optional<bool> Utf16WithoutMark(std::string_view bytes)
{
    if (bytes.size() < 2 || bytes.size() % 2 != 0)
        return std::nullopt;
    std::size_t evenNuls = 0, oddNuls = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\0')
            ++(i % 2 == 0 ? evenNuls : oddNuls);
    }
    // Equal answers mean no NUL at all or NULs on both sides, and neither tells a byte order. "[t"
    // as 5B 00 74 00 has its NULs at offsets 1 and 3, both odd, so the result is little-endian
    // (false).
    if ((evenNuls == 0) == (oddNuls == 0))
        return std::nullopt;
    return evenNuls > 0;
}

} // namespace

std::optional<Format> FormatFromName(std::string_view name)
{
    const std::string lower = Lower(name);
    if (lower == "lrc")
        return Format::Lrc;
    if (lower == "elrc")
        return Format::EnhancedLrc;
    if (lower == "ass")
        return Format::Ass;
    if (lower == "txt" || lower == "text")
        return Format::Text;
    return std::nullopt;
}

std::string_view FormatExtension(Format format)
{
    switch (format) {
    case Format::Lrc:
    // Both kinds of LRC share one extension, so a track's file name is the same in either.
    case Format::EnhancedLrc:
        return ".lrc";
    case Format::Ass:
        return ".ass";
    case Format::Text:
        break;
    }
    return ".txt";
}

std::string ExportLyrics(const TrackLyrics& lyrics, Format format)
{
    switch (format) {
    case Format::Lrc:
        return WriteLrc(lyrics, false);
    case Format::EnhancedLrc:
        return WriteLrc(lyrics, true);
    case Format::Ass:
        return WriteAss(lyrics);
    case Format::Text:
        break;
    }
    // Reached for Text alone. The last line gets its line end too, and lyrics without lines give
    // an empty string.
    std::string out;
    for (const LyricLine& line : lyrics.lines)
        out += line.text + "\n";
    return out;
}

std::optional<std::string> ReadLyricsFileBytes(const std::string& path, Note& error)
{
    constexpr long long kMaxBytes = 16LL << 20;
    struct stat status {};
    // Only a regular file known to be over the limit is refused here; one of exactly 16 MB passes.
    // When stat fails, the read below finds the reason and reports it.
    if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > kMaxBytes) {
        error = {0, "larger than 16 MB, too large for a lyrics file", "16 MB を超えていて、歌詞ファイルとしては大きすぎます"};
        return std::nullopt;
    }
    FileIdentity identity;
    bool missing = false;
    std::string reason;
    std::optional<std::string> bytes = ReadWholeFile(path, identity, missing, reason);
    // Just the missing file has a Japanese wording of its own; other reasons are shown as they
    // come in both languages.
    if (!bytes)
        error = {0, reason, missing ? "ファイルがありません" : reason};
    return bytes;
}

std::vector<std::string> SplitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        // Steps over CRLF as one line end. "a\r\n\nb" gives "a", an empty line and "b": the first
        // end takes two bytes, the second one.
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

DecodedText DecodeLyricsFile(std::string_view bytes)
{
    DecodedText decoded;
    // Text and encoding found so far stay in the result, so a caller has to look at error before
    // using them.
    const auto fail = [&](std::string reason, std::string reasonJa) {
        decoded.error = Note{0, std::move(reason), std::move(reasonJa)};
        return decoded;
    };
    const bool marked = bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
    // Has to come before the UTF-8 test: NUL is a legal UTF-8 byte, so ASCII lyrics in UTF-16
    // would pass as UTF-8 and then be refused for their control characters.
    const std::optional<bool> unmarked = marked ? std::nullopt : Utf16WithoutMark(bytes);
    if (marked || unmarked) {
        const bool bigEndian = marked ? bytes[0] == '\xFE' : *unmarked;
        decoded.encoding = bigEndian ? "UTF-16BE" : "UTF-16LE";
        const std::string_view units = bytes.substr(marked ? 2 : 0);
        // Clearing the lowest bit of the size leaves an odd last byte out, so the converter gets
        // whole code units. The odd byte is reported further down.
        decoded.text = utf16::ToUtf8(units.substr(0, units.size() & ~std::size_t{1}), bigEndian);
        // Without a mark UTF-16 was only inferred from the NULs, so a bad result counts as binary
        // data and not as broken UTF-16.
        if (!marked && !utf8::IsValid(decoded.text))
            return fail("binary data, not a lyrics file", "バイナリデータで、歌詞ファイルではありません");
        if (units.size() % 2 != 0 || !utf8::IsValid(decoded.text))
            return fail("broken UTF-16 (an odd byte or a lone surrogate)",
                        "UTF-16 として壊れています（半端なバイトか対のないサロゲート）");
    } else if (bytes.starts_with("\xEF\xBB\xBF")) {
        decoded.encoding = "UTF-8";
        decoded.text = bytes.substr(3);
        if (!utf8::IsValid(decoded.text))
            return fail("not valid UTF-8 after its byte-order mark", "BOM のあとが正しい UTF-8 ではありません");
    } else if (utf8::IsValid(bytes)) {
        decoded.encoding = "UTF-8";
        decoded.text = bytes;
    } else {
        // The last resort, after UTF-8: UTF-8 has strict byte patterns that other text rarely
        // meets, while many UTF-8 bytes would also decode as Shift_JIS, to the wrong characters.
        decoded.encoding = "Shift_JIS";
        if (bytes.find('\0') != std::string_view::npos)
            return fail("binary data, not a lyrics file", "バイナリデータで、歌詞ファイルではありません");
        decoded.text = cp932::Decode(bytes);
        // These three bytes are U+FFFD, the replacement character, taken here as the sign of bytes
        // that could not be decoded.
        if (decoded.text.find("\xEF\xBF\xBD") != std::string::npos)
            return fail("neither UTF-8 nor Shift_JIS text", "UTF-8 でも Shift_JIS でもないテキストです");
    }
    // Looks at the decoded text because the raw bytes of good UTF-16 are full of NULs.
    if (HasBinaryControls(decoded.text))
        return fail("binary data, not a lyrics file", "バイナリデータで、歌詞ファイルではありません");
    const std::string_view content = TrimSpace(decoded.text);
    if (content.empty())
        return fail("empty: no lyrics in it", "空のファイルで、歌詞がありません");
    // Only the first 512 bytes after leading space are searched. That finds a page whose html tag
    // follows a comment or declaration, and leaves such a tag deep in the lyrics alone.
    const std::string head = Lower(content.substr(0, 512));
    if (head.starts_with("<!doctype") || head.starts_with("<html") || head.find("<html") != std::string::npos ||
        head.find("<body") != std::string::npos)
        return fail("an HTML page, not a lyrics file", "HTML のページで、歌詞ファイルではありません");
    return decoded;
}

ParsedLyrics ParseLyricsFile(std::string_view bytes)
{
    DecodedText decoded = DecodeLyricsFile(bytes);
    if (decoded.error) {
        ParsedLyrics failed;
        failed.error = decoded.error;
        return failed;
    }
    const std::vector<std::string> lines = SplitLines(decoded.text);
    const auto trimmedLower = [](const std::string& line) { return Lower(TrimSpace(line)); };
    // One section heading anywhere settles it, and it is tried before LRC, so an ASS file stays
    // ASS even if some line in it looks like an LRC tag.
    const bool ass = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        const std::string head = trimmedLower(line);
        return head == "[script info]" || head == "[events]";
    });
    ParsedLyrics parsed;
    if (ass)
        parsed = ParseAss(lines);
    else if (std::any_of(lines.begin(), lines.end(), [](const std::string& line) { return LooksLikeLrcLine(line); }))
        parsed = ParseLrc(lines);
    else
        parsed = PlainText(lines);
    // Stable, so notes on the same line stay in the order in which the parser made them.
    std::stable_sort(parsed.notes.begin(), parsed.notes.end(),
                     [](const Note& a, const Note& b) { return a.line < b.line; });
    return parsed;
}

} // namespace qorv::lyrics
