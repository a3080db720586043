#include "profile/ProfileFile.h"

#include "profile/Cp932.h"
#include "profile/Utf16.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_set>
#include <utility>

namespace qorv {
namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

// Ctrl-Z, the old end-of-file mark: not part of a value it ends.
constexpr char kEndOfFileMark = '\x1A';

char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

void FoldAscii(std::string& text)
{
    for (char& c : text)
        c = FoldAscii(c);
}

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Names hash and compare with ASCII case folded on the fly, so a name that
// needs no decoding is never copied.
std::uint32_t HashName(std::string_view name)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(FoldAscii(c));
        hash *= 16777619u;
    }
    // Final mix: slots are chosen by the high bits.
    hash ^= hash >> 16;
    hash *= 0x85EBCA6Bu;
    hash ^= hash >> 13;
    hash *= 0xC2B2AE35u;
    hash ^= hash >> 16;
    return hash;
}

bool EqualFolded(std::string_view name, std::string_view folded)
{
    if (name.size() != folded.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (FoldAscii(name[i]) != folded[i])
            return false;
    return true;
}

// Maps a hash onto [0, size) without a division and for any size.
std::size_t SlotFor(std::uint32_t hash, std::size_t size)
{
    return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) * size) >> 32);
}

// Slots for `keys` keys at three quarters full at most.
std::size_t SlotsFor(std::size_t keys)
{
    return keys + keys / 3 + 1;
}

} // namespace

ProfileFile::Encoding ProfileFile::EncodingOf(std::string_view fileStart)
{
    if (fileStart.starts_with("\xEF\xBB\xBF"))
        return Encoding::Utf8;
    if (fileStart.starts_with("\xFF\xFE"))
        return Encoding::Utf16Le;
    if (fileStart.starts_with("\xFE\xFF"))
        return Encoding::Utf16Be;
    return Encoding::Cp932;
}

ProfileFile::ProfileFile(std::string fileBytes)
    : encoding_(EncodingOf(fileBytes))
{
    if (encoding_ == Encoding::Utf8) {
        bodyStart_ = 3;
        text_ = std::move(fileBytes);
    } else if (encoding_ == Encoding::Utf16Le || encoding_ == Encoding::Utf16Be) {
        const bool bigEndian = encoding_ == Encoding::Utf16Be;
        std::string_view body = std::string_view(fileBytes).substr(2);
        if (body.size() % 2 != 0) {
            oddTail_ = std::string(body.substr(body.size() - 1));
            body.remove_suffix(1);
        }
        text_ = utf16::ToUtf8(body, bigEndian);
    } else {
        text_ = std::move(fileBytes);
    }
    parse();
}

// CP932 trail bytes are 0x40-0x7E and 0x80-0xFC and lead bytes 0x81 and up,
// so '=', CR, LF and the blanks are always characters of their own: a line's
// end, its first '=' and its leading blanks are found on the raw bytes. Only
// ']' (0x5D) can be a trail byte; see lastBracket. UTF-8 sequences hold no
// ASCII bytes at all.
ProfileFile::Line ProfileFile::scanLine(std::size_t start) const
{
    Line line;
    const char* const text = text_.data();
    std::size_t pos = start;
    while (pos < text_.size() && !IsLineBreak(text[pos]))
        ++pos;
    line.contentEnd = pos;
    line.end = pos;
    if (line.end < text_.size()) {
        const bool crlf = text[line.end] == '\r' && line.end + 1 < text_.size() && text[line.end + 1] == '\n';
        line.end += crlf ? 2 : 1;
    }

    const auto trim = [&](std::size_t& begin, std::size_t& end) {
        while (begin < end && IsBlank(text[begin]))
            ++begin;
        while (end > begin && IsBlank(text[end - 1]))
            --end;
    };
    std::size_t first = start;
    while (first < line.contentEnd && IsBlank(text[first]))
        ++first;
    if (first < line.contentEnd && text[first] == '[') {
        // A header's name runs to the last ']' of the line; without one the
        // line is neither a header nor a key.
        const std::size_t bracket = lastBracket(first + 1, line.contentEnd);
        if (bracket != std::string::npos) {
            line.kind = Line::Kind::Header;
            line.nameBegin = first + 1;
            line.nameEnd = bracket;
            trim(line.nameBegin, line.nameEnd);
        }
        return line;
    }
    const void* equals = std::memchr(text + start, '=', line.contentEnd - start);
    if (equals == nullptr)
        return line;
    line.kind = Line::Kind::Key;
    line.equals = static_cast<std::size_t>(static_cast<const char*>(equals) - text);
    line.nameBegin = start;
    line.nameEnd = line.equals;
    trim(line.nameBegin, line.nameEnd);
    line.valueBegin = line.equals + 1;
    line.valueEnd = line.contentEnd;
    while (line.valueEnd > line.valueBegin && (IsBlank(text[line.valueEnd - 1]) || text[line.valueEnd - 1] == kEndOfFileMark))
        --line.valueEnd;
    trim(line.valueBegin, line.valueEnd);
    return line;
}

