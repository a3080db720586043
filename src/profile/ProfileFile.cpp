#include "profile/ProfileFile.h"

#include "profile/Cp932.h"
#include "profile/Utf16.h"

#include <algorithm>
#include <limits>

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

void FoldAscii(std::string& text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
}

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::uint32_t HashName(std::size_t section, std::string_view folded)
{
    std::uint32_t hash = 2166136261u ^ static_cast<std::uint32_t>(section * 0x9E3779B1u);
    for (const char c : folded) {
        hash ^= static_cast<unsigned char>(c);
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

// Maps a hash onto [0, size) without a division and for any size.
std::size_t SlotFor(std::uint32_t hash, std::size_t size)
{
    return static_cast<std::size_t>((static_cast<std::uint64_t>(hash) * size) >> 32);
}

} // namespace

ProfileFile::ProfileFile(std::string fileBytes)
{
    const auto startsWith = [&](std::string_view bom) { return std::string_view(fileBytes).starts_with(bom); };
    if (startsWith("\xEF\xBB\xBF")) {
        encoding_ = Encoding::Utf8;
        bodyStart_ = 3;
        text_ = std::move(fileBytes);
    } else if (startsWith("\xFF\xFE") || startsWith("\xFE\xFF")) {
        const bool bigEndian = fileBytes[0] == '\xFE';
        encoding_ = bigEndian ? Encoding::Utf16Be : Encoding::Utf16Le;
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

std::size_t ProfileFile::charLength(std::size_t pos) const
{
    // UTF-8 needs no care: its multi-byte sequences hold no ASCII bytes.
    return encoding_ == Encoding::Cp932 ? cp932::CharLength(text_, pos) : 1;
}

ProfileFile::Line ProfileFile::scanLine(std::size_t start) const
{
    Line line;
    std::size_t pos = start;
    std::size_t equals = std::string::npos;
    std::size_t lastBracket = std::string::npos;
    while (pos < text_.size() && !IsLineBreak(text_[pos])) {
        if (text_[pos] == '=' && equals == std::string::npos)
            equals = pos;
        if (text_[pos] == ']')
            lastBracket = pos;
        pos += charLength(pos);
    }
    line.contentEnd = std::min(pos, text_.size());
    line.end = line.contentEnd;
    if (line.end < text_.size()) {
        const bool crlf = text_[line.end] == '\r' && line.end + 1 < text_.size() && text_[line.end + 1] == '\n';
        line.end += crlf ? 2 : 1;
    }

    const auto trim = [&](std::size_t& begin, std::size_t& end) {
        while (begin < end && IsBlank(text_[begin]))
            ++begin;
        while (end > begin && IsBlank(text_[end - 1]))
            --end;
    };
    std::size_t first = start;
    while (first < line.contentEnd && IsBlank(text_[first]))
        ++first;
    if (first < line.contentEnd && text_[first] == '[') {
        // A header's name runs to the last ']' of the line; without one the
        // line is neither a header nor a key.
        if (lastBracket != std::string::npos && lastBracket > first) {
            line.kind = Line::Kind::Header;
            line.nameBegin = first + 1;
            line.nameEnd = lastBracket;
            trim(line.nameBegin, line.nameEnd);
        }
        return line;
    }
    if (equals == std::string::npos)
        return line;
    line.kind = Line::Kind::Key;
    line.equals = equals;
    line.nameBegin = start;
    line.nameEnd = equals;
    trim(line.nameBegin, line.nameEnd);
    line.valueBegin = equals + 1;
    line.valueEnd = line.contentEnd;
    trim(line.valueBegin, line.valueEnd);
    return line;
}

std::string ProfileFile::foldFileName(std::size_t begin, std::size_t end) const
{
    const std::string_view raw(text_.data() + begin, end - begin);
    std::string name = encoding_ == Encoding::Cp932 && !IsAscii(raw) ? cp932::Decode(raw) : std::string(raw);
    FoldAscii(name);
    return name;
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
    slots_.assign(16, Slot{kEmpty, 0});
    keyCount_ = 0;
    eol_ = "\r\n";
    bool eolSeen = false;

    sections_.push_back(Section{static_cast<std::uint32_t>(bodyStart_), static_cast<std::uint32_t>(bodyStart_)});
    bool indexed = false; // keys above the first header make the empty-named section
    bool topHasKeys = false;
    std::size_t pos = bodyStart_;
    while (pos < text_.size()) {
        const Line line = scanLine(pos);
        if (!eolSeen && line.end > line.contentEnd) {
            // New lines take the ending of the file's first line.
            eol_ = line.end - line.contentEnd == 2 ? "\r\n" : text_[line.contentEnd] == '\n' ? "\n" : "\r";
            eolSeen = true;
        }
        if (line.kind == Line::Kind::Header) {
            sections_.push_back(Section{static_cast<std::uint32_t>(pos), static_cast<std::uint32_t>(line.end)});
            indexed = sectionByName_.emplace(foldFileName(line.nameBegin, line.nameEnd),
                                             static_cast<std::uint32_t>(sections_.size() - 1)).second;
        } else if (line.kind == Line::Kind::Key) {
            if (sections_.size() == 1 && !topHasKeys) {
                topHasKeys = true;
                indexed = sectionByName_.emplace(std::string(), 0).second;
            }
            if (indexed) {
                const std::size_t section = sections_.size() - 1;
                const std::string key = foldFileName(line.nameBegin, line.nameEnd);
                if (!findKey(section, key))
                    addKey(section, key, static_cast<std::uint32_t>(pos));
                sections_[section].insertAt = static_cast<std::uint32_t>(line.end);
            }
        }
        pos = line.end;
    }
    // The table grew by doubling; settle it at three quarters full.
    rehash(keyCount_ * 4 / 3 + 16);
}

void ProfileFile::rehash(std::size_t size)
{
    std::vector<Slot> old(size, Slot{kEmpty, 0});
    old.swap(slots_);
    for (const Slot& slot : old) {
        if (slot.line == kEmpty)
            continue;
        std::size_t i = SlotFor(slot.hash, slots_.size());
        while (slots_[i].line != kEmpty)
            i = i + 1 == slots_.size() ? 0 : i + 1;
        slots_[i] = slot;
    }
}

std::optional<std::uint32_t> ProfileFile::findKey(std::size_t section, const std::string& foldedKey) const
{
    const std::uint32_t hash = HashName(section, foldedKey);
    const std::size_t begin = sections_[section].start;
    const std::size_t end = sectionEnd(section);
    for (std::size_t i = SlotFor(hash, slots_.size());; i = i + 1 == slots_.size() ? 0 : i + 1) {
        const Slot& slot = slots_[i];
        if (slot.line == kEmpty)
            return std::nullopt;
        if (slot.hash != hash || slot.line < begin || slot.line >= end)
            continue;
        const Line line = scanLine(slot.line);
        if (foldFileName(line.nameBegin, line.nameEnd) == foldedKey)
            return slot.line;
    }
}

void ProfileFile::addKey(std::size_t section, const std::string& foldedKey, std::uint32_t line)
{
    if ((keyCount_ + 1) * 5 > slots_.size() * 4)
        rehash(slots_.size() * 2);
    const std::uint32_t hash = HashName(section, foldedKey);
    std::size_t i = SlotFor(hash, slots_.size());
    while (slots_[i].line != kEmpty)
        i = i + 1 == slots_.size() ? 0 : i + 1;
    slots_[i] = Slot{line, hash};
    ++keyCount_;
}

std::optional<std::string> ProfileFile::read(std::string_view section, std::string_view key) const
{
    const auto found = sectionByName_.find(foldCallerName(section));
    if (found == sectionByName_.end())
        return std::nullopt;
    const auto lineStart = findKey(found->second, foldCallerName(key));
    if (!lineStart)
        return std::nullopt;
    const Line line = scanLine(*lineStart);
    std::string_view value(text_.data() + line.valueBegin, line.valueEnd - line.valueBegin);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    if (encoding_ == Encoding::Cp932)
        return cp932::Decode(value.substr(0, cp932::CutOnCharBoundary(value, kMaxValueBytes)));
    std::size_t length = std::min(value.size(), kMaxValueBytes);
    if (length < value.size())
        while (length > 0 && (static_cast<unsigned char>(value[length]) & 0xC0) == 0x80)
            --length;
    return std::string(value.substr(0, length));
}

void ProfileFile::replaceText(std::size_t pos, std::size_t length, std::string_view replacement)
{
    // Grow by a little: doubling would hold room for a second copy of a
    // large file for the rest of the run.
    const std::size_t newSize = text_.size() - length + replacement.size();
    if (newSize > text_.capacity())
        text_.reserve(newSize + newSize / 64 + 256);
    text_.replace(pos, length, replacement);
    const std::int64_t delta = static_cast<std::int64_t>(replacement.size()) - static_cast<std::int64_t>(length);
    if (delta == 0)
        return;
    const auto shift = [&](std::uint32_t& offset) {
        if (offset != kEmpty && offset >= pos)
            offset = static_cast<std::uint32_t>(offset + delta);
    };
    for (Slot& slot : slots_)
        shift(slot.line);
    for (std::size_t i = 1; i < sections_.size(); ++i)
        shift(sections_[i].start);
    for (Section& section : sections_)
        shift(section.insertAt);
}

void ProfileFile::set(std::string_view section, std::string_view key, std::string_view value)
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
        inserted = afterOpenLine ? std::string(eol_) + inserted : inserted + std::string(eol_);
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
    text_ += appended;
    sections_.push_back(Section{static_cast<std::uint32_t>(headerStart), static_cast<std::uint32_t>(text_.size())});
    const std::size_t index = sections_.size() - 1;
    sectionByName_.emplace(foldCallerName(section), static_cast<std::uint32_t>(index));
    addKey(index, foldedKey, static_cast<std::uint32_t>(lineStart));
}

void ProfileFile::removeKeys(std::string_view section, const std::function<bool(std::string_view key)>& remove)
{
    const auto found = sectionByName_.find(foldCallerName(section));
    if (found == sectionByName_.end())
        return;
    const std::size_t begin = sections_[found->second].start;
    const std::size_t end = sectionEnd(found->second);
    std::string kept = text_.substr(0, begin);
    for (std::size_t pos = begin; pos < end;) {
        const Line line = scanLine(pos);
        const bool drop = line.kind == Line::Kind::Key
            && remove(encoding_ == Encoding::Cp932
                          ? cp932::Decode(std::string_view(text_).substr(line.nameBegin, line.nameEnd - line.nameBegin))
                          : text_.substr(line.nameBegin, line.nameEnd - line.nameBegin));
        if (!drop)
            kept.append(text_, pos, line.end - pos);
        pos = line.end;
    }
    kept.append(text_, end, std::string::npos);
    text_ = std::move(kept);
    parse();
}

std::string_view ProfileFile::fileBytes(std::string& scratch) const
{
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
    std::size_t bytes = text_.capacity() + oddTail_.capacity() + slots_.capacity() * sizeof(Slot)
        + sections_.capacity() * sizeof(Section);
    // Node, bucket and key of each entry of the section map.
    for (const auto& entry : sectionByName_)
        bytes += sizeof(void*) * 3 + sizeof(entry) + (entry.first.size() > 15 ? entry.first.capacity() + 1 : 0);
    return bytes;
}

} // namespace qorv
