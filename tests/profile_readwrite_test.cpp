/*
 * Runs INI reads, writes and section edits on real files in a scratch folder and compares the
 * results with exact bytes. Most tests are tables: a row's bytes go to disk, the call runs, and
 * the value returned or the file's whole new content is checked. Calls take and return UTF-8,
 * while the files are Shift_JIS unless a row says otherwise, so many rows cross between encodings.
 * The later tests reuse one path, so they also depend on the cached copy following the disk. The
 * tests that switch the save mode or the per-tick check set it back when done.
 */
#include "profile/Profile.h"
#include "profile/ProfileCache.h"
#include "profile/ProfileFile.h"
#include "profile/ProfileSaving.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace qorv;
using test::ReadBytes;
using test::ScratchFolder;
using test::WriteBytes;

// A parser that looks at single bytes would take these trail bytes for syntax. The header "[" +
// kZo + "]" is 5B 83 5D 5D, and only the second 5D is the bracket.
const std::string kHyo = "\x95\x5C"; // 表, trail byte '\'
const std::string kZo = "\x83\x5D";  // ゾ, trail byte ']'

// `file` holds raw bytes in the encoding under test; the other strings are UTF-8. An expected
// "dflt" means nothing was found, while "" means a key was found with an empty value.
struct ReadCase {
    const char* name;
    std::string file;
    std::string section;
    std::string key;
    std::string expected; // the default is "dflt"
};