std::vector<std::string> ProfileFile::sectionNames() const
{
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    const auto add = [&](std::string name) {
        std::string folded = name;
        FoldAscii(folded);
        if (seen.insert(std::move(folded)).second)
            names.push_back(std::move(name));
    };
    for (std::size_t i = 1; i < sections_.size(); ++i) {
        const Line line = scanLine(sections_[i].start);
        const std::string_view raw(text_.data() + line.nameBegin, line.nameEnd - line.nameBegin);
        add(needsDecoding(raw) ? cp932::Decode(raw) : std::string(raw));
    }
    for (const LaterValue& later : laterOrder_)
        if (!later.removal)
            add(later.section);
    return names;
}

std::size_t ProfileFile::lastBracket(std::size_t begin, std::size_t end) const
{
    std::size_t found = std::string::npos;
    const std::string_view line(text_.data(), end);
    for (std::size_t pos = begin; pos < end;) {
        const auto c = static_cast<unsigned char>(text_[pos]);
        if (c == ']')
            found = pos;
        // In CP932 only a byte from 0x81 up can start a double-byte character.
        pos += encoding_ == Encoding::Cp932 && c >= 0x81 ? cp932::CharLength(line, pos) : 1;
    }
    return found;
}

bool ProfileFile::needsDecoding(std::string_view raw) const
{
    return encoding_ == Encoding::Cp932 && !IsAscii(raw);
}

std::string ProfileFile::foldFileName(std::size_t begin, std::size_t end) const
{
    const std::string_view raw(text_.data() + begin, end - begin);
    std::string name = needsDecoding(raw) ? cp932::Decode(raw) : std::string(raw);
    FoldAscii(name);
    return name;
}

std::uint32_t ProfileFile::hashFileName(std::size_t begin, std::size_t end) const
{
    const std::string_view raw(text_.data() + begin, end - begin);
    return needsDecoding(raw) ? HashName(cp932::Decode(raw)) : HashName(raw);
}

bool ProfileFile::fileNameEquals(std::size_t begin, std::size_t end, std::string_view folded) const
{
    const std::string_view raw(text_.data() + begin, end - begin);
    return needsDecoding(raw) ? EqualFolded(cp932::Decode(raw), folded) : EqualFolded(raw, folded);
}

std::string ProfileFile::foldCallerName(std::string_view name) const
{
    // A name is looked up as it would be written, so that a character the
    // code page cannot hold finds the '?' it was stored as.
    std::string folded = encoding_ == Encoding::Cp932 && !IsAscii(name)
        ? cp932::Decode(cp932::Encode(name)) : std::string(name);
    FoldAscii(folded);
    return folded;
}

std::string ProfileFile::encodeText(std::string_view utf8) const
{
    return encoding_ == Encoding::Cp932 ? cp932::Encode(utf8) : std::string(utf8);
}

std::size_t ProfileFile::sectionEnd(std::size_t index) const
{
    return index + 1 < sections_.size() ? sections_[index + 1].start : text_.size();
}

