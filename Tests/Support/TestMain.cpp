#include <gtest/gtest.h>
#include <QGuiApplication>

// Every test runs with a Qt application object on the off-screen platform, so that
// fonts, images and painting work without a display.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