TEST(ReadIniString, ReadsFilesMadeOnWindows)
{
    // 128 characters of two bytes make 256, one byte over the limit.
    const std::string longHyo = [] {
        std::string s;
        for (int i = 0; i < 128; ++i)
            s += "\x95\x5C";
        return s;
    }();
    // The 128th character would need byte 256, so 127 characters (254 bytes) remain. As UTF-8 they
    // take 381 bytes: the limit counts bytes of the file's encoding, not of the returned string.
    const std::string expectedHyo = [] {
        std::string s;
        for (int i = 0; i < 127; ++i)
            s += "表";
        return s;
    }();
    // Some rows depend on how the literal is spelled. The NUL-led section passes its length, 5,
    // because a plain literal would end at the NUL, and "\x1A" "b" is split because the hex escape
    // would otherwise take the b as a digit. In the invalid bytes row 0x81 is a lead byte but 0x20
    // cannot be its trail, so only 0x81 becomes U+FFFD and the blank survives.
    const ReadCase cases[] = {
        {"blanks around names and values", "[ Sec\t]\r\n  Key \t=  a b  \r\n", "Sec", "Key", "a b"},
        {"blanks in the call", "[Sec]\r\nKey=v\r\n", " Sec\t", "\tKey ", "v"},
        {"ASCII case ignored", "[SeC]\nKEY=v\n", "sec", "kEy", "v"},
        {"full-width letters keep their case", "[\x82\x60]\nk=v\n", "ａ", "k", "dflt"},
        {"first section wins, later one is hidden", "[s]\nk=1\n[S]\nk=2\nj=3\n", "s", "k", "1"},
        {"keys of a repeated section are not merged", "[s]\nk=1\n[S]\nk=2\nj=3\n", "s", "j", "dflt"},
        {"first key wins", "[s]\nk=1\nK=2\n", "s", "k", "1"},
        {"keys above the first header", "k=top\n[s]\nk=s\n", "", "k", "top"},
        {"header runs to the last ]", "[a]b] \nk=v\n", "a]b", "k", "v"},
        {"line without = is no key", "[s]\nk\n", "s", "k", "dflt"},
        {"key after a line without =", "[s]\nk\nk=v\n", "s", "k", "v"},
        {"value keeps later =", "[s]\nk=a=b\n", "s", "k", "a=b"},
        {"double quotes removed", "[s]\nk=\" q \"\n", "s", "k", " q "},
        {"single quotes removed", "[s]\nk='q'\n", "s", "k", "q"},
        {"mismatched quotes kept", "[s]\nk='q\"\n", "s", "k", "'q\""},
        {"CR line endings", "[s]\rj=1\rk=v\r", "s", "k", "v"},
        {"mixed line endings", "[s]\r\nj=1\nk=v\r[t]\n", "s", "k", "v"},
        {"last line without an ending", "[s]\nk=v", "s", "k", "v"},
        {"empty value wins over the default", "[s]\nk=\n", "s", "k", ""},
        {"missing section", "[s]\nk=v\n", "t", "k", "dflt"},
        {"missing key", "[s]\nk=v\n", "s", "j", "dflt"},
        {"NUL-led section is the empty one", "k=top\n", std::string("\0junk", 5), "k", "top"},
        {"0x5C trail in a value", "[s]\nk=" + kHyo + "\n", "s", "k", "表"},
        {"0x5D trail in a header", "[" + kZo + "]\nk=v\n", "ゾ", "k", "v"},
        {"0x5D trail ends a key name", "[s]\n" + kZo + "=v\n", "s", "ゾ", "v"},
        {"half-width kana", "[s]\n\xB6\xD7\xB5\xB9=\xB1\n", "s", "ｶﾗｵｹ", "ｱ"},
        {"invalid bytes read as U+FFFD", "[s]\nk=a\x81\x20z\n", "s", "k", "a\xEF\xBF\xBD z"},
        {"cut to 255 bytes on a character boundary", "[s]\nk=" + longHyo + "\n", "s", "k", expectedHyo},
        {"255 single bytes kept whole", "[s]\nk=" + std::string(255, 'x') + "yz\n", "s", "k", std::string(255, 'x')},
        {"UTF-8 file", "\xEF\xBB\xBF[表]\r\nキー=ゾ\r\n", "表", "キー", "ゾ"},
        {"UTF-16LE file", test::Utf16Bytes(u"[表]\r\nk=ゾ\r\n", false), "表", "k", "ゾ"},
        {"UTF-16BE file", test::Utf16Bytes(u"[表]\r\nk=ゾ\r\n", true), "表", "k", "ゾ"},
        {"Ctrl-Z ending the file ends no value", "[s]\r\nk=v\x1A", "s", "k", "v"},
        {"Ctrl-Z ending a value", "[s]\r\nk=v \x1A \r\nj=1\r\n", "s", "k", "v"},
        {"Ctrl-Z line at the end", "[s]\r\nk=v\r\n\x1A", "s", "k", "v"},
        {"Ctrl-Z inside a value kept", "[s]\r\nk=a\x1A" "b\r\n", "s", "k", "a\x1A" "b"},
    };
    ScratchFolder folder;
    int n = 0;
    for (const ReadCase& c : cases) {
        // Each row gets a path of its own, so no row can be answered from the cached copy of
        // another.
        const std::string path = folder.file("read" + std::to_string(n++) + ".ini");
        WriteBytes(path, c.file);
        EXPECT_EQ(ReadIniString(c.section, c.key, "dflt", path), c.expected) << c.name;
    }
}

// The default comes back as a stored value would: trailing blanks and a
// Ctrl-Z dropped, quotes removed, cut to 255 bytes of the file's encoding on a
// character boundary.
TEST(ReadIniString, DefaultIsShapedAsAStoredValue)
{
    const auto repeat = [](std::string_view text, int times) {
        std::string s;
        for (int i = 0; i < times; ++i)
            s += text;
        return s;
    };
    // Leading blanks survive here, although a read drops them from a stored value. The 255-byte
    // cut depends on the file: with no file, 128 characters count as 256 Shift_JIS bytes and 127
    // stay; in the UTF-8 file each takes three bytes, so 86 need 258 and 85 fill exactly 255.
    const struct {
        const char* name;
        std::string file; // "" for no file
        std::string defaultValue;
        std::string expected;
    } cases[] = {
        {"trailing blanks dropped", "", "100 \t ", "100"},
        {"leading blanks kept", "", "  100", "  100"},
        {"double quotes removed", "", "\" q \"", " q "},
        {"single quotes removed", "[s]\r\n", "'q'", "q"},
        {"mismatched quotes kept", "", "'q\"", "'q\""},
        {"Ctrl-Z at the end dropped", "", "v\x1A", "v"},
        {"256 bytes cut to 255", "", std::string(256, 'x'), std::string(255, 'x')},
        {"Shift_JIS: 128 double-byte characters cut to 127", "", repeat("表", 128), repeat("表", 127)},
        {"UTF-8 file: cut before a character that does not fit", "\xEF\xBB\xBF[s]\r\n", repeat("表", 86),
         repeat("表", 85)},
        {"Shift_JIS: what it cannot hold reads as ?", "", "😀", "?"},
        {"empty stays empty", "", "", ""},
    };
    ScratchFolder folder;
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = folder.file("default" + std::to_string(n++) + ".ini");
        if (!c.file.empty())
            WriteBytes(path, c.file);
        EXPECT_EQ(ReadIniString("s", "missing", c.defaultValue, path), c.expected) << c.name;
    }
}