void ProfileFile::parse()
{
    sections_.clear();
    sectionByName_.clear();
    const char* const text = text_.data();
    const std::size_t size = text_.size();

    // New lines take the ending of the file's first line.
    eol_ = "\r\n";
    for (std::size_t pos = bodyStart_; pos < size; ++pos) {
        if (IsLineBreak(text[pos])) {
            eol_ = text[pos] == '\n' ? "\n" : pos + 1 < size && text[pos + 1] == '\n' ? "\r\n" : "\r";
            break;
        }
    }

    sections_.emplace_back(bodyStart_, bodyStart_, false);
    // A header is a line whose first byte past its blanks is '[' (it cannot be
    // a trail byte there: blanks and line breaks are no lead bytes).
    std::vector<std::pair<std::size_t, std::size_t>> names; // of the headers, in file order
    for (std::size_t pos = bodyStart_; pos < size;) {
        const void* bracket = std::memchr(text + pos, '[', size - pos);
        if (bracket == nullptr)
            break;
        const auto at = static_cast<std::size_t>(static_cast<const char*>(bracket) - text);
        std::size_t lineStart = at;
        while (lineStart > bodyStart_ && IsBlank(text[lineStart - 1]))
            --lineStart;
        if (lineStart > bodyStart_ && !IsLineBreak(text[lineStart - 1])) {
            pos = at + 1;
            continue;
        }
        const Line line = scanLine(lineStart);
        if (line.kind == Line::Kind::Header) {
            sections_.emplace_back(lineStart, line.end, false);
            names.emplace_back(line.nameBegin, line.nameEnd);
        }
        pos = line.end;
    }
    sections_.shrink_to_fit();

    // Keys above the first header make the empty-named section, ahead of any
    // "[]" header.
    const std::size_t topEnd = sections_.size() > 1 ? sections_[1].start : size;
    for (std::size_t pos = bodyStart_; pos < topEnd;) {
        const Line line = scanLine(pos);
        if (line.kind == Line::Kind::Key) {
            sectionByName_.emplace(std::string(), 0);
            break;
        }
        pos = line.end;
    }

    sectionByName_.reserve(names.size() + 1);
    for (std::size_t i = 0; i < names.size(); ++i)
        sectionByName_.emplace(foldFileName(names[i].first, names[i].second), static_cast<std::uint32_t>(i + 1));
}

void ProfileFile::indexSection(std::size_t index) const
{
    Section& section = sections_[index];
    if (section.indexed)
        return;
    section.indexed = true;
    const std::size_t end = sectionEnd(index);
    std::size_t pos = section.start;
    if (index > 0)
        pos = scanLine(pos).end; // the header line

    std::vector<Slot> keys;
    for (; pos < end;) {
        const Line line = scanLine(pos);
        if (line.kind == Line::Kind::Key) {
            keys.push_back(Slot{static_cast<std::uint32_t>(pos - section.start), hashFileName(line.nameBegin, line.nameEnd)});
            section.insertAt = static_cast<std::uint32_t>(line.end);
        }
        pos = line.end;
    }
    if (keys.empty())
        return;
    section.slots.assign(SlotsFor(keys.size()), Slot{kEmpty, 0});
    for (const Slot& key : keys) {
        const Line line = scanLine(section.start + key.line);
        std::size_t i = SlotFor(key.hash, section.slots.size());
        bool repeated = false;
        for (; section.slots[i].line != kEmpty; i = i + 1 == section.slots.size() ? 0 : i + 1) {
            const Slot& slot = section.slots[i];
            if (slot.hash != key.hash)
                continue;
            const Line other = scanLine(section.start + slot.line);
            if (fileNameEquals(other.nameBegin, other.nameEnd, foldFileName(line.nameBegin, line.nameEnd))) {
                repeated = true; // an earlier line of the same name wins
                break;
            }
        }
        if (!repeated) {
            section.slots[i] = key;
            ++section.keyCount;
        }
    }
}

std::optional<std::uint32_t> ProfileFile::findKey(std::size_t index, std::string_view foldedKey) const
{
    indexSection(index);
    const Section& section = sections_[index];
    const std::vector<Slot>& slots = section.slots;
    if (slots.empty())
        return std::nullopt;
    const std::uint32_t hash = HashName(foldedKey);
    for (std::size_t i = SlotFor(hash, slots.size());; i = i + 1 == slots.size() ? 0 : i + 1) {
        const Slot& slot = slots[i];
        if (slot.line == kEmpty)
            return std::nullopt;
        if (slot.hash != hash)
            continue;
        const std::uint32_t lineStart = section.start + slot.line;
        const Line line = scanLine(lineStart);
        if (fileNameEquals(line.nameBegin, line.nameEnd, foldedKey))
            return lineStart;
    }
}

