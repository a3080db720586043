// Two discs of exactly the same length, with different track layouts, named
// to qorv-lyrics by their images: each gets its own lyrics, exports only its
// own, and the plain length key stays the first disc's, byte for byte.

#include "disc/Disc.h"
#include "disc/OpenImage.h"
#include "identity/DiscSections.h"
#include "profile/Profile.h"
#include "support/DiscImage.h"
#include "support/FileBytes.h"
#include "support/ToolRun.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using qorv::test::ReadBytes;
using qorv::test::RunToolStreams;
using qorv::test::ToolStreams;
using qorv::test::WriteBytes;

// Fixture with two disc images of equal length but different track layouts, one lyrics file for
// each, and the path of a data file that both imports share. The tests run the real qorv-lyrics
// tool on these and judge it by its exit code, its two output streams and the bytes left in the
// data file. GoogleTest builds a new fixture for each test, so no data file carries over.
class SameLengthDiscs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running without a usable folder.
        ASSERT_TRUE(dir.isValid());
        // 150 + 225 + 300 and 300 + 375 sectors: both 00:08:74 long.
        a = qorv::test::WriteDiscImage(folder(), "a", {{{150}, {225}, {300}}});
        // Both total 675 sectors, which is 00:09:00; the length key is one sector less, 674 = 8 *
        // 75 + 74, hence 00:08:74.
        b = qorv::test::WriteDiscImage(folder(), "b", {{{300}, {375}}});
        // Just the path: nothing creates the file here, so the first import starts from no data at
        // all.
        data = folder() + "/qorv.qlt";
        WriteBytes(folder() + "/a.lrc", "[00:00.50]first disc line\n");
        WriteBytes(folder() + "/b.lrc", "[00:00.50]second disc line\n");
    }

    std::string folder() const { return dir.path().toStdString(); }

    // Computes the ID through the library, independently of the tool. ASSERT cannot be used in a
    // function that returns a value, so a failed open is recorded and an empty identity goes back,
    // which the caller's key comparison then rejects.
    qorv::DiscIdentity identity(const std::string& image) const
    {
        std::string reason;
        const auto disc = qorv::OpenImageDisc(image, reason);
        EXPECT_TRUE(disc) << reason;
        return disc ? qorv::IdentityOf(disc->toc()) : qorv::DiscIdentity {};
    }

    static ToolStreams lyricsTool(const std::vector<std::string>& args) { return RunToolStreams("qorv-lyrics", args); }

    // Every exported file's content in `out`, joined.
    static std::string exported(const std::string& out)
    {
        // Directory order is unspecified, so the joined text suits substring searches, not exact
        // comparison.
        std::string all;
        for (const auto& entry : fs::directory_iterator(out))
            all += ReadBytes(entry.path().string());
        return all;
    }

    QTemporaryDir dir;
    std::string a, b, data;
};

TEST_F(SameLengthDiscs, EachKeepsItsOwnLyricsAndThePlainKeyStaysTheFirstDiscs)
{
    const qorv::DiscIdentity idA = identity(a), idB = identity(b);
    ASSERT_EQ(idA.lengthKey, "00:08:74");
    ASSERT_EQ(idB.lengthKey, idA.lengthKey);
    // With equal IDs the two discs could not be told apart and the checks below would mean
    // nothing.
    ASSERT_NE(idA.musicBrainz, idB.musicBrainz);

    // The order of the imports matters: the first disc to save claims the plain length key.
    ToolStreams run = lyricsTool({"import", "--image", a, data, "1", folder() + "/a.lrc"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string afterA = ReadBytes(data);
    EXPECT_EQ(qorv::ReadIniString("00:08:74", "DiscId", "", data), idA.musicBrainz);

    run = lyricsTool({"import", "--image", b, data, "1", folder() + "/b.lrc"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string afterB = ReadBytes(data);
    EXPECT_EQ(afterB.substr(0, afterA.size()), afterA) << "the first disc's sections, byte for byte";
    // The second disc's section is the length key, a space and the first 8 characters of its ID;
    // its track sections append "-1" and so on.
    const std::string own = "00:08:74 " + idB.musicBrainz.substr(0, 8);
    EXPECT_EQ(qorv::ReadIniString(own, "DiscId", "", data), idB.musicBrainz);
    EXPECT_EQ(qorv::ReadIniString(own + "-1", "W0", "", data), "second disc line");

    // Each exports only its own.
    for (const auto& [image, mine, other] : {std::tuple{a, "first disc line", "second disc line"},
                                             std::tuple{b, "second disc line", "first disc line"}}) {
        // A folder per image, so that one export's files cannot show up in the other's search.
        const std::string out = folder() + "/out-" + fs::path(image).stem().string();
        run = lyricsTool({"export", "--image", image, "--all", data, out});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(exported(out).find(mine), std::string::npos) << image;
        EXPECT_EQ(exported(out).find(other), std::string::npos) << image;
    }

    // The length key alone is the older program's view: the first disc.
    run = lyricsTool({"export", data, "00:08:74", "1"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("first disc line"), std::string::npos);
    // Both given: the image decides, and the tool says which sections it used.
    run = lyricsTool({"export", "--image", b, data, "00:08:74", "1"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("second disc line"), std::string::npos);
    EXPECT_NE(run.err.find("using [" + own + "]"), std::string::npos) << run.err;
    // A MusicBrainz ID is a DISCKEY too, with the image or alone.
    for (const auto& args : {std::vector<std::string>{"export", "--image", b, data, idB.musicBrainz, "1"},
                             std::vector<std::string>{"export", data, idB.musicBrainz, "1"}}) {
        run = lyricsTool(args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("second disc line"), std::string::npos);
        // An ID already names the disc's own section, so no notice is expected, unlike with the
        // length key above.
        EXPECT_EQ(run.err, "");
    }
    run = lyricsTool({"export", data, idA.musicBrainz, "1"});
    EXPECT_NE(run.out.find("first disc line"), std::string::npos) << run.err;
    // Has the form of an ID, but no section records it.
    run = lyricsTool({"export", data, "xxxxxxxxxxxxxxxxxxxxxxxxxxx-", "1"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("no disc section records DiscId"), std::string::npos) << run.err;
    // Compared with the bytes after the second import, this covers each export run above, the
    // failed one included.
    EXPECT_EQ(ReadBytes(data), afterB) << "exports only read";
}

TEST_F(SameLengthDiscs, AnImageThatCannotBeOpenedChangesNothing)
{
    // A section with no DiscId is one a disc could take over, so a claim made before the image was
    // opened would show as extra bytes.
    WriteBytes(data, "[00:08:74-1]\r\nW0=kept\r\n");
    const ToolStreams run = lyricsTool({"import", "--image", folder() + "/gone.cue", data, "1", folder() + "/a.lrc"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("gone.cue"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(data), "[00:08:74-1]\r\nW0=kept\r\n");
}

} // namespace
