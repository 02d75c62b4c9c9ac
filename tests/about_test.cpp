// The about box: its version lines and its fade-out, by Esc as by the close box.

#include "core/UAbout.h"
#include "core/global.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Runs the box modally, closes it with the step and gives the opacities seen while it closed.
std::vector<double> closeAndWatch(const std::function<void(TfrmSplashEx&)>& closeStep)
{
    TfrmSplashEx about;
    std::vector<double> seen;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] { seen.push_back(about.windowOpacity()); });
    QTimer::singleShot(0, [&] {
        EXPECT_EQ(about.lblVersion->text(), global::VersionText);
        EXPECT_EQ(about.lVersion->text(), global::VersionText);
        watch.start();
        closeStep(about);
    });
    about.exec();
    watch.stop();
    EXPECT_FALSE(about.isVisible());
    return seen;
}

TEST(About, EscFadesTheBoxOutLikeTheCloseBox)
{
    global::VersionText = "Pelmora - 1.0.0.1";
    EXPECT_EQ(TfrmSplashEx().windowTitle(), "A propos ...");
    SetPauseScale(0);
    const std::pair<const char*, std::function<void(TfrmSplashEx&)>> ways[] = {
        {"Esc", [](TfrmSplashEx& about) { QTest::keyClick(&about, Qt::Key_Escape); }},
        {"close box", [](TfrmSplashEx& about) { about.close(); }},
    };
    for (const auto& [name, step] : ways) {
        SCOPED_TRACE(name);
        const std::vector<double> seen = closeAndWatch(step);
        ASSERT_GE(seen.size(), 10u) << "the box fades over many steps";
        EXPECT_NEAR(seen.front(), 250 / 255.0, 1e-3);
        EXPECT_NEAR(seen.back(), 10 / 255.0, 1e-3);
        EXPECT_TRUE(std::is_sorted(seen.rbegin(), seen.rend())) << "the opacity only goes down";
    }
}

} // namespace