void ProfileFile::addKey(std::size_t index, std::string_view foldedKey, std::uint32_t line)
{
    Section& section = sections_[index];
    if ((section.keyCount + 1) * 4 > section.slots.size() * 3) {
        std::vector<Slot> grown(SlotsFor((section.keyCount + 1) * 3 / 2 + 2), Slot{kEmpty, 0});
        for (const Slot& slot : section.slots) {
            if (slot.line == kEmpty)
                continue;
            std::size_t i = SlotFor(slot.hash, grown.size());
            while (grown[i].line != kEmpty)
                i = i + 1 == grown.size() ? 0 : i + 1;
            grown[i] = slot;
        }
        section.slots.swap(grown);
    }
    const std::uint32_t hash = HashName(foldedKey);
    std::size_t i = SlotFor(hash, section.slots.size());
    while (section.slots[i].line != kEmpty)
        i = i + 1 == section.slots.size() ? 0 : i + 1;
    section.slots[i] = Slot{line - section.start, hash};
    ++section.keyCount;
}

std::optional<std::string> ProfileFile::read(std::string_view section, std::string_view key) const
{
    const std::string foldedSection = foldCallerName(section);
    const std::string foldedKey = foldCallerName(key);
    if (!laterByName_.empty()) {
        const auto later = laterByName_.find(foldedSection + '\0' + foldedKey);
        if (later != laterByName_.end()) {
            const LaterValue& noted = laterOrder_[later->second];
            if (noted.removal)
                return std::nullopt;
            return ShapeValue(noted.stored, encoding_);
        }
    }
    const auto found = sectionByName_.find(foldedSection);
    if (found == sectionByName_.end())
        return std::nullopt;
    const auto lineStart = findKey(found->second, foldedKey);
    if (!lineStart)
        return std::nullopt;
    const Line line = scanLine(*lineStart);
    return ShapeValue(std::string_view(text_.data() + line.valueBegin, line.valueEnd - line.valueBegin), encoding_);
}

std::string ProfileFile::ShapeValue(std::string_view value, Encoding encoding)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    if (encoding == Encoding::Cp932)
        return cp932::Decode(value.substr(0, cp932::CutOnCharBoundary(value, kMaxValueBytes)));
    std::size_t length = std::min(value.size(), kMaxValueBytes);
    if (length < value.size())
        while (length > 0 && (static_cast<unsigned char>(value[length]) & 0xC0) == 0x80)
            --length;
    return std::string(value.substr(0, length));
}

std::string ProfileFile::ShapeDefault(std::string_view utf8, Encoding encoding)
{
    const std::string stored = encoding == Encoding::Cp932 ? cp932::Encode(utf8) : std::string(utf8);
    std::string_view value = stored;
    while (!value.empty() && (IsBlank(value.back()) || value.back() == kEndOfFileMark))
        value.remove_suffix(1);
    return ShapeValue(value, encoding);
}

void ProfileFile::reserveFor(std::size_t newSize)
{
    // Grow by a little: doubling would hold room for a second copy of a
    // large file for the rest of the run. The text moves into a new string
    // because reserve() on a full one at least doubles it (libstdc++).
    if (newSize <= text_.capacity())
        return;
    std::string grown;
    grown.reserve(newSize + newSize / 64 + 256);
    grown.append(text_);
    text_.swap(grown);
}

void ProfileFile::replaceText(std::size_t pos, std::size_t length, std::string_view replacement)
{
    reserveFor(text_.size() - length + replacement.size());
    text_.replace(pos, length, replacement);
    const std::int64_t delta = static_cast<std::int64_t>(replacement.size()) - static_cast<std::int64_t>(length);
    if (delta == 0)
        return;
    const auto shift = [&](std::uint32_t& offset) {
        if (offset >= pos)
            offset = static_cast<std::uint32_t>(offset + delta);
    };
    // Key lines are held relative to their section's start: only the section
    // the edit falls in has lines to shift; the sections behind it move whole.
    std::size_t edited = 0;
    for (std::size_t i = 1; i < sections_.size(); ++i) {
        if (sections_[i].start < pos)
            edited = i;
        else
            shift(sections_[i].start);
    }
    for (Section& section : sections_)
        shift(section.insertAt);
    Section& section = sections_[edited];
    for (Slot& slot : section.slots)
        if (slot.line != kEmpty && section.start + slot.line >= pos)
            slot.line = static_cast<std::uint32_t>(slot.line + delta);
}

