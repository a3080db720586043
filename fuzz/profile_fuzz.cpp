// The profile file model under arbitrary files and edits. Input: one mode
// byte, then section, key, value, a second section and key (each ended by a
// NUL), then the file's bytes. Even modes set the key, odd ones remove the
// section's keys of that name. Invariants:
//   - only the written line changes (or one is added; a new section adds
//     its header too); a removal only drops key lines;
//   - the written value reads back from a fresh parse of the saved bytes, as
//     the file would give it back;
//   - no name is injected: an added line is a key line, not a header;
//   - the edited copy (the cache) agrees with a fresh parse;
//   - an edit never changes the encoding the file is read in.

#include "profile/Cp932.h"
#include "profile/ProfileFile.h"
#include "profile/ProfileNames.h"
#include "profile/Utf8.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using qorv::ProfileFile;

[[noreturn]] void Broken(const char* invariant)
{
    std::fprintf(stderr, "profile invariant broken: %s\n", invariant);
    std::abort();
}

void Require(bool holds, const char* invariant)
{
    if (!holds)
        Broken(invariant);
}

// Lines with their endings, split as the reader splits them: CRLF, CR, LF.
std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        else
            end += text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

std::string_view Content(std::string_view line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    return line;
}

bool IsHeaderLike(std::string_view line)
{
    const std::size_t first = line.find_first_not_of(" \t");
    return first != std::string_view::npos && line[first] == '[';
}

// Before and after a set: equal but for one changed or added line, or a
// header and a key line added at the end; the last line may have gained the
// line ending it lacked.
void CheckOneLineChanged(std::string_view before, std::string_view after)
{
    const auto old = Lines(before);
    const auto now = Lines(after);
    std::size_t prefix = 0;
    while (prefix < old.size() && prefix < now.size() && old[prefix] == now[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < old.size() - prefix && suffix < now.size() - prefix
           && old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix])
        ++suffix;
    std::size_t changedOld = old.size() - prefix - suffix;
    std::size_t added = now.size() - prefix - suffix;
    // The old last line, without an ending, may have gained one.
    if (changedOld == 1 && prefix + 1 == old.size() && now[prefix].starts_with(old[prefix])
        && Content(now[prefix]) == old[prefix]) {
        changedOld = 0;
        --added;
        ++prefix;
    }
    Require(changedOld <= 1, "only the written line changes");
    if (changedOld == 1) {
        Require(added == 1, "a changed line stays one line");
        Require(!IsHeaderLike(old[prefix]) && Content(old[prefix]).find('=') != std::string_view::npos,
                "only the written key line changes");
        Require(!IsHeaderLike(now[prefix]), "no name is injected (changed line)");
    } else if (added == 1) {
        Require(!IsHeaderLike(now[prefix]), "no name is injected (added line)");
    } else if (added == 2) {
        Require(suffix == 0, "a new section goes at the end");
        Require(IsHeaderLike(now[prefix]) && !IsHeaderLike(now[prefix + 1]), "a new section is a header and a key");
    } else {
        Require(added == 0, "one line added at most");
    }
}

// After a removal the kept lines are the old ones, in order, and every line
// dropped is a key line (a lone CR may have become CRLF). With
// `skipFirst`, the first line is taken for the line ending put ahead of
// bytes that would read as a byte-order mark.
bool OnlyKeyLinesRemoved(std::string_view before, std::string_view after, bool skipFirst)
{
    const auto old = Lines(before);
    const auto now = Lines(after);
    const auto isKeyLine = [](std::string_view line) {
        return !IsHeaderLike(line) && Content(line).find('=') != std::string_view::npos;
    };
    std::size_t i = 0;
    for (std::size_t j = skipFirst ? 1 : 0; j < now.size(); ++j) {
        while (i < old.size() && Content(old[i]) != Content(now[j])) {
            if (!isKeyLine(old[i]))
                return false;
            ++i;
        }
        if (i == old.size())
            return false;
        ++i;
    }
    for (; i < old.size(); ++i)
        if (!isKeyLine(old[i]))
            return false;
    return true;
}

void CheckOnlyLinesRemoved(std::string_view before, std::string_view after)
{
    const auto now = Lines(after);
    const bool markGuarded = now.size() > 1 && Content(now[0]).empty()
        && ProfileFile::EncodingOf(after.substr(now[0].size())) != ProfileFile::Encoding::Cp932;
    Require(OnlyKeyLinesRemoved(before, after, false) || (markGuarded && OnlyKeyLinesRemoved(before, after, true)),
            "a removal drops key lines only and keeps the others in order");
}

std::optional<std::string_view> NextField(std::string_view& input)
{
    const std::size_t nul = input.find('\0');
    if (nul == std::string_view::npos)
        return std::nullopt;
    const std::string_view field = input.substr(0, nul);
    input.remove_prefix(nul + 1);
    return field;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.empty())
        return 0;
    const bool remove = (static_cast<unsigned char>(input[0]) & 1) != 0;
    input.remove_prefix(1);
    std::string_view fields[5];
    for (std::string_view& field : fields) {
        const auto next = NextField(input);
        if (!next || !qorv::utf8::IsValid(*next))
            return 0;
        field = *next;
    }
    const std::string section = qorv::CleanProfileText(fields[0]);
    const std::string key = qorv::CleanProfileText(fields[1]);
    const std::string value = qorv::CleanProfileText(fields[2]);
    const std::string probeSection = qorv::CleanProfileText(fields[3]);
    const std::string probeKey = qorv::CleanProfileText(fields[4]);
    if (!qorv::KeyNameProblem(key).empty())
        return 0; // refused before the file is touched
    const std::string before(input);
    const bool utf16 = ProfileFile::EncodingOf(before) == ProfileFile::Encoding::Utf16Le
        || ProfileFile::EncodingOf(before) == ProfileFile::Encoding::Utf16Be;

    ProfileFile file(before);
    (void)file.read(probeSection, probeKey); // index a section before the edit, as a tick does
    if (remove)
        file.removeKeys(section, [&](std::string_view name) { return name == key; });
    else
        file.set(section, key, value);
    std::string scratch;
    const std::string after(file.fileBytes(scratch));
    Require(ProfileFile::EncodingOf(after) == ProfileFile::EncodingOf(before), "the encoding stays");

    const ProfileFile fresh(after);
    if (!utf16) {
        // A UTF-8 byte-order mark belongs to no line.
        const std::size_t mark = file.encoding() == ProfileFile::Encoding::Utf8 ? 3 : 0;
        const std::string_view oldLines = std::string_view(before).substr(mark);
        const std::string_view newLines = std::string_view(after).substr(mark);
        if (remove)
            CheckOnlyLinesRemoved(oldLines, newLines);
        else
            CheckOneLineChanged(oldLines, newLines);
    }
    if (!remove)
        Require(fresh.read(section, key) == ProfileFile::ShapeDefault(value, file.encoding()), "the value reads back");
    Require(file.read(section, key) == fresh.read(section, key), "the cache agrees (written key)");
    Require(file.read(probeSection, probeKey) == fresh.read(probeSection, probeKey), "the cache agrees (other key)");
    return 0;
}
