#pragma once

#include "disc/CdAudio.h"
#include "support/FakeMciDevice.h"
#include "window/FormMain.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qorv::test {

// A FormMain over a fake device and a temporary program directory. Script the
// device and seed the profile files, then call open() to run the window's load.
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(directory.isValid()); }

    // Opens the window on the temporary directory, or on `programDirectory` when given.
    FormMain& open(const std::filesystem::path& programDirectory = {});
    std::string lyricsFile() const;
    std::string settingsFile() const;

    QTemporaryDir directory;
    FakeMciDevice device;
    CdAudio cd{device};
    int endCalls = 0;
    std::unique_ptr<FormMain> window;
};

} // namespace qorv::test
