// Values noted beside the text (ProfileFile::setLater, the cache of a file
// saved in the background, and the writer's copy) against the same edits
// made by set one after the other. Input: a count byte, then that many
// edits of section, key and value (each ended by a NUL), then the file's
// bytes. Invariants:
//   - every edited key reads the same from both copies before they settle;
//   - the settled text is byte for byte the one the sets made (many values
//     are written in one pass, a few one by one).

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
        now.set(section, key, value);
        later.setLater(section, key, value);
    }
    for (const auto& [section, key, value] : edits)
        Require(later.read(section, key) == now.read(section, key), "a noted value reads as a set one");
    std::string a;
    std::string b;
    Require(later.fileBytes(a) == now.fileBytes(b), "the settled text is the sets' text");
    return 0;
}
