#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qorv {

// One profile file in memory: its text kept once, byte for byte, plus offsets
// into it. Opening a file finds only its section headers (one memchr pass for
// '['); a section's keys are indexed the first time that section is looked up,
// so a start-up that reads a few sections of a 5 MB file touches little more
// than those sections. A write edits one line or inserts one and shifts the
// offsets behind it, so the file is never re-parsed after our own changes.
//
// Lookups index sections as they go, so even `read` changes the object: one
// thread at a time (Profile.cpp serialises every call under one mutex).
//
// Names and values at this interface are UTF-8, already cut at their first NUL,
// free of CR and LF and trimmed of blanks (see ProfileNames.h).
class ProfileFile {
public:
    enum class Encoding { Cp932, Utf8, Utf16Le, Utf16Be };

    // The encoding of a file that starts with these bytes (its first 3 are
    // enough): UTF-8 or UTF-16 after their byte-order mark, else CP932.
    static Encoding EncodingOf(std::string_view fileStart);

    // Parses the bytes of a file; an empty string is a new, empty file.
    explicit ProfileFile(std::string fileBytes);

    // The value of the first matching key of the first matching section, with
    // its quotes removed and cut to at most kMaxValueBytes bytes of the file's
    // encoding on a character boundary; nullopt when section or key is missing.
    std::optional<std::string> read(std::string_view section, std::string_view key) const;

    // A default value as the file would give it back had it been stored:
    // trailing blanks and a Ctrl-Z dropped, quotes removed, cut to
    // kMaxValueBytes of the file's encoding on a character boundary (with a
    // character CP932 cannot hold as '?').
    static std::string ShapeDefault(std::string_view utf8, Encoding encoding);

    // How the file is read and written: a new file is CP932.
    Encoding encoding() const { return encoding_; }

    // Sets the key: changes the value part of its line, or adds a line after
    // the last key of the section, or adds the section at the end of the file.
    void set(std::string_view section, std::string_view key, std::string_view value);

    // Removes every key line of the first matching section whose UTF-8 key
    // name satisfies `remove`. Re-parses the text afterwards.
    void removeKeys(std::string_view section, const std::function<bool(std::string_view key)>& remove);

    // Sets the key as `set` does, as far as every read can tell, but in a
    // table beside the text: a value changed or a line inserted in the middle
    // of a 50 MB file moves the whole rest of the text, milliseconds, while
    // this costs the same on any size of file. The text itself takes these
    // values when `settle` runs (before set, removeKeys and fileBytes), with
    // the bytes that the same calls of `set` in the same order give. A key
    // that a later read could not tell from the text's own lines (one with
    // '=' or starting with '[') goes to `set` at once.
    void setLater(std::string_view section, std::string_view key, std::string_view value);
    // Removes the key lines of the first matching section named `key` (ASCII
    // case folded, as a read matches names) as removeKeys would, as far as
    // every read can tell, in the same table as setLater and at the same
    // cost; `settle` removes the lines, in order with the values noted
    // around the removal.
    void removeLater(std::string_view section, std::string_view key);
    // Writes the values that setLater noted into the text, and takes out
    // the lines that removeLater noted.
    void settle();
    std::size_t laterValueCount() const { return laterOrder_.size(); }

    // The file as it is to be written, values of setLater included. May point
    // into `scratch`.
    std::string_view fileBytes(std::string& scratch);

    // The names of the file's sections in file order, each name once (its
    // first section), then those only values of setLater have made.
    std::vector<std::string> sectionNames() const;

    // Heap bytes this object holds (text and index), for the benchmark.
    std::size_t memoryBytes() const;

    static constexpr std::size_t kMaxValueBytes = 255;

private:
    struct Slot {
        std::uint32_t line; // offset of the key line from its section's start, kEmpty when free
        std::uint32_t hash;
    };
    struct Section {
        Section(std::size_t startAt, std::size_t insertKeysAt, bool keysIndexed)
            : start(static_cast<std::uint32_t>(startAt))
            , insertAt(static_cast<std::uint32_t>(insertKeysAt))
            , indexed(keysIndexed)
        {
        }
        std::uint32_t start;    // first byte of the header line (or of the text)
        std::uint32_t insertAt; // where a new key line goes: after the last key line
        std::uint32_t keyCount = 0;
        bool indexed;           // keys looked at yet
        std::vector<Slot> slots; // open addressing, linear probing; empty until indexed
    };
    struct Line {
        enum class Kind { Other, Header, Key } kind = Kind::Other;
        std::size_t nameBegin = 0, nameEnd = 0;   // trimmed name
        std::size_t valueBegin = 0, valueEnd = 0; // trimmed value (keys only)
        std::size_t equals = 0;                   // offset of '=' (keys only)
        std::size_t contentEnd = 0;               // before the line ending
        std::size_t end = 0;                      // after the line ending
    };
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

    void parse();
    static std::string ShapeValue(std::string_view raw, Encoding encoding);
    Line scanLine(std::size_t start) const;
    std::size_t lastBracket(std::size_t begin, std::size_t end) const;
    bool needsDecoding(std::string_view raw) const;
    std::uint32_t hashFileName(std::size_t begin, std::size_t end) const;
    bool fileNameEquals(std::size_t begin, std::size_t end, std::string_view folded) const;
    std::string foldFileName(std::size_t begin, std::size_t end) const;
    std::string foldCallerName(std::string_view name) const;
    std::string encodeText(std::string_view utf8) const;
    std::size_t sectionEnd(std::size_t index) const;
    void indexSection(std::size_t index) const;
    std::optional<std::uint32_t> findKey(std::size_t section, std::string_view foldedKey) const;
    // Adds a key line the section does not have yet.
    void addKey(std::size_t section, std::string_view foldedKey, std::uint32_t line);
    void setNow(std::string_view section, std::string_view key, std::string_view value);
    struct LaterValue;
    void settleValues(std::span<const LaterValue> later);
    void settleInOnePass(std::span<const LaterValue> later);
    // Fewer values are set one by one.
    static constexpr std::size_t kSettleInOnePass = 16;
    void reserveFor(std::size_t newSize);
    void replaceText(std::size_t pos, std::size_t length, std::string_view replacement);

    Encoding encoding_ = Encoding::Cp932;
    std::string text_;      // CP932 or UTF-8 bytes (UTF-16 files are held as UTF-8)
    std::size_t bodyStart_ = 0; // after a UTF-8 byte-order mark
    std::string oddTail_;   // an odd last byte of a UTF-16 file, written back as it was
    std::string_view eol_ = "\r\n";
    // In file order; [0] is the part above the first header. Indexed lazily.
    mutable std::vector<Section> sections_;
    std::unordered_map<std::string, std::uint32_t> sectionByName_; // first section of each name

    // Values of setLater and removals of removeLater not yet in the text, in
    // the order noted; a key's later values change its entry in place until
    // it is removed. By folded section and key (a NUL between them), the
    // key's last entry.
    struct LaterValue {
        std::string section, key, value; // as handed to setLater (UTF-8)
        std::string stored;              // the value as the file holds it
        bool removal = false;            // noted by removeLater: no value
    };
    std::unordered_map<std::string, std::size_t> laterByName_; // index into laterOrder_
    std::vector<LaterValue> laterOrder_;
};

} // namespace qorv