void ProfileFile::set(std::string_view section, std::string_view key, std::string_view value)
{
    settle();
    setNow(section, key, value);
}

void ProfileFile::setLater(std::string_view section, std::string_view key, std::string_view value)
{
    // Such a key line reads back as another key, or as none (see scanLine).
    if (key.find('=') != std::string_view::npos || key.starts_with('[')) {
        set(section, key, value);
        return;
    }
    std::string stored = encodeText(value);
    // The line's value is read back trimmed as scanLine trims it.
    while (!stored.empty() && (IsBlank(stored.back()) || stored.back() == kEndOfFileMark))
        stored.pop_back();
    std::size_t lead = 0;
    while (lead < stored.size() && IsBlank(stored[lead]))
        ++lead;
    stored.erase(0, lead);
    const auto [at, added] = laterByName_.try_emplace(foldCallerName(section) + '\0' + foldCallerName(key), laterOrder_.size());
    if (!added && !laterOrder_[at->second].removal) {
        // Its line is there by the time this value would go in: only the
        // value changes.
        LaterValue& later = laterOrder_[at->second];
        later.value = value;
        later.stored = std::move(stored);
        return;
    }
    at->second = laterOrder_.size();
    laterOrder_.push_back(LaterValue{std::string(section), std::string(key), std::string(value), std::move(stored)});
}

void ProfileFile::removeLater(std::string_view section, std::string_view key)
{
    const std::string foldedSection = foldCallerName(section);
    const std::string foldedKey = foldCallerName(key);
    const std::string name = foldedSection + '\0' + foldedKey;
    const auto noted = laterByName_.find(name);
    if (noted == laterByName_.end()) {
        // Nothing to take out: a key neither in the text nor noted.
        const auto found = sectionByName_.find(foldedSection);
        if (found == sectionByName_.end() || !findKey(found->second, foldedKey))
            return;
    } else if (laterOrder_[noted->second].removal) {
        return; // removed already
    }
    laterByName_[name] = laterOrder_.size();
    laterOrder_.push_back(LaterValue{std::string(section), std::string(key), {}, {}, true});
}

void ProfileFile::settle()
{
    if (laterOrder_.empty())
        return;
    // A key's line goes where its first set would have put it; later sets
    // of the same key only change its value, so the last value is enough.
    std::vector<LaterValue> later;
    later.swap(laterOrder_);
    laterByName_.clear();
    // In runs, as the calls would have come: the values noted one after the
    // other go in together, then the removals from one section that follow
    // them come out together, and so on.
    for (std::size_t begin = 0; begin < later.size();) {
        std::size_t end = begin + 1;
        if (!later[begin].removal) {
            while (end < later.size() && !later[end].removal)
                ++end;
            settleValues(std::span<const LaterValue>(later).subspan(begin, end - begin));
        } else {
            const std::string section = foldCallerName(later[begin].section);
            std::unordered_set<std::string> keys{foldCallerName(later[begin].key)};
            while (end < later.size() && later[end].removal && foldCallerName(later[end].section) == section)
                keys.insert(foldCallerName(later[end++].key));
            removeKeys(later[begin].section, [&keys](std::string_view key) {
                std::string folded(key);
                FoldAscii(folded);
                return keys.count(folded) > 0;
            });
        }
        begin = end;
    }
}

void ProfileFile::settleValues(std::span<const LaterValue> later)
{
    if (later.size() < kSettleInOnePass) {
        for (const LaterValue& value : later)
            setNow(value.section, value.key, value.value);
        return;
    }
    settleInOnePass(later);
}

