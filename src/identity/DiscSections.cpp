#include "identity/DiscSections.h"

#include "disc/CdFormat.h"
#include "disc/Disc.h"
#include "disc/DiscIds.h"
#include "profile/Profile.h"
#include "profile/ProfileCache.h"

#include <strings.h>

#include <array>

namespace qorv {

namespace {

constexpr std::string_view kDiscIdKey = "DiscId";
// A default no stored value can be: a read that returns it found no key.
constexpr std::string_view kAbsent = "\x7f<absent>\x7f";

std::string UpToNul(std::string_view text)
{
    return std::string(text.substr(0, text.find('\0')));
}

// The sections a disc may use, in the order it looks at them.
std::array<std::string, 3> Candidates(const std::string& lengthKey, const std::string& id)
{
    return {lengthKey, lengthKey + " " + id.substr(0, 8), lengthKey + " " + id};
}

std::string OwnerOf(const std::string& section, const std::string& dataFile)
{
    return ReadIniString(section, kDiscIdKey, "", dataFile);
}

bool Present(const std::string& section, std::string_view key, const std::string& dataFile)
{
    return ReadIniString(section, key, kAbsent, dataFile) != kAbsent;
}

// Whether the disc's sections hold anything the older program may have written.
bool HoldsData(const DiscSections& sections, const std::string& dataFile, int trackCount)
{
    if (Present(sections.disc, "Title", dataFile))
        return true;
    for (int track = 1; track <= trackCount; ++track) {
        const std::string section = sections.track(track);
        if (Present(section, "Title", dataFile) || Present(section, "W0", dataFile))
            return true;
    }
    return false;
}

// The first candidate after the plain key that no other disc owns.
std::string OwnSectionBesidePlain(const DiscSections& sections, const std::string& dataFile)
{
    const auto candidates = Candidates(sections.lengthKey, sections.musicBrainz);
    for (std::size_t i = 1; i < candidates.size(); ++i) {
        const std::string owner = OwnerOf(candidates[i], dataFile);
        if (owner.empty() || owner == sections.musicBrainz)
            return candidates[i];
    }
    return candidates.back();
}

} // namespace

DiscIdentity IdentityOf(const DiscToc& toc, std::string* problem)
{
    const DiscIds ids = ComputeDiscIds(toc);
    if (problem != nullptr)
        *problem = ids.problem;
    return {cd::FormatMsf(toc.lengthSectors()), ids.musicBrainz, static_cast<int>(toc.tracks.size())};
}

bool IsDiscKeyForm(const std::string& word)
{
    if (IsMusicBrainzDiscId(word))
        return true;
    if (word.size() != 8 || word[2] != ':' || word[5] != ':')
        return false;
    for (const int i : {0, 1, 3, 4, 6, 7})
        if (word[i] < '0' || word[i] > '9')
            return false;
    return true;
}

std::string TrackSectionOf(std::string_view discSection, int track)
{
    return std::string(discSection) + "-" + std::to_string(track);
}

std::string DiscSections::track(int number) const
{
    return TrackSectionOf(disc, number);
}

DiscSections ChooseDiscSections(const std::string& dataFile, const DiscIdentity& disc)
{
    DiscSections sections;
    // Without a disc the key is 8 NULs, kept as they are: the profile files
    // read a name up to its first NUL, so the disc's section is "" and its
    // tracks' too, as they always were.
    sections.lengthKey = disc.lengthKey;
    sections.disc = sections.lengthKey;
    if (disc.musicBrainz.empty() || UpToNul(disc.lengthKey).empty())
        return sections;
    sections.lengthKey = UpToNul(disc.lengthKey);
    sections.disc = sections.lengthKey;
    sections.musicBrainz = disc.musicBrainz;

    const auto candidates = Candidates(sections.lengthKey, disc.musicBrainz);
    std::array<std::string, 3> owners;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        owners[i] = OwnerOf(candidates[i], dataFile);
        if (owners[i] == disc.musicBrainz) {
            sections.disc = candidates[i];
            return sections;
        }
    }
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (owners[i].empty()) {
            sections.disc = candidates[i];
            return sections;
        }
    // Three other discs whose IDs agree in all but case (sections compare
    // without case): never met; the whole ID is still the best name.
    sections.disc = candidates.back();
    return sections;
}

std::optional<DiscSections> FindDiscSectionsById(const std::string& dataFile, const std::string& musicBrainz)
{
    if (musicBrainz.empty())
        return std::nullopt;
    for (const std::string& name : ReadIniSectionNames(dataFile)) {
        const std::string lengthKey = name.substr(0, 8);
        if (name.size() >= 8 && (name.size() == 8 || name[8] == ' ') && IsDiscKeyForm(lengthKey) && OwnerOf(name, dataFile) == musicBrainz)
            return ChooseDiscSections(dataFile, {lengthKey, musicBrainz, 0});
    }
    return std::nullopt;
}

DiscSections OpenDiscSections(const std::string& dataFile, const DiscIdentity& disc)
{
    DiscSections sections = ChooseDiscSections(dataFile, disc);
    if (!sections.musicBrainz.empty() && OwnerOf(sections.disc, dataFile).empty() &&
        HoldsData(sections, dataFile, disc.trackCount))
        ClaimDiscSections(sections, dataFile);
    return sections;
}

bool ClaimDiscSections(const DiscSections& sections, const std::string& dataFile)
{
    if (sections.musicBrainz.empty() || OwnerOf(sections.disc, dataFile) == sections.musicBrainz)
        return true;
    return WriteIniString(sections.disc, kDiscIdKey, sections.musicBrainz, dataFile);
}

bool CanGiveAwaySections(const DiscSections& sections, const std::string& dataFile, int trackCount)
{
    return !sections.musicBrainz.empty() && sections.plain() && HoldsData(sections, dataFile, trackCount);
}

DiscSections GiveAwaySections(const DiscSections& sections, const std::string& dataFile, const std::string& newOwner,
                              std::string& error)
{
    DiscSections own = sections;
    own.disc = OwnSectionBesidePlain(sections, dataFile);
    // This disc's own sections first: should the second save fail, both are
    // this disc's and it goes on using the plain key, as before.
    if (!ClaimDiscSections(own, dataFile)) {
        error = LastWriteIniError();
        return sections;
    }
    std::vector<std::pair<std::string, std::string>> values;
    if (!newOwner.empty())
        values.emplace_back(std::string(kDiscIdKey), newOwner);
    const bool removeId = newOwner.empty();
    const bool saved = EditIniSection(
        sections.disc, values,
        [removeId](std::string_view key) {
            return removeId && key.size() == kDiscIdKey.size() &&
                   strncasecmp(key.data(), kDiscIdKey.data(), key.size()) == 0;
        },
        dataFile);
    if (!saved) {
        error = LastWriteIniError();
        return sections;
    }
    return own;
}

} // namespace qorv
