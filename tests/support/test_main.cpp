#include <QApplication>
#include <gtest/gtest.h>

// The QApplication keeps a reference to argc: both must outlive every test.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    static int appArgc = 1;
    static char appName[] = "pelmora_tests";
    static char* appArgv[] = {appName, nullptr};
    QApplication app(appArgc, appArgv);
    return RUN_ALL_TESTS();
}
