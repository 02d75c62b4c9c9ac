#include "core/global.h"

#include <QApplication>
#include <gtest/gtest.h>

// The QApplication keeps a reference to argc: both must outlive every test. The controls see
// the program's separators and message box, as in the running program.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    static int appArgc = 1;
    static char appName[] = "pelmora_tests";
    static char* appArgv[] = {appName, nullptr};
    QApplication app(appArgc, appArgv);
    SetControlsEnvironment();
    return RUN_ALL_TESTS();
}