// A path that cannot be read as a file is no error to the caller: a missing file and a folder both
// give the default.
TEST(ReadIniString, MissingOrUnreadableFileGivesTheDefault)
{
    ScratchFolder folder;
    EXPECT_EQ(ReadIniString("Config", "TimerInterval", "100", folder.file("qorv.ini")), "100");
    EXPECT_EQ(ReadIniString("Config", "TimerInterval", "100", folder.path()), "100"); // a folder
}

// An empty `before` means the file does not exist yet. `before` and `after` are whole files in raw
// bytes; `readBack` is UTF-8 and differs from `value` where blanks, line breaks or unmappable
// characters were changed on the way in.
struct WriteCase {
    const char* name;
    std::string before;
    std::string section, key, value;
    std::string after;
    std::string readBack;
};

TEST(WriteIniString, ChangesOneLineOrAddsOne)
{
    // New lines take the ending of the file's first line, with one exception. In
    // "[a]\rx=1\n\n[b]..." a key ending in a lone CR would stand right before the blank line's LF,
    // and the two would read as one CRLF, losing the blank line; so the key is written with CRLF.
    // If a CR follows instead, the lone CR stays. A key added after an unended last line leaves
    // the file unended, but a new section ends its last line.
    const WriteCase cases[] = {
        {"new file", "", "Sec", "Key", "Val", "[Sec]\r\nKey=Val\r\n", "Val"},
        {"replaces the value, keeps every other byte",
         "; note\r\n[s]\r\n\r\nk = old \r\nj=1\r\n", "s", "K", "new", "; note\r\n[s]\r\n\r\nk =new\r\nj=1\r\n", "new"},
        {"new key after the last key of its section", "[a]\nx=1\n\n[b]\ny=2\n", "A", "z", "3",
         "[a]\nx=1\nz=3\n\n[b]\ny=2\n", "3"},
        {"new key in a section without keys", "[a]\n[b]\n", "a", "k", "v", "[a]\nk=v\n[b]\n", "v"},
        {"new key after a last line without an ending", "[a]\nx=1", "a", "k", "v", "[a]\nx=1\nk=v", "v"},
        {"new section at the end", "[a]\rx=1\r", "b", "k", "v", "[a]\rx=1\r[b]\rk=v\r", "v"},
        {"new section after a last line without an ending", "[a]\nx=1", "b", "k", "v", "[a]\nx=1\n[b]\nk=v\n", "v"},
        {"first of repeated sections and keys", "[s]\nk=1\nk=2\n[s]\nk=3\n", "s", "k", "9",
         "[s]\nk=9\nk=2\n[s]\nk=3\n", "9"},
        {"key above the first header", "k=1\n[s]\nk=2\n", "", "k", "9", "k=9\n[s]\nk=2\n", "9"},
        {"empty section made when there is none", "[s]\nk=1\n", "", "k", "9", "[s]\nk=1\n[]\nk=9\n", "9"},
        {"empty value", "[s]\nk=v\n", "s", "k", "", "[s]\nk=\n", ""},
        {"blanks trimmed from the call", "", " s ", " k ", "  v w\t", "[s]\r\nk=v w\r\n", "v w"},
        {"line breaks never reach the file", "[s]\r\nk=1\r\n", "s", "k", "a\r\n[evil]\r\nx=b",
         "[s]\r\nk=a[evil]x=b\r\n", "a[evil]x=b"},
        {"line breaks dropped from names", "", "s\n[t]", "k\r\n", "v", "[s[t]]\r\nk=v\r\n", "v"},
        {"text CP932 cannot hold becomes ?", "", "s", "k", "表😀", "[s]\r\nk=" + kHyo + "?\r\n", "表?"},
        {"unmappable key finds its ? again", "[s]\r\n?=1\r\n", "s", "😀", "2", "[s]\r\n?=2\r\n", "2"},
        {"0x5D trail header found, not duplicated", "[" + kZo + "]\r\nk=1\r\n", "ゾ", "k", "2",
         "[" + kZo + "]\r\nk=2\r\n", "2"},
        {"0x5C trail value replaced whole", "[s]\r\nk=" + kHyo + kHyo + "\r\nj=1\r\n", "s", "k", "x",
         "[s]\r\nk=x\r\nj=1\r\n", "x"},
        {"invalid bytes on other lines untouched", "[s]\r\nbad=\x81\x20\xFF\x85\x40\r\nk=1\r\n", "s", "k", "2",
         "[s]\r\nbad=\x81\x20\xFF\x85\x40\r\nk=2\r\n", "2"},
        {"UTF-8 file stays UTF-8", "\xEF\xBB\xBF[s]\nk=1\n", "s", "j", "表", "\xEF\xBB\xBF[s]\nk=1\nj=表\n", "表"},
        {"UTF-16LE file stays UTF-16LE", test::Utf16Bytes(u"[s]\r\nk=1\r\n", false), "s", "k", "ゾ",
         test::Utf16Bytes(u"[s]\r\nk=ゾ\r\n", false), "ゾ"},
        {"lone CR first line, blank LF line after the insert", "[a]\rx=1\n\n[b]\ry=2\r", "a", "k", "v",
         "[a]\rx=1\nk=v\r\n\n[b]\ry=2\r", "v"},
        {"lone CR first line, CR line after the insert", "[a]\rx=1\r\r[b]\r", "a", "k", "v",
         "[a]\rx=1\rk=v\r\r[b]\r", "v"},
    };
    ScratchFolder folder;
    int n = 0;
    for (const WriteCase& c : cases) {
        const std::string path = folder.file("write" + std::to_string(n++) + ".ini");
        if (!c.before.empty())
            WriteBytes(path, c.before);
        // Stops at the first failure, since the checks below mean nothing if the write did not
        // land.
        ASSERT_TRUE(WriteIniString(c.section, c.key, c.value, path)) << c.name << ": " << LastWriteIniError();
        // The whole file is compared, so damage to a line the write had no business with shows up
        // too.
        EXPECT_EQ(ReadBytes(path), c.after) << c.name;
        EXPECT_EQ(ReadIniString(c.section, c.key, "dflt", path), c.readBack) << c.name;
    }
}