// Many values at once: each set would move the text behind it (a 50 MB file
// after a burst of presses: seconds), so the text is built anew in one pass
// with the same bytes. Values of keys present replace their values; new keys
// of a section go after its last key line, in the order noted, as each set
// would have put them one after the other; new sections go to the end, in
// the order noted, each with its keys.
void ProfileFile::settleInOnePass(std::span<const LaterValue> later)
{
    struct Splice {
        std::size_t pos;
        std::size_t length;
        int kind; // at the same place: a value replaced, then lines inserted, then the end appended
        std::string text;
    };
    std::vector<Splice> splices;
    std::unordered_map<std::size_t, std::vector<std::string>> newLines; // by section index
    std::vector<std::pair<std::string, std::string>> newSections; // header name, its key lines
    std::unordered_map<std::string, std::size_t> newSectionByName;
    const std::string eol(eol_);
    for (const LaterValue& value : later) {
        const std::string encodedValue = encodeText(value.value);
        const std::string line = encodeText(value.key) + '=' + encodedValue;
        const std::string foldedSection = foldCallerName(value.section);
        const auto found = sectionByName_.find(foldedSection);
        if (found == sectionByName_.end()) {
            const auto [at, added] = newSectionByName.try_emplace(foldedSection, newSections.size());
            if (added)
                newSections.emplace_back(encodeText(value.section), std::string());
            newSections[at->second].second += line + eol;
            continue;
        }
        if (const auto lineStart = findKey(found->second, foldCallerName(value.key))) {
            const Line old = scanLine(*lineStart);
            splices.push_back({old.equals + 1, old.contentEnd - old.equals - 1, 0, encodedValue});
            continue;
        }
        newLines[found->second].push_back(line);
    }
    bool endsOpen = text_.size() > bodyStart_ && !IsLineBreak(text_.back());
    for (auto& [index, lines] : newLines) {
        const std::size_t at = sections_[index].insertAt;
        // The line before may be the file's last one, without a line ending.
        const bool afterOpenLine = at > bodyStart_ && !IsLineBreak(text_[at - 1]);
        if (afterOpenLine && at == text_.size())
            endsOpen = true; // the last line stays open after these lines too
        else if (at == text_.size())
            endsOpen = false;
        // As setNow ends each line it inserts (a lone CR before an LF stays
        // apart from it).
        const std::string ending = eol_ == "\r" && at < text_.size() && text_[at] == '\n' ? "\r\n" : eol;
        std::string inserted;
        for (const std::string& line : lines)
            inserted += afterOpenLine ? eol + line : line + ending;
        splices.push_back({at, 0, 1, std::move(inserted)});
    }
    if (!newSections.empty()) {
        std::string appended = endsOpen ? eol : std::string();
        for (const auto& [name, lines] : newSections)
            appended += '[' + name + ']' + eol + lines;
        splices.push_back({text_.size(), 0, 2, std::move(appended)});
    }
    std::sort(splices.begin(), splices.end(),
              [](const Splice& a, const Splice& b) { return a.pos != b.pos ? a.pos < b.pos : a.kind < b.kind; });
    std::size_t grown = text_.size();
    for (const Splice& splice : splices)
        grown += splice.text.size() - splice.length;
    std::string rebuilt;
    rebuilt.reserve(grown + grown / 64 + 256);
    std::size_t copied = 0;
    for (const Splice& splice : splices) {
        rebuilt.append(text_, copied, splice.pos - copied);
        rebuilt += splice.text;
        copied = splice.pos + splice.length;
    }
    rebuilt.append(text_, copied, std::string::npos);
    text_.swap(rebuilt);
    parse();
}

