#include <QApplication>
#include <gtest/gtest.h>

// Every test binary runs with a QApplication, so widget tests and plain tests
// share one main. Without a display the offscreen platform is used.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
