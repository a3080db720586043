/*
 * Finds a disc's titles by track number, and turns a sheet's title bytes into UTF-8 by trying
 * encodings in turn.
 */
#include "disc/DiscText.h"

#include "disc/SheetNames.h"

#include "profile/Cp932.h"
#include "profile/Utf8.h"

namespace qorv {

bool DiscText::empty() const
{
    if (!disc.title.empty() || !disc.performer.empty())
        return false;
    for (const Entry& t : tracks) {
        if (!t.title.empty() || !t.performer.empty())
            return false;
    }
    return true;
}

const DiscText::Entry& DiscText::track(int number) const
{
    // Static, so the reference returned for a number below 1 or past the last entry outlives the
    // call.
    static const Entry none;
    if (number < 1 || static_cast<std::size_t>(number) > tracks.size())
        return none;
    return tracks[static_cast<std::size_t>(number) - 1];
}

std::string SheetTextToUtf8(const std::string& bytes, const std::string& codePage)
{
    if (utf8::IsValid(bytes))
        return bytes;
    if (!codePage.empty()) {
        // An empty decode counts as failure and falls through to CP932.
        if (std::string text = sheet::DecodeCodePage(bytes, codePage); !text.empty())
            return text;
    }
    return cp932::Decode(bytes);
}

} // namespace qorv