// A key name that could not be read back is refused, and the file is left
// as it was.
TEST(WriteIniString, RefusesKeyNamesThatWouldNotReadBack)
{
    ScratchFolder folder;
    const std::string path = folder.file("qorv.qlt");
    const std::string before = "[d]\r\nk=1\r\n";
    // Written out, "[evil]=v" would read as a header, and so would " [x" once its blank is
    // trimmed. "a=b" would come back as key "a" with the value "b=v", because a line splits at its
    // first '='.
    for (const std::string key : {"[evil]", " [x", "a=b", "=", "k=1"}) {
        WriteBytes(path, before);
        EXPECT_FALSE(WriteIniString("d", key, "v", path)) << key;
        EXPECT_NE(LastWriteIniError().find("must not hold '=' or begin with '['"), std::string::npos)
            << key << ": " << LastWriteIniError();
        // One bad name refuses the whole batch: W0 is valid and comes first, yet must not reach
        // the file.
        EXPECT_FALSE(EditIniSection("d", {{"W0", "x"}, {key, "v"}}, [](std::string_view) { return false; }, path))
            << key;
        EXPECT_EQ(ReadBytes(path), before) << key;
    }
    // Brackets do no harm when the name does not begin with '['.
    for (const std::string key : {"a[b]", "x]", "S0-1"})
        EXPECT_TRUE(WriteIniString("d", key, "v", path)) << key << ": " << LastWriteIniError();
    EXPECT_EQ(ReadIniString("d", "a[b]", "", path), "v");
    EXPECT_EQ(ReadIniString("d", "x]", "", path), "v");
}

