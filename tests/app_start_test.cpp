// Starting the program from a shell: without a display (the program and the
// demo command), and the command line's answers and mistakes.

#include "support/FileBytes.h"
#include "support/ToolRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using qorv::test::RunToolStreams;
using qorv::test::ScratchFolder;

// The test's environment less everything that names a display or a Qt platform.
QProcessEnvironment WithoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

void ExpectDisplayAdvice(const qorv::test::ToolStreams& run, const std::string& reason = "no display")
{
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("desktop session"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("xvfb-run"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Qt platform plugin"), std::string::npos) << "Qt's abort came through:\n" << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
}

TEST(WithoutDisplay, ProgramGivesTheAdviceAndExitsTwo)
{
    ExpectDisplayAdvice(RunToolStreams("qorv", {}, {}, WithoutDisplay()));
}

TEST(WithoutDisplay, ProgramWithAnUnreachableDisplayGivesTheAdviceToo)
{
    QProcessEnvironment environment = WithoutDisplay();
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":9999"));
    // Named as Qt names it, which the end-to-end probes look for to start
    // the program again when a fresh virtual display refuses it.
    ExpectDisplayAdvice(RunToolStreams("qorv", {}, {}, environment), "could not connect to display :9999");
}

TEST(WithoutDisplay, ProgramStillAnswersHelpAndVersion)
{
    const auto version = RunToolStreams("qorv", {"--version"}, {}, WithoutDisplay());
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("qorv ", 0), 0u) << version.out;
    const auto help = RunToolStreams("qorv", {"--help"}, {}, WithoutDisplay());
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--data-dir DIR"), std::string::npos) << help.out;
    // Run from the build folder, the program keeps its data beside itself.
    EXPECT_NE(help.out.find(std::string("qorv.qlt: ") + QORV_BIN_DIR + "\n"), std::string::npos) << help.out;
}

// The demo command, copied into a scratch checkout whose build step only
// leaves a mark: without a display it must stop before that step.
TEST(WithoutDisplay, DemoCommandGivesTheAdviceBeforeInstallingOrBuilding)
{
    ScratchFolder checkout;
    fs::create_directory(checkout.file("scripts"));
    fs::copy_file(std::string(QORV_SOURCE_DIR) + "/scripts/run-demo.sh", checkout.file("scripts/run-demo.sh"));
    qorv::test::WriteBytes(checkout.file("scripts/build.sh"), "touch \"$(dirname \"$0\")/built\"\nexit 1\n");

    ExpectDisplayAdvice(RunToolStreams("/bin/bash", {checkout.file("scripts/run-demo.sh")}, {}, WithoutDisplay()));
    EXPECT_FALSE(fs::exists(checkout.file("scripts/built")));

    // With a display it goes on to the build step (here the marking stub).
    QProcessEnvironment withDisplay = WithoutDisplay();
    withDisplay.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-9"));
    EXPECT_EQ(RunToolStreams("/bin/bash", {checkout.file("scripts/run-demo.sh")}, {}, withDisplay).exitCode, 1);
    EXPECT_TRUE(fs::exists(checkout.file("scripts/built")));
}

TEST(CommandLineMistakes, ExitTwoWithTheMistakeAndAPointerToHelp)
{
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--bogus"}, {"/nowhere/disc.cue"}, {"--data-dir", "/nowhere"}, {"--image"}}) {
        SCOPED_TRACE(testing::PrintToString(args));
        const auto run = RunToolStreams("qorv", args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.rfind("qorv: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find("qorv --help"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

} // namespace
