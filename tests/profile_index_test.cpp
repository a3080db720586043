// The profile file's index takes shortcuts on raw bytes (headers found by
// their '[', key names by their '=') and indexes each section on its first
// lookup. These tests hold it against a plain reader that walks every line
// character by character, on tricky and on random files, through edits.

#include "profile/Cp932.h"
#include "profile/ProfileFile.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace qorv;

using Values = std::map<std::pair<std::string, std::string>, std::string>;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string Fold(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string Trim(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Every value a CP932 file holds, by folded, decoded section and key name,
// read the slow way: line by line, character by character.
Values ReferenceRead(const std::string& bytes)
{
    Values values;
    std::set<std::string> sections;
    std::string current;
    bool active = false;   // the current section is the first of its name
    bool inTop = true;     // above the first header
    bool topHasKeys = false;
    for (std::size_t pos = 0; pos < bytes.size();) {
        std::size_t end = pos;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        const std::string line = bytes.substr(pos, end - pos);
        pos = end + (end + 1 < bytes.size() && bytes[end] == '\r' && bytes[end + 1] == '\n' ? 2 : 1);

        std::vector<std::size_t> starts; // where each character of the line starts
        for (std::size_t i = 0; i < line.size(); i += cp932::CharLength(line, i))
            starts.push_back(i);
        std::size_t first = 0;
        while (first < line.size() && IsBlank(line[first]))
            ++first;
        if (first < line.size() && line[first] == '[') {
            std::optional<std::size_t> bracket;
            for (const std::size_t i : starts)
                if (i > first && line[i] == ']')
                    bracket = i;
            if (bracket) {
                current = Fold(cp932::Decode(Trim(line.substr(first + 1, *bracket - first - 1))));
                active = sections.insert(current).second;
                inTop = false;
            }
            continue;
        }
        std::optional<std::size_t> equals;
        for (const std::size_t i : starts)
            if (!equals && line[i] == '=')
                equals = i;
        if (!equals)
            continue;
        if (inTop && !topHasKeys) {
            topHasKeys = true;
            current.clear();
            active = sections.insert(current).second;
        }
        if (!active)
            continue;
        std::string value = Trim(line.substr(*equals + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        value = cp932::Decode(value.substr(0, cp932::CutOnCharBoundary(value, ProfileFile::kMaxValueBytes)));
        values.emplace(std::make_pair(current, Fold(cp932::Decode(Trim(line.substr(0, *equals))))), value);
    }
    return values;
}

// A name the program can ask for: one that survives being written as CP932.
bool CanBeAskedFor(const std::string& name)
{
    return cp932::Decode(cp932::Encode(name)) == name;
}

// Reads every name pair the file holds, and every section with every key
// name (mostly misses, and keys hidden in a repeated section), both ways.
void ExpectSameReads(const ProfileFile& file, const std::string& bytes, const std::string& label)
{
    const Values expected = ReferenceRead(bytes);
    std::set<std::string> sections{"", "missing"};
    std::set<std::string> keys{"missing"};
    for (const auto& [where, value] : expected) {
        sections.insert(where.first);
        keys.insert(where.second);
    }
    for (const std::string& section : sections) {
        for (const std::string& key : keys) {
            if (!CanBeAskedFor(section) || !CanBeAskedFor(key) || Trim(section) != section || Trim(key) != key)
                continue;
            const auto found = expected.find({section, key});
            EXPECT_EQ(file.read(section, key), found == expected.end() ? std::nullopt : std::optional(found->second))
                << label << ": [" << section << "] " << key;
        }
    }
}

TEST(ProfileIndex, RawByteShortcutsReadAsTheLineByLineReader)
{
    const std::string kChoonpu = "\x81\x5B"; // ー: trail byte '['
    const std::string kZo = "\x83\x5D";      // ゾ: trail byte ']'
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"'[' as a trail byte at a line's start", "[s]\n" + kChoonpu + "]=1\nk=2\n"},
        {"'[' inside a value is no header", "[s]\nk=[t]\nj=1\n"},
        {"'[' inside a key name is no header", "[s]\na[t]=1\nj=2\n"},
        {"header after blanks", "[s]\nk=1\n \t[t]\nk=2\n"},
        {"'[' without ']' is no header and no key", "[s]\n[t=1\nk=2\n"},
        {"']' only as a trail byte is no header", "[s]\n[" + kZo + "\nk=2\n"},
        {"header ending in a trail-byte ']'", "[s]\nk=1\n[a]" + kZo + "\nk=2\n"},
        {"lone lead byte before '=' and '['", "[s]\n\x81=1\n\x81[t]\nj=2\n"},
        {"'[]' header is the empty section when nothing is above the first header", "; c\n[]\nk=1\n"},
        {"keys above the first header hide a later '[]'", "k=top\n[]\nk=2\nj=3\n"},
        {"only lines without '=' above a '[]'", "x\n[\n[]\nk=1\n"},
        {"a file of keys and no header", "a=1\r\nb=2\r\na=3"},
        {"header on the last line, no ending", "[s]\nk=1\n[t]"},
        {"repeated sections, some sections empty", "[s]\n[t]\nk=1\n[S]\nk=2\nj=3\n[t]\nj=4\n"},
        {"CR, LF and CR LF, empty lines", "\r\n[s]\r\rk=1\n\n\r\n[t]\n\rk=2\r"},
    };
    for (const auto& c : cases)
        ExpectSameReads(ProfileFile(c.file), c.file, c.name);
}

// Random lines built from the bytes that matter: brackets, '=', blanks, the
// three line endings, quotes, letters in both cases, trail bytes '[' ']' '\',
// a lone lead byte and a byte that is no character.
std::string RandomFile(std::mt19937& random)
{
    static const char* const pieces[] = {"[", "]", "=", " ", "\t", "\"", "'", "a", "B", "k", "K", "s",
                                         "\x81\x5B", "\x83\x5D", "\x95\x5C", "\x81", "\xA0", "\xB6"};
    static const char* const names[] = {"s", "S", "t", "", "\x83\x5D", "a]b", " s "};
    static const char* const endings[] = {"\r\n", "\n", "\r"};
    static const char* const indents[] = {"", " ", "\t"};
    const auto pick = [&](const auto& table) { return std::string(table[random() % std::size(table)]); };
    const auto junk = [&] {
        std::string text;
        for (unsigned n = random() % 4; n > 0; --n)
            text += pick(pieces);
        return text;
    };
    std::string file;
    for (unsigned lines = 1 + random() % 30; lines > 0; --lines) {
        switch (random() % 4) {
        case 0:
            file += pick(indents) + "[" + pick(names) + "]" + junk();
            break;
        case 1:
        case 2:
            file += pick(names) + junk() + "=" + junk();
            break;
        default:
            file += junk();
            break;
        }
        if (lines > 1 || random() % 2)
            file += pick(endings);
    }
    return file;
}

TEST(ProfileIndex, RandomFilesReadAsTheLineByLineReader)
{
    std::mt19937 random(2024);
    for (int n = 0; n < 400; ++n) {
        const std::string bytes = RandomFile(random);
        ExpectSameReads(ProfileFile(bytes), bytes, "random file " + std::to_string(n));
    }
}

// Edits shift the offsets of sections indexed before them and of sections not
// indexed yet; each must still find its own lines, and the saved bytes must
// read as the values written.
TEST(ProfileIndex, EditsKeepIndexedAndUnindexedSectionsRight)
{
    const std::string initial = "top=0\r\n[a]\r\nk=1\r\n\r\n[b]\r\n[A]\r\nk=hidden\r\n[c]\r\nk=\x95\x5C\r\n"
                                "[d]\r\nS0-0=00:01:02\r\n[e]\r\nk=last";
    const std::string sections[] = {"", "a", "A", "b", "c", "d", "e", "f", "ゾ"};
    const std::string keys[] = {"k", "K", "top", "S0-0", "W0", "ソ"};
    const std::string values[] = {"", "1", "00:01:02", "表示ソ", std::string(300, 'x')};
    std::mt19937 random(11);
    ProfileFile file(initial);
    Values model = ReferenceRead(initial);
    for (int step = 0; step < 600; ++step) {
        const std::string& section = sections[random() % std::size(sections)];
        const std::string& key = keys[random() % std::size(keys)];
        if (random() % 2) {
            const std::string& value = values[random() % std::size(values)];
            file.set(section, key, value);
            model[{Fold(section), Fold(key)}] = value.substr(0, ProfileFile::kMaxValueBytes);
        } else {
            const auto found = model.find({Fold(section), Fold(key)});
            EXPECT_EQ(file.read(section, key), found == model.end() ? std::nullopt : std::optional(found->second))
                << "step " << step << ": [" << section << "] " << key;
        }
    }
    std::string scratch;
    const std::string saved(file.fileBytes(scratch));
    EXPECT_EQ(ReferenceRead(saved), model);
    EXPECT_NE(saved.find("[A]\r\nk=hidden\r\n"), std::string::npos);
    ExpectSameReads(file, saved, "after the edits");
}

// Values set through setLater read as those set through set at every step,
// on random files, and the text they settle into is byte for byte the one
// the same calls of set make.
TEST(ProfileIndex, SetLaterReadsAndSavesAsSet)
{
    const std::string sections[] = {"", "s", "S", "t", "a]b", "new", "ゾ", "\U0001F600"};
    // (Key names with '=' or starting with '[' are refused before they reach
    // the file: KeyNameProblem.)
    const std::string keys[] = {"k", "K", "S0-0", "ソ", "\U0001F600"};
    const std::string values[] = {"", "1", "'q'", "\"q\"", "表示ソ", std::string(300, 'x'), "\U0001F600"};
    std::mt19937 random(7);
    for (int n = 0; n < 300; ++n) {
        const std::string bytes = RandomFile(random);
        ProfileFile now{std::string(bytes)};
        ProfileFile later{std::string(bytes)};
        // Odd files take many values before they settle: the text is then
        // built anew in one pass.
        const bool many = n % 2 == 1;
        for (int step = 0; step < (many ? 160 : 40); ++step) {
            const std::string& section = sections[random() % std::size(sections)];
            const std::string& key = keys[random() % std::size(keys)];
            if (random() % 2) {
                const std::string& value = values[random() % std::size(values)];
                now.set(section, key, value);
                later.setLater(section, key, value);
            } else {
                ASSERT_EQ(later.read(section, key), now.read(section, key))
                    << "file " << n << " step " << step << ": [" << section << "] " << key;
            }
            if (!many && random() % 25 == 0)
                later.settle();
        }
        std::string scratchNow;
        std::string scratchLater;
        ASSERT_EQ(later.fileBytes(scratchLater), now.fileBytes(scratchNow)) << "file " << n;
        EXPECT_EQ(later.laterValueCount(), 0u);
    }
}

// Removals noted beside the text (removeLater) read as removeKeys leaves
// the file at every step, mixed with values noted before and after them,
// and settle into the bytes that set and removeKeys give in the same order:
// a key removed and set again goes where a new key goes, a removal of a key
// that is not there changes nothing, every line of a repeated key goes.
TEST(ProfileIndex, RemoveLaterReadsAndSavesAsRemoveKeys)
{
    const std::string sections[] = {"", "s", "S", "t", "new", "ゾ"};
    const std::string keys[] = {"k", "K", "S0-0", "ソ", "n1", "n2"};
    const std::string values[] = {"", "1", "表示ソ", std::string(300, 'x')};
    std::mt19937 random(31);
    for (int n = 0; n < 300; ++n) {
        const std::string bytes = RandomFile(random);
        ProfileFile now{std::string(bytes)};
        ProfileFile later{std::string(bytes)};
        const bool many = n % 2 == 1; // enough values in a run to settle in one pass
        for (int step = 0; step < (many ? 160 : 40); ++step) {
            const std::string& section = sections[random() % std::size(sections)];
            const std::string& key = keys[random() % std::size(keys)];
            const unsigned action = random() % 5;
            if (action < 2) {
                const std::string& value = values[random() % std::size(values)];
                now.set(section, key, value);
                later.setLater(section, key, value);
            } else if (action == 2 && (!many || random() % 8 == 0)) {
                now.removeKeys(section, [&](std::string_view name) { return Fold(std::string(name)) == Fold(key); });
                later.removeLater(section, key);
            } else {
                ASSERT_EQ(later.read(section, key), now.read(section, key))
                    << "file " << n << " step " << step << ": [" << section << "] " << key;
            }
            if (!many && random() % 25 == 0)
                later.settle();
        }
        std::string scratchNow;
        std::string scratchLater;
        ASSERT_EQ(later.fileBytes(scratchLater), now.fileBytes(scratchNow)) << "file " << n;
        EXPECT_EQ(later.laterValueCount(), 0u);
    }
}

// The places where a text built in one pass could differ from set after
// set: a last line without a line ending (a key's, a header's, an empty
// value's), new keys and new sections behind it, a key replaced right where
// new lines go.
TEST(ProfileIndex, ManyValuesSettledAtOnceGiveTheBytesOfSetAfterSet)
{
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"last key line open", "[a]\r\nk=1\r\n[s]\r\nk=1"},
        {"last line an open header", "[a]\r\nk=1\r\n[s]"},
        {"empty value on the open last line", "[s]\r\nk="},
        {"LF endings, blank lines", "[s]\nk=1\n\n[t]\nk=2\n\n"},
        {"keys above any header", "k=1\r\n[s]\r\n"},
        {"empty file", ""},
    };
    for (const auto& c : cases) {
        for (const bool newSectionFirst : {false, true}) {
            ProfileFile now{std::string(c.file)};
            ProfileFile later{std::string(c.file)};
            const auto both = [&](const std::string& section, const std::string& key, const std::string& value) {
                now.set(section, key, value);
                later.setLater(section, key, value);
            };
            if (newSectionFirst)
                both("new", "x", "1");
            both("s", "k", "");
            for (int i = 0; i < 20; ++i)
                both(i % 3 == 0 ? "" : "s", "n" + std::to_string(i), "v" + std::to_string(i));
            both("s", "k", "replaced");
            both("other", "y", "2");
            ASSERT_GE(later.laterValueCount(), 16u);
            std::string a;
            std::string b;
            EXPECT_EQ(later.fileBytes(b), now.fileBytes(a)) << c.name << (newSectionFirst ? ", new section first" : "");
        }
    }
}