// Removing the first lines of a Shift_JIS file must not leave bytes at its
// start that read as a byte-order mark.
TEST(EditIniSection, KeepsTheEncodingTheFileIsReadIn)
{
    ScratchFolder folder;
    const std::string path = folder.file("qorv.qlt");
    for (const std::string mark : {"\xFE\xFF", "\xFF\xFE", "\xEF\xBB\xBF"}) {
        // The mark's bytes are harmless on the second line. Once W0 is gone they would be the
        // first bytes of the file, and the Shift_JIS text after them would be decoded as UTF-8 or
        // UTF-16.
        WriteBytes(path, "W0=x\r\n" + mark + "\r\n[s]\r\nk=" + kHyo + "\r\n");
        ASSERT_TRUE(EditIniSection("", {}, [](std::string_view key) { return key == "W0"; }, path))
            << LastWriteIniError();
        // The line break left in front keeps the mark away from offset 0.
        EXPECT_EQ(ReadBytes(path), "\r\n" + mark + "\r\n[s]\r\nk=" + kHyo + "\r\n");
        EXPECT_EQ(ReadIniString("s", "k", "", path), "表");
    }
}

// Removing key lines leaves every other line as it was, blank lines after a
// lone CR included.
TEST(EditIniSection, RemovesOnlyTheKeyLines)
{
    // In "[s]\rk=v\n\nj=1\r", taking out "k=v\n" alone would join the header's CR to the blank
    // line's LF, and the blank line would vanish into one CRLF. The header therefore ends in CRLF
    // afterwards, with the blank line's own LF still behind it.
    const struct {
        const char* name;
        std::string before;
        std::string after;
    } cases[] = {
        {"plain", "[s]\r\nk=1\r\nj=2\r\n[t]\r\nk=3\r\n", "[s]\r\nj=2\r\n[t]\r\nk=3\r\n"},
        {"repeated key, other case", "[s]\r\nK=1\r\nj=2\r\nk=3\r\n", "[s]\r\nj=2\r\n"},
        {"blank LF line after a lone CR", "[s]\rk=v\n\nj=1\r", "[s]\r\n\nj=1\r"},
        {"lone CR lines", "[s]\rk=v\rj=1\r", "[s]\rj=1\r"},
        {"no such key", "[s]\r\nj=2", "[s]\r\nj=2"},
    };
    // By a test of each key's name, and by the name itself (matched as a
    // read matches it, ASCII case aside), saved at once or by the writer.
    enum class Way { Predicate, Name, NameInTheBackground };
    ScratchFolder folder;
    const std::string path = folder.file("qorv.qlt");
    for (const Way way : {Way::Predicate, Way::Name, Way::NameInTheBackground}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", way " + std::to_string(static_cast<int>(way)));
            WriteBytes(path, c.before);
            if (way == Way::Predicate) {
                // The predicate gets the name as spelled in the file, so it has to test both cases
                // itself.
                ASSERT_TRUE(EditIniSection("s", {}, [](std::string_view key) { return key == "k" || key == "K"; }, path));
            } else {
                SetSaveMode(path, way == Way::Name ? SaveMode::Immediate : SaveMode::Background);
                ASSERT_TRUE(EditIniSection("S", {}, std::vector<std::string>{"K"}, path));
                // In the background mode this read may come before the save, so it must see the
                // edit without waiting for the disk.
                EXPECT_EQ(ReadIniString("s", "k", "gone", path), "gone");
                std::string error;
                // The bytes on disk can be compared only after the flush; with immediate saving it
                // must succeed as well.
                ASSERT_TRUE(FlushIniFile(path, std::chrono::seconds(10), error)) << error;
                SetSaveMode(path, SaveMode::Immediate);
            }
            EXPECT_EQ(ReadBytes(path), c.after);
        }
    }
}