void ProfileFile::setNow(std::string_view section, std::string_view key, std::string_view value)
{
    const std::string encodedValue = encodeText(value);
    const std::string foldedKey = foldCallerName(key);
    const auto found = sectionByName_.find(foldCallerName(section));
    if (found != sectionByName_.end()) {
        const std::size_t index = found->second;
        if (const auto lineStart = findKey(index, foldedKey)) {
            const Line line = scanLine(*lineStart);
            replaceText(line.equals + 1, line.contentEnd - line.equals - 1, encodedValue);
            return;
        }
        const std::size_t at = sections_[index].insertAt;
        // The line before may be the file's last one, without a line ending.
        const bool afterOpenLine = at > bodyStart_ && !IsLineBreak(text_[at - 1]);
        std::string inserted = encodeText(key) + '=' + encodedValue;
        // A lone CR ending just before an LF would join it into one CRLF
        // and swallow the blank line that LF ends.
        const std::string_view ending = eol_ == "\r" && at < text_.size() && text_[at] == '\n' ? "\r\n" : eol_;
        inserted = afterOpenLine ? std::string(eol_) + inserted : inserted + std::string(ending);
        replaceText(at, 0, inserted);
        const std::size_t lineStart = afterOpenLine ? at + eol_.size() : at;
        sections_[index].insertAt = static_cast<std::uint32_t>(at + inserted.size());
        addKey(index, foldedKey, static_cast<std::uint32_t>(lineStart));
        return;
    }
    std::string appended;
    if (text_.size() > bodyStart_ && !IsLineBreak(text_.back()))
        appended += eol_;
    const std::size_t headerStart = text_.size() + appended.size();
    appended += '[' + encodeText(section) + ']' + std::string(eol_);
    const std::size_t lineStart = text_.size() + appended.size();
    appended += encodeText(key) + '=' + encodedValue + std::string(eol_);
    reserveFor(text_.size() + appended.size());
    text_ += appended;
    sections_.emplace_back(headerStart, text_.size(), true);
    const std::size_t index = sections_.size() - 1;
    sectionByName_.emplace(foldCallerName(section), static_cast<std::uint32_t>(index));
    addKey(index, foldedKey, static_cast<std::uint32_t>(lineStart));
}

void ProfileFile::removeKeys(std::string_view section, const std::function<bool(std::string_view key)>& remove)
{
    settle();
    const auto found = sectionByName_.find(foldCallerName(section));
    if (found == sectionByName_.end())
        return;
    const std::size_t begin = sections_[found->second].start;
    const std::size_t end = sectionEnd(found->second);
    // Kept lines move up in place: the text is never copied whole.
    std::size_t kept = begin;
    for (std::size_t pos = begin; pos < end;) {
        const Line line = scanLine(pos);
        const bool drop = line.kind == Line::Kind::Key
            && remove(encoding_ == Encoding::Cp932
                          ? cp932::Decode(std::string_view(text_).substr(line.nameBegin, line.nameEnd - line.nameBegin))
                          : text_.substr(line.nameBegin, line.nameEnd - line.nameBegin));
        if (!drop) {
            // A kept line ending in a lone CR, now just before a line that
            // starts with LF, would join it into one CRLF and lose that line:
            // its CR becomes CRLF (there is room, as a line was dropped).
            if (kept != pos && kept > begin && text_[kept - 1] == '\r' && text_[pos] == '\n')
                text_[kept++] = '\n';
            if (kept != pos)
                std::memmove(text_.data() + kept, text_.data() + pos, line.end - pos);
            kept += line.end - pos;
        }
        pos = line.end;
    }
    text_.erase(kept, end - kept);
    // With its first lines gone, a Shift_JIS file could begin with bytes that
    // read as a byte-order mark, and every reader would then take it for
    // UTF-8 or UTF-16: a line ending ahead of them keeps the encoding.
    if (encoding_ == Encoding::Cp932 && EncodingOf(text_) != Encoding::Cp932)
        text_.insert(0, eol_);
    parse();
}

std::string_view ProfileFile::fileBytes(std::string& scratch)
{
    settle();
    if (encoding_ != Encoding::Utf16Le && encoding_ != Encoding::Utf16Be)
        return text_;
    const bool bigEndian = encoding_ == Encoding::Utf16Be;
    scratch = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    scratch += utf16::FromUtf8(text_, bigEndian);
    scratch += oddTail_;
    return scratch;
}

std::size_t ProfileFile::memoryBytes() const
{
    std::size_t bytes = text_.capacity() + oddTail_.capacity() + sections_.capacity() * sizeof(Section);
    for (const Section& section : sections_)
        bytes += section.slots.capacity() * sizeof(Slot);
    // Node, bucket and key of each entry of the section map.
    for (const auto& entry : sectionByName_)
        bytes += sizeof(void*) * 3 + sizeof(entry) + (entry.first.size() > 15 ? entry.first.capacity() + 1 : 0);
    for (const LaterValue& later : laterOrder_)
        bytes += sizeof later + sizeof(void*) * 3 + later.section.size() + later.key.size() * 2 + later.value.size()
            + later.stored.size() + later.section.size();
    return bytes;
}

} // namespace qorv
