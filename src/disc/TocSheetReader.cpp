// cdrdao .toc sheets, read here rather than by libcdio, whose reader ignores
// the sheet's folder and divides by zero on some malformed sheets.

#include "disc/FrameSource.h"
#include "disc/ImageSheet.h"
#include "disc/SheetNames.h"

#include <cctype>
#include <filesystem>
#include <optional>

namespace qorv {

namespace {

// 1 MiB, passed to ReadText() as the largest sheet it loads.
constexpr std::size_t kMaxSheetBytes = 1 << 20;
// 44100 frames a second over 75 sectors a second.
constexpr std::int64_t kFramesPerSector = 588;

// The kind stays End unless next() finds something, so a default token marks the end of the text.
struct Token {
    enum class Kind { Word, String, Symbol, End } kind = Kind::End;
    std::string text;
    int line = 0;
};

// Cuts the text into tokens on demand and keeps no list of them, only a position and a line
// number.
class Tokens {
public:
    explicit Tokens(const std::string& text)
        : text_(text)
    {
    }

    // The next token; a malformed string is reported through `error`.
    Token next(std::string& error)
    {
        skipBlanks();
        Token t;
        // Taken after the blanks are skipped, so a message names the line the token stands on and
        // not the one where the previous token ended.
        t.line = line_;
        if (pos_ >= text_.size())
            return t;
        const char c = text_[pos_];
        if (c == '{' || c == '}' || c == ':' || c == ',') {
            t.kind = Token::Kind::Symbol;
            t.text = std::string(1, c);
            ++pos_;
            return t;
        }
        if (c == '"') {
            t.kind = Token::Kind::String;
            ++pos_;
            while (true) {
                // A string may not run over a raw line break, so a forgotten quote is reported on
                // its own line instead of swallowing the rest of the sheet.
                if (pos_ >= text_.size() || text_[pos_] == '\n') {
                    error = "a string does not end";
                    return t;
                }
                char d = text_[pos_++];
                if (d == '"')
                    return t;
                // The character after a backslash is taken as it is, unless it is an octal digit
                // or n. So \" puts a quote into the text without ending the string.
                if (d == '\\' && pos_ < text_.size()) {
                    d = text_[pos_++];
                    // Up to three octal digits give one raw byte: \351 is 3 * 64 + 5 * 8 + 1 =
                    // 233. The byte stays in the sheet's own encoding.
                    if (d >= '0' && d <= '7') {
                        int value = d - '0';
                        for (int i = 0; i < 2 && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '7'; ++i)
                            value = value * 8 + (text_[pos_++] - '0');
                        d = static_cast<char>(value & 0xFF);
                    } else if (d == 'n') {
                        d = '\n';
                    }
                }
                t.text += d;
            }
        }
        t.kind = Token::Kind::Word;
        // The branches above have dealt with blanks, symbols and quotes, so a word gets at least
        // one character. The delimiter that ends it is left for the next call. Two slashes inside
        // a word do not start a comment.
        while (pos_ < text_.size()) {
            const char d = text_[pos_];
            if (std::isspace(static_cast<unsigned char>(d)) || d == '{' || d == '}' || d == '"' || d == ',')
                break;
            // A colon belongs to a time (00:02:00), not to "0 : EN".
            if (d == ':' && !(std::isdigit(static_cast<unsigned char>(t.text.empty() ? ' ' : t.text.back()))
                                && pos_ + 1 < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_ + 1]))))
                break;
            t.text += d;
            ++pos_;
        }
        return t;
    }

    // Reads ahead by running next() and putting position and line back. A malformed string still
    // sets `error`, although nothing was consumed.
    Token peek(std::string& error)
    {
        const std::size_t pos = pos_;
        const int line = line_;
        Token t = next(error);
        pos_ = pos;
        line_ = line;
        return t;
    }

private:
    void skipBlanks()
    {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
            } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
                // Stops at the line break rather than behind it, so that the first branch counts
                // the line.
                while (pos_ < text_.size() && text_[pos_] != '\n')
                    ++pos_;
            } else {
                break;
            }
        }
    }

    const std::string& text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

