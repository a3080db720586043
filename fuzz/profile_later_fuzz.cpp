// Values and removals noted beside the text (ProfileFile::setLater and
// removeLater, the cache of a file saved in the background, and the
// writer's copy) against the same edits made by set and removeKeys one after
// the other. Input: a count byte, then that many edits of section, key and
// value (each ended by a NUL; the value "-" removes the key), then the
// file's bytes. Invariants:
//   - every edited key reads the same from both copies before they settle;
//   - the settled text is byte for byte the one the sets and removals made
//     (many values are written in one pass, a few one by one).

#include "profile/Cp932.h"
#include "profile/ProfileFile.h"
#include "profile/ProfileNames.h"
#include "profile/Utf8.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

void Require(bool holds, const char* invariant)
{
    if (!holds) {
        std::fprintf(stderr, "profile invariant broken: %s\n", invariant);
        std::abort();
    }
}

bool NextField(std::string_view& input, std::string& field)
{
    const std::size_t nul = input.find('\0');
    if (nul == std::string_view::npos || !qorv::utf8::IsValid(input.substr(0, nul)))
        return false;
    field = qorv::CleanProfileText(input.substr(0, nul));
    input.remove_prefix(nul + 1);
    return true;
}

// A key's name as a read matches it: ASCII case folded, and in a CP932 file
// as the code page holds it.
std::string Folded(std::string_view name, bool cp932)
{
    std::string folded = cp932 ? qorv::cp932::Decode(qorv::cp932::Encode(name)) : std::string(name);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.empty())
        return 0;
    const unsigned count = static_cast<unsigned char>(input[0]) % 64;
    input.remove_prefix(1);
    std::vector<std::tuple<std::string, std::string, std::string>> edits(count);
    for (auto& [section, key, value] : edits)
        if (!NextField(input, section) || !NextField(input, key) || !NextField(input, value))
            return 0;
    const std::string bytes(input);
    qorv::ProfileFile now(bytes);
    qorv::ProfileFile later(bytes);
    for (const auto& [section, key, value] : edits) {
        if (!qorv::KeyNameProblem(key).empty())
            continue; // refused before the file is touched
        if (value == "-") {
            const bool cp932 = now.encoding() == qorv::ProfileFile::Encoding::Cp932;
            const std::string name = Folded(key, cp932);
            now.removeKeys(section, [&](std::string_view k) { return Folded(k, false) == name; });
            later.removeLater(section, key);
            continue;
        }
        now.set(section, key, value);
        later.setLater(section, key, value);
    }
    for (const auto& [section, key, value] : edits)
        Require(later.read(section, key) == now.read(section, key), "a noted value or removal reads as a set or removed one");
    std::string a;
    std::string b;
    Require(later.fileBytes(a) == now.fileBytes(b), "the settled text is the sets' and removals' text");
    return 0;
}
