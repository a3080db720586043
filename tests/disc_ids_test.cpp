// Disc IDs from the table of contents: the demo disc as its CUE, its BIN and a
// CUE+FLAC rip gives one MusicBrainz and one FreeDB ID, the ones the published
// formulas give for the sheet's own track starts; Enhanced CDs and tables
// that cannot be identified.

#include "disc/Disc.h"
#include "disc/DiscIds.h"
#include "disc/OpenImage.h"
#include "support/AudioFiles.h"
#include "support/ToolRun.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qorv::ComputeDiscIds;
using qorv::DiscIds;
using qorv::DiscToc;
using qorv::DiscTrack;

const std::string kDemoCue = std::string(QORV_BIN_DIR) + "/demo/qorv-demo.cue";
const std::string kDemoBin = std::string(QORV_BIN_DIR) + "/demo/qorv-demo.bin";

// A table as the databases see it: addresses with the 2-second lead-in.
struct Addresses {
    int first = 1;
    std::vector<long> starts; // each track's start
    long leadout = 0;
};

// The MusicBrainz disc ID by its published formula: SHA-1 over the first and
// last track numbers as 2 upper-case hex digits, then the lead-out and 99
// track addresses (0 for absent tracks) as 8 each, in base64 with "+/="
// written "._-".
std::string MusicBrainzByFormula(const Addresses& a)
{
    char part[16];
    std::string toc;
    std::snprintf(part, sizeof part, "%02X", a.first);
    toc += part;
    std::snprintf(part, sizeof part, "%02X", a.first + static_cast<int>(a.starts.size()) - 1);
    toc += part;
    std::snprintf(part, sizeof part, "%08lX", a.leadout);
    toc += part;
    for (int track = 1; track <= 99; ++track) {
        const int index = track - a.first;
        const long address = index >= 0 && index < static_cast<int>(a.starts.size()) ? a.starts[index] : 0;
        std::snprintf(part, sizeof part, "%08lX", address);
        toc += part;
    }
    std::string id = QCryptographicHash::hash(QByteArray::fromStdString(toc), QCryptographicHash::Sha1)
                         .toBase64()
                         .toStdString();
    for (char& c : id)
        c = c == '+' ? '.' : c == '/' ? '_' : c == '=' ? '-' : c;
    return id;
}

// The FreeDB ID by its formula: the digit sums of each track's start in whole
// seconds, modulo 255, in the top byte; the seconds from the first track to
// the lead-out in the next two; the number of tracks in the last.
std::string FreedbByFormula(const Addresses& a)
{
    long digits = 0;
    for (const long start : a.starts)
        for (long seconds = start / 75; seconds > 0; seconds /= 10)
            digits += seconds % 10;
    const unsigned long id = (static_cast<unsigned long>(digits % 255) << 24) |
                             (static_cast<unsigned long>(a.leadout / 75 - a.starts.front() / 75) << 8) |
                             a.starts.size();
    char text[16];
    std::snprintf(text, sizeof text, "%08lx", id);
    return text;
}

// The demo's track starts from its sheet's INDEX 01 lines and its lead-out
// from the BIN's size, without the disc layer.
Addresses DemoAddresses()
{
    std::ifstream in(kDemoCue);
    std::stringstream text;
    text << in.rdbuf();
    const std::string sheet = text.str();
    Addresses a;
    const std::regex index(R"(INDEX 01 (\d\d):(\d\d):(\d\d))");
    for (auto it = std::sregex_iterator(sheet.begin(), sheet.end(), index); it != std::sregex_iterator(); ++it)
        a.starts.push_back(150 + (std::stol((*it)[1]) * 60 + std::stol((*it)[2])) * 75 + std::stol((*it)[3]));
    a.leadout = 150 + static_cast<long>(fs::file_size(kDemoBin) / 2352);
    return a;
}

DiscIds IdsOf(const std::string& image)
{
    std::string reason;
    const std::shared_ptr<qorv::Disc> disc = qorv::OpenImageDisc(image, reason);
    if (!disc) {
        ADD_FAILURE() << image << ": " << reason;
        return {};
    }
    return ComputeDiscIds(disc->toc());
}

TEST(DiscIds, DemoCueBinAndFlacRipShareTheIdsThePublishedFormulasGive)
{
    const Addresses demo = DemoAddresses();
    ASSERT_GE(demo.starts.size(), 2u);
    const std::string musicBrainz = MusicBrainzByFormula(demo);
    const std::string freedb = FreedbByFormula(demo);

    // The rip: one FLAC file per track, the BIN's samples cut at the sheet's starts.
    QTemporaryDir dir;
    qorv::test::ImageLayout layout;
    for (std::size_t i = 0; i < demo.starts.size(); ++i) {
        const long end = i + 1 < demo.starts.size() ? demo.starts[i + 1] : demo.leadout;
        layout.tracks.push_back({static_cast<int>(end - demo.starts[i]), 0, true});
    }
    const std::string rip = qorv::test::WriteFlacRip(dir.path().toStdString(), "rip", layout,
                                                     qorv::test::ReadBinSamples(kDemoBin));

    for (const std::string& image : {kDemoCue, kDemoBin, rip}) {
        const DiscIds ids = IdsOf(image);
        EXPECT_EQ(ids.musicBrainz, musicBrainz) << image;
        EXPECT_EQ(ids.freedb, freedb) << image;
        EXPECT_EQ(ids.problem, "") << image;
    }

    // The console says them too.
    const qorv::test::ToolStreams info = qorv::test::RunToolStreams("qorv-mci", {"--info", "--image", rip, "--data-dir", dir.path().toStdString()});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_NE(info.out.find("musicbrainz id " + musicBrainz + "\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("freedb id " + freedb + "\n"), std::string::npos) << info.out;
}

DiscToc Toc(std::vector<DiscTrack> tracks, std::int32_t leadout)
{
    DiscToc toc;
    toc.tracks = std::move(tracks);
    toc.leadoutLsn = leadout;
    return toc;
}

TEST(DiscIds, EnhancedCdIsIdentifiedByItsAudioSession)
{
    // Two audio tracks, then a data track in a second session: the audio
    // session's lead-out lies 11,400 sectors before the data track.
    const DiscIds enhanced = ComputeDiscIds(Toc({{1, 0, true}, {2, 20000, true}, {3, 60000, false}}, 90000));
    EXPECT_EQ(enhanced.musicBrainz, MusicBrainzByFormula({1, {150, 20150}, 60000 - 11400 + 150}));
    EXPECT_EQ(enhanced.freedb, FreedbByFormula({1, {150, 20150}, 60000 - 11400 + 150}));
}

TEST(DiscIds, TablesWithoutAnIdSayWhy)
{
    struct Case {
        const char* name;
        DiscToc toc;
    };
    const Case cases[] = {
        {"data only", Toc({{1, 0, false}}, 30000)},
        {"track 100", Toc({{100, 0, true}}, 30000)},
        {"a lead-out beyond what a CD holds", Toc({{1, 0, true}}, 0x7FFFFFF0)},
    };
    for (const Case& c : cases) {
        const DiscIds ids = ComputeDiscIds(c.toc);
        EXPECT_FALSE(ids.known()) << c.name;
        EXPECT_EQ(ids.freedb, "") << c.name;
        EXPECT_NE(ids.problem, "") << c.name;
    }
    // No disc: nothing to say.
    const DiscIds none = ComputeDiscIds(DiscToc {});
    EXPECT_FALSE(none.known());
    EXPECT_EQ(none.problem, "");
}

} // namespace