// The limit of 12 digits keeps std::stoll from overflowing and throwing on what passes here.
bool isNumber(const std::string& word)
{
    if (word.empty() || word.size() > 12)
        return false;
    for (char c : word) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// A time MM:SS:FF, or a count of samples.
std::optional<std::int64_t> lengthInFrames(const Token& t)
{
    if (t.kind != Token::Kind::Word)
        return std::nullopt;
    std::int64_t sectors = 0;
    // The time form is tried first: 00:02:00 is 150 sectors, so 88200 frames. A plain 88200 has no
    // colons, fails there and is taken as the count itself.
    if (sheet::ParseMsf(t.text, sectors))
        return sectors * kFramesPerSector;
    if (isNumber(t.text))
        return std::stoll(t.text);
    return std::nullopt;
}

// Bytes a sector of a data track takes in its file.
std::optional<std::int64_t> sectorBytes(const std::string& mode)
{
    // Expects the mode in upper case. The empty result for an unknown word also serves callers as
    // the test for whether a word is a mode at all.
    if (mode == "AUDIO" || mode == "MODE1_RAW" || mode == "MODE2_RAW")
        return 2352;
    if (mode == "MODE1" || mode == "MODE2_FORM1")
        return 2048;
    if (mode == "MODE2" || mode == "MODE2_FORM_MIX")
        return 2336;
    if (mode == "MODE2_FORM2")
        return 2324;
    if (mode == "MODE0")
        return 2336;
    return std::nullopt;
}

class TocReader {
public:
    TocReader(const std::string& path, const std::string& text, ImageSheet& sheet)
        : path_(path)
        , tokens_(text)
        , sheet_(sheet)
    {
    }

    bool read(std::string& error)
    {
        if (!readAll()) {
            error = path_ + (line_ > 0 ? ", line " + std::to_string(line_) : std::string()) + ": " + error_;
            return false;
        }
        return true;
    }

private:
    bool fail(const std::string& reason)
    {
        // The first reason wins. The tokenizer writes to the same string, so "a string does not
        // end" is not replaced by the complaint that follows from it.
        if (error_.empty())
            error_ = reason;
        return false;
    }

    Token take()
    {
        Token t = tokens_.next(error_);
        line_ = t.line;
        return t;
    }

    // Leaves line_ alone, so messages keep naming the line of the last token consumed.
    Token peek() { return tokens_.peek(error_); }

    bool expect(const char* symbol)
    {
        const Token t = take();
        if (t.kind != Token::Kind::Symbol || t.text != symbol)
            return fail(std::string("\"") + symbol + "\" expected");
        return true;
    }

    bool readAll()
    {
        bool inTrack = false;
        while (error_.empty()) {
            const Token t = take();
            // A malformed string comes back as an ordinary token, so the error has to be checked
            // before the token is judged.
            if (!error_.empty())
                return false;
            if (t.kind == Token::Kind::End)
                break;
            if (t.kind != Token::Kind::Word)
                return fail("\"" + t.text + "\" is out of place");
            const std::string k = sheet::Upper(t.text);
            if (k == "TRACK") {
                if (!beginTrack())
                    return false;
                inTrack = true;
            } else if (k == "CD_DA" || k == "CD_ROM" || k == "CD_ROM_XA" || k == "CD_I") {
                // The disc type is not stored; only its place before the tracks is checked.
                if (inTrack)
                    return fail(k + " after the first TRACK");
            } else if (k == "CATALOG") {
                if (take().kind != Token::Kind::String)
                    return fail("CATALOG needs a string");
            } else if (k == "CD_TEXT") {
                // Before the first TRACK the text describes the disc, afterwards the current
                // track. beginTrack() adds a text entry along with each track, so the last entry
                // is the matching one.
                if (!readCdText(inTrack ? sheet_.text.tracks.back() : sheet_.text.disc))
                    return false;
            } else if (!inTrack) {
                return fail(k + " before any TRACK");
            } else if (!trackItem(k)) {
                return false;
            }
        }
        // An item can look complete although its string was malformed. Its method then returns
        // true, and the error ends the loop instead.
        if (!error_.empty())
            return false;
        // An empty sheet is no single line's fault, and read() leaves the line out when it is 0.
        line_ = 0;
        if (sheet_.tracks.empty())
            return fail("the sheet holds no tracks");
        return true;
    }

    bool beginTrack()
    {
        const Token mode = take();
        const std::string m = sheet::Upper(mode.text);
        if (mode.kind != Token::Kind::Word || !sectorBytes(m))
            return fail("TRACK needs a mode (AUDIO, MODE1, ...)");
        if (sheet_.tracks.size() >= 99)
            return fail("more than 99 tracks");
        // The sub-channel word is optional, so it is only looked at first. Taking it blindly would
        // swallow the keyword of the next statement.
        const Token sub = peek();
        if (sub.kind == Token::Kind::Word && (sheet::Upper(sub.text) == "RW" || sheet::Upper(sub.text) == "RW_RAW"))
            take();
        SheetTrack track;
        track.number = static_cast<int>(sheet_.tracks.size()) + 1;
        track.audio = m == "AUDIO";
        sheet_.tracks.push_back(track);
        sheet_.text.tracks.emplace_back();
        // These four describe the current track only and must start afresh with each TRACK, or a
        // START would count the frames of the track before.
        mode_ = m;
        trackFrames_ = 0;
        lengthKnown_ = true;
        started_ = false;
        return true;
    }

    // A negative length means the sheet gave none. The running total then no longer tells where
    // the track has got to, and START without a time is refused from there on.
    void addPiece(SheetPiece piece)
    {
        SheetTrack& track = sheet_.tracks.back();
        track.pieces.push_back(piece);
        if (piece.frames < 0)
            lengthKnown_ = false;
        else
            trackFrames_ += piece.frames;
    }

    bool trackItem(const std::string& k)
    {
        SheetTrack& track = sheet_.tracks.back();
        // These flags are accepted and not stored.
        if (k == "COPY" || k == "PRE_EMPHASIS" || k == "TWO_CHANNEL_AUDIO" || k == "FOUR_CHANNEL_AUDIO")
            return true;
        if (k == "NO") {
            const std::string what = sheet::Upper(take().text);
            return what == "COPY" || what == "PRE_EMPHASIS" ? true : fail("NO COPY or NO PRE_EMPHASIS expected");
        }
        if (k == "ISRC")
            return take().kind == Token::Kind::String ? true : fail("ISRC needs a string");
        if (k == "SILENCE" || k == "PREGAP" || k == "ZERO") {
            // A time is a Word too, so sectorBytes() decides whether the next one is a mode: "ZERO
            // AUDIO 00:02:00" and "ZERO 00:02:00" give the same silence.
            if (k == "ZERO" && peek().kind == Token::Kind::Word && sectorBytes(sheet::Upper(peek().text)))
                take(); // ZERO's data mode
            const std::optional<std::int64_t> frames = lengthInFrames(take());
            if (!frames)
                return fail(k + " needs a length");
            if (k == "PREGAP") {
                // PREGAP is silence and START in one, so it has to open the track and uses up the
                // one START allowed.
                if (!track.pieces.empty() || started_)
                    return fail("PREGAP must come first in its track");
                started_ = true;
                track.index01Piece = -1;
                track.index01Offset = *frames;
            }
            // File index -1 marks a piece with no file behind it.
            addPiece({-1, 0, *frames});
            return true;
        }
        if (k == "START") {
            if (started_)
                return fail("a second START");
            started_ = true;
            // START may stand alone, so the next token is taken only if it is a length. After
            // "SILENCE 00:02:00" a bare START puts index 1 at frame 88200.
            if (const std::optional<std::int64_t> frames = lengthInFrames(peek())) {
                take();
                track.index01Offset = *frames;
            } else {
                if (!lengthKnown_)
                    return fail("START after a FILE of no given length");
                track.index01Offset = trackFrames_;
            }
            track.index01Piece = -1;
            return true;
        }
        // Further indexes are checked for their form but not kept.
        if (k == "INDEX")
            return lengthInFrames(take()) ? true : fail("INDEX needs a time");
        if (k == "FILE" || k == "AUDIOFILE" || k == "DATAFILE" || k == "FIFO")
            return fileItem(k);
        return fail(k + " is not known");
    }

    bool fileItem(const std::string& k)
    {
        if (k == "FIFO")
            return fail("FIFO pieces are not read");
        const Token name = take();
        if (name.kind != Token::Kind::String || name.text.empty())
            return fail(k + " needs a file name in quotes");
        SheetFile file;
        sheet::FoundName found = sheet::FindNamedFile(path_, name.text);
        file.path = std::move(found.path);
        file.triedCodePages = std::move(found.tried);
        const bool data = k == "DATAFILE";
        if (data != (mode_ != "AUDIO"))
            return fail(data ? "DATAFILE in an audio track" : k + " in a data track");
        file.kind = sheet::IsAudioFileName(name.text) && !data ? SheetFile::Kind::Decoded : SheetFile::Kind::BigEndian;
        if (!data && sheet::Upper(peek().text) == "SWAP") {
            take();
            if (file.kind != SheetFile::Kind::Decoded)
                file.kind = SheetFile::Kind::LittleEndian;
        }
        if (peek().kind == Token::Kind::Word && peek().text.rfind('#', 0) == 0) {
            const std::string offset = take().text.substr(1);
            if (!isNumber(offset))
                return fail("a byte offset #N expected");
            file.byteOffset = std::stoll(offset);
        }
        std::int64_t start = 0;
        if (!data) {
            const std::optional<std::int64_t> frames = lengthInFrames(take());
            if (!frames)
                return fail(k + " needs a start");
            start = *frames;
        }
        std::int64_t length = -1;
        if (const std::optional<std::int64_t> frames = lengthInFrames(peek())) {
            take();
            length = data ? *frames / kFramesPerSector * kFramesPerSector : *frames;
        }
        if (data) {
            // A data track is never played: only its length counts.
            if (length < 0) {
                std::string why;
                if (!IsRegularFile(file.path, why))
                    return fail(why);
                std::error_code ec;
                const auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(file.path, ec));
                length = std::max<std::int64_t>(bytes - file.byteOffset, 0) / *sectorBytes(mode_) * kFramesPerSector;
            }
            addPiece({-1, 0, length});
            return true;
        }
        sheet_.files.push_back(file);
        addPiece({static_cast<int>(sheet_.files.size()) - 1, start, length});
        return true;
    }

    bool readCdText(DiscText::Entry& entry)
    {
        if (!expect("{"))
            return false;
        bool haveLanguage = false;
        while (true) {
            const Token t = take();
            if (t.kind == Token::Kind::Symbol && t.text == "}")
                return true;
            const std::string k = sheet::Upper(t.text);
            if (t.kind == Token::Kind::Word && k == "LANGUAGE_MAP") {
                if (!skipBlock())
                    return false;
            } else if (t.kind == Token::Kind::Word && k == "LANGUAGE") {
                if (!isNumber(take().text) || !expect("{"))
                    return fail("LANGUAGE needs a number and a block");
                // The first language block is the one players show.
                if (!readLanguage(haveLanguage ? nullptr : &entry))
                    return false;
                haveLanguage = true;
            } else {
                return fail("LANGUAGE or LANGUAGE_MAP expected in CD_TEXT");
            }
        }
    }

    bool readLanguage(DiscText::Entry* entry)
    {
        while (true) {
            const Token t = take();
            if (t.kind == Token::Kind::Symbol && t.text == "}")
                return true;
            if (t.kind != Token::Kind::Word)
                return fail("a CD-Text item expected");
            const std::string k = sheet::Upper(t.text);
            // Only looked at, because skipBlock() expects to take the opening brace itself.
            const Token value = peek();
            if (value.kind == Token::Kind::Symbol && value.text == "{") {
                if (!skipBlock())
                    return false;
                continue;
            }
            if (take().kind != Token::Kind::String)
                return fail(k + " needs a string");
            // Other items are read and dropped.
            if (entry != nullptr && k == "TITLE")
                entry->title = SheetTextToUtf8(value.text);
            else if (entry != nullptr && k == "PERFORMER")
                entry->performer = SheetTextToUtf8(value.text);
        }
    }

    // A { ... } block whose content does not matter, nested blocks included.
    bool skipBlock()
    {
        if (!expect("{"))
            return false;
        // A quoted string is one token, so a brace inside it does not count. For "{ 0 { 1 } }" the
        // depth goes 1, 2, 1, 0. The check for End keeps an unclosed block from looping forever.
        for (int depth = 1; depth > 0;) {
            const Token t = take();
            if (t.kind == Token::Kind::End || !error_.empty())
                return fail("a block does not end");
            if (t.kind == Token::Kind::Symbol && t.text == "{")
                ++depth;
            else if (t.kind == Token::Kind::Symbol && t.text == "}")
                --depth;
        }
        return true;
    }

    std::string path_;
    Tokens tokens_;
    ImageSheet& sheet_;
    std::string error_;
    int line_ = 0;
    std::string mode_;
    std::int64_t trackFrames_ = 0;
    bool lengthKnown_ = true;
    // Set once START or PREGAP has placed index 1 of the current track.
    bool started_ = false;
};

} // namespace

bool ReadTocSheet(const std::string& path, ImageSheet& sheet, std::string& error)
{
    // Tokens keeps a reference to this text, so it has to outlive the reader.
    std::string text;
    if (!sheet::ReadText(path, kMaxSheetBytes, text, error))
        return false;
    return TocReader(path, text, sheet).read(error);
}

} // namespace qorv
