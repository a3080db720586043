#include "profile/Profile.h"
#include "profile/ProfileCache.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

using namespace qorv;
using test::ScratchFolder;
using test::WriteBytes;

// A preloaded file is cached whole, and reads after it still see the file as
// it is on disk: changed, made or never there.
TEST(PreloadProfile, LoadsTheCacheAndKeepsTheIdentityCheck)
{
    ScratchFolder folder;
    const struct {
        const char* name;
        const char* before; // nullptr: no file at preload time; "/": a folder
        const char* after;  // the file's bytes written after the preload, or nullptr
        bool cached;        // the preload left a copy in the cache
        const char* read;
    } cases[] = {
        {"file read ahead", "[s]\r\nk=1\r\n", nullptr, true, "1"},
        {"file changed after the preload", "[s]\r\nk=1\r\n", "[s]\r\nk=2\r\n", true, "2"},
        {"file made after the preload", nullptr, "[s]\r\nk=3\r\n", false, "3"},
        {"no file at all", nullptr, nullptr, false, "dflt"},
        {"a folder", "/", nullptr, false, "dflt"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = folder.file("qorv" + std::to_string(n++) + ".qlt");
        if (c.before != nullptr && std::string(c.before) == "/")
            std::filesystem::create_directory(path);
        else if (c.before != nullptr)
            WriteBytes(path, c.before);
        std::future<void> preload = PreloadProfile(path);
        ASSERT_TRUE(preload.valid()) << c.name;
        preload.wait();
        EXPECT_EQ(CachedProfileBytes(path) > 0, c.cached) << c.name;
        if (c.after != nullptr) {
            WriteBytes(path, c.after);
            // Same size and maybe the same clock tick: move the time on.
            const timespec later[2] = {{0, UTIME_OMIT}, {1, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
        }
        EXPECT_EQ(ReadIniString("s", "k", "dflt", path), c.read) << c.name;
    }
}

} // namespace
