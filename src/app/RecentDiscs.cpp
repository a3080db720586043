/*
 * Keeps a short list of paths without duplicates as numbered keys in one INI section. Nothing is
 * held between calls: a caller reads the list, has WithRecentDisc reorder it in memory and then
 * saves the result.
 */
#include "app/RecentDiscs.h"

#include "profile/Profile.h"
#include "profile/ProfileCache.h"
#include "profile/StoredForm.h"

#include <algorithm>
#include <cctype>

namespace qorv {

namespace {

constexpr const char* kSection = "RecentDiscs";

std::string KeyOf(std::size_t index)
{
    // Keys count from 1, so index 0 is Disc1 and index 7 is Disc8.
    return "Disc" + std::to_string(index + 1);
}

// Key names compare without case, as the profile files do.
bool SameKey(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

std::vector<std::string> ReadRecentDiscs(const std::string& settingsFile)
{
    std::vector<std::string> list;
    // A gap does not end the loop: with Disc2 empty, Disc3 moves up to second place. A repeated
    // path keeps its earlier place.
    for (std::size_t i = 0; i < kRecentDiscCount; ++i) {
        std::string path = ReadIniString(kSection, KeyOf(i), "", settingsFile);
        if (!path.empty() && std::find(list.begin(), list.end(), path) == list.end())
            list.push_back(std::move(path));
    }
    return list;
}

std::vector<std::string> WithRecentDisc(const std::vector<std::string>& list, const std::string& path)
{
    std::vector<std::string> result{path};
    for (const std::string& other : list)
        if (other != path && result.size() < kRecentDiscCount)
            result.push_back(other);
    return result;
}

bool SaveRecentDiscs(const std::vector<std::string>& list, const std::string& settingsFile)
{
    std::vector<std::pair<std::string, std::string>> values;
    for (std::size_t i = 0; i < list.size() && i < kRecentDiscCount; ++i)
        values.emplace_back(KeyOf(i), list[i]);
    const std::size_t kept = values.size();
    return EditIniSection(
        kSection, values,
        [kept](std::string_view key) {
            // With 3 paths kept this matches Disc4 to Disc8, so a shortened list leaves no stale
            // tail; other keys in the section do not match.
            for (std::size_t i = kept; i < kRecentDiscCount; ++i)
                if (SameKey(key, KeyOf(i)))
                    return true;
            return false;
        },
        settingsFile);
}

bool StoresWhole(const std::string& value, const std::string& settingsFile)
{
    return StoredFormOf(value, settingsFile).value == value;
}

} // namespace qorv