// The text is held once: opening indexes nothing but the headers, and an
// edit that removes lines does not copy the text.
TEST(ProfileIndex, HoldsTheTextOncePlusOffsets)
{
    std::string lyric; // 表ゾあい four times
    for (int i = 0; i < 4; ++i)
        lyric += "\x95\x5C\x83\x5D\x82\xA0\x82\xA2";
    std::string bytes;
    for (int section = 0; section < 400; ++section) {
        bytes += "[52:37:" + std::to_string(section) + "]\r\n";
        for (int key = 0; key < 60; ++key)
            bytes += "W" + std::to_string(key) + "=" + lyric + "\r\n";
    }
    const std::string read = cp932::Decode(lyric);
    ProfileFile file{std::string(bytes)};
    const std::size_t opened = file.memoryBytes();
    EXPECT_LT(opened, bytes.size() + bytes.size() / 8);
    for (int section = 0; section < 400; ++section)
        ASSERT_EQ(file.read("52:37:" + std::to_string(section), "W59"), read) << section;
    const std::size_t indexed = file.memoryBytes();
    EXPECT_LT(indexed, bytes.size() * 2);
    // New lines grow the text by a little, never to room for a second copy.
    file.set("52:37:3", "W60", "v");
    EXPECT_LT(file.memoryBytes(), indexed + bytes.size() / 8);
    file.set("52:37:400", "W0", "v");
    EXPECT_LT(file.memoryBytes(), indexed + bytes.size() / 8);
    const std::size_t edited = file.memoryBytes();
    file.removeKeys("52:37:7", [](std::string_view key) { return key != "W0"; });
    EXPECT_LE(file.memoryBytes(), edited);
    EXPECT_EQ(file.read("52:37:7", "W0"), read);
    EXPECT_EQ(file.read("52:37:7", "W1"), std::nullopt);
    EXPECT_EQ(file.read("52:37:8", "W1"), read);
}

} // namespace