// Reads checked once per tick: an edit another program saves in the middle
// of a tick is seen from the next tick on, and a write goes on top of it at
// once, never on top of the copy read before it.
TEST(ReadIniString, ChecksOncePerTickSeeAnOutsideEditByTheNextTick)
{
    ScratchFolder folder;
    const std::string path = folder.file("qorv.qlt");
    WriteBytes(path, "[s]\r\nk=old\r\n");
    CheckIniFilesPerTick(true);
    EXPECT_EQ(ReadIniString("s", "k", "", path), "old");
    WriteBytes(path, "[s]\r\nk=new\r\n"); // the same size, as another program saves it
    // Without a new tick the next read could still be answered from the copy checked before the
    // outside edit.
    NextIniReadTick();
    EXPECT_EQ(ReadIniString("s", "k", "", path), "new");

    WriteBytes(path, "[s]\r\nk=third\r\n");
    // No tick passes between the outside edit and this write. Built on the cached copy, the file
    // would hold k=new and the other program's k=third would be lost.
    ASSERT_TRUE(WriteIniString("s", "j", "1", path));
    EXPECT_EQ(ReadBytes(path), "[s]\r\nk=third\r\nj=1\r\n");
    EXPECT_EQ(ReadIniString("s", "k", "", path), "third");
    CheckIniFilesPerTick(false);
}

// Many writes into one file through the cache, which shifts its offsets after
// every edit, must read the same as a fresh parse of the saved bytes.
TEST(WriteIniString, CachedEditsMatchAFreshParse)
{
    ScratchFolder folder;
    const std::string path = folder.file("data.qlt");
    WriteBytes(path, "[52:37:45]\r\nTitle=" + kHyo + "\r\n\r\n[52:37:45-1]\r\nW0=" + kZo + "\r\n");
    std::map<std::pair<std::string, std::string>, std::string> expected;
    // The fixed seed gives the same sequence of writes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    // The last two sections are not in the file yet, so their first writes also test adding a
    // header.
    const std::string sections[] = {"52:37:45", "52:37:45-1", "52:37:45-2", ""};
    const std::string values[] = {"", "00:01:02", "表示ソ", "ｶﾗｵｹ", std::string(300, 'x')};
    for (int i = 0; i < 300; ++i) {
        const std::string& section = sections[random() % 4];
        // Four sections with 40 possible keys make 160 places, so 300 writes must replace some
        // values as well as add keys.
        const std::string key = (random() % 2 ? "S" : "T") + std::to_string(random() % 20);
        const std::string& value = values[random() % 5];
        ASSERT_TRUE(WriteIniString(section, key, value, path)) << LastWriteIniError();
        // A later write to the same place overwrites the earlier one. Only the 300 x's are longer
        // than 255 bytes, so this plain cut never splits a character.
        expected[{section, key}] = value.substr(0, 255);
    }
    // Parses the saved bytes without the cache. Comparing both with the same map tells a wrong
    // offset in the cache from a wrong file.
    const ProfileFile fresh(ReadBytes(path));
    for (const auto& [where, value] : expected) {
        EXPECT_EQ(ReadIniString(where.first, where.second, "dflt", path), value) << where.first << "/" << where.second;
        EXPECT_EQ(fresh.read(where.first, where.second).value_or("missing"), value) << where.first << "/" << where.second;
    }
    // The loop writes only S and T keys with a number, so these two seeded lines must come through
    // all 300 edits.
    EXPECT_EQ(fresh.read("52:37:45", "Title").value_or(""), "表");
    EXPECT_EQ(fresh.read("52:37:45-1", "W0").value_or(""), "ゾ");
}

} // namespace
