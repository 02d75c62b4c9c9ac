/*
 * Checks the progress window made by TfrmInfos::ShowProgress. While the returned handle lives, the
 * window is the one held in frmInfos: it shows its caption and bar, keeps the wait cursor, and
 * stays open through Esc and close. Once the handle ends, frmInfos is null and the normal cursor
 * is back. A maximum of -1 hides the bar and makes the window shorter.
 */
#include "core/UInfos.h"
#include "core/global.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

TEST(ProgressWindow, FollowsTheProtocolWithAndWithoutItsBar)
{
    {
        // The inner scope bounds the handle's life, so the checks after it see what ending the
        // window undoes.
        auto window = TfrmInfos::ShowProgress("Création de la base de données...", 3);
        EXPECT_EQ(frmInfos, window.get());
        EXPECT_EQ(window->lInfos->text(), "Création de la base de données...");
        EXPECT_EQ(window->pBar->maximum(), 3);
        EXPECT_EQ(window->height(), 150);
        EXPECT_EQ(window->windowTitle(), "Informations");
        EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(window->isModal());
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

        window->StepIt();
        window->StepIt();
        EXPECT_EQ(window->pBar->value(), 2);

        QTest::keyClick(window.get(), Qt::Key_Escape);
        window->close();
        EXPECT_TRUE(window->isVisible()) << "neither Esc nor a close ends the work";
        EXPECT_TRUE(window->lEsc->isHidden());
    }
    EXPECT_TRUE(frmInfos.isNull());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the normal cursor comes back";

    // With -1 as maximum the bar is hidden and the window is 15 pixels shorter: 135 against 150.
    const auto noBar = TfrmInfos::ShowProgress("Activation en cours, patientez ...", -1);
    EXPECT_TRUE(noBar->pBar->isHidden());
    EXPECT_EQ(noBar->height(), 135);
}
