// Where the list windows open and how large: wide enough for their columns at the first
// showing, and back at the place and size they were closed at, however often they open.

#include "core/UListBase.h"
#include "refdata/UListArticle.h"
#include "refdata/UListDet.h"
#include "refdata/UListFam.h"
#include "refdata/UListFour.h"
#include "core/UUsers.h"
#include "platform/IniFile.h"
#include "support/YearFolder.h"

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Runs the steps on the window once it is shown modally; the steps must close it.
template <typename Window>
void WhenShown(std::function<void(Window&)> steps)
{
    QTimer::singleShot(0, [steps = std::move(steps)]() mutable {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        if (window && window->isVisible())
            steps(*window);
        else
            WhenShown<Window>(std::move(steps));
    });
}

class WindowGeometry : public DataModuleTest
{
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        global::IniFileName = QStringLiteral("PELMORA.INI");
        global::CurrentLogin = QStringLiteral("MANAGER");
        global::IsSupervisor = true; // the account list opens for him
    }
    void TearDown() override
    {
        global::IsSupervisor = false;
        DataModuleTest::TearDown();
    }
};

// The widths of the grid's columns and of what the grid shows of them.
struct GridFit
{
    int columns = 0;
    int shown = 0;
};

GridFit fit(const QTableView& grid)
{
    return {grid.horizontalHeader()->length(), grid.viewport()->width()};
}

TEST_F(WindowGeometry, ListsOpenWideEnoughForTheirColumns)
{
    // Rows enough for the vertical scroll bar, which takes its width from the columns' room.
    for (int id = 1; id <= 40; ++id) {
        exec(QStringLiteral("INSERT INTO FART (ID_ART, ID_FAM, DESIG, P_VENTE) VALUES (%1, 1, 'CAFE MOULU %1', 1234.50)").arg(id));
        exec(QStringLiteral("INSERT INTO FFR (ID_FOUR, NOM, ADR) VALUES (%1, 'FOURNISSEUR %1', 'ROUIBA')").arg(id));
        exec(QStringLiteral("INSERT INTO T_DETENU (ID_DET, NO_ECROU, NOM) VALUES (%1, '%1', 'DETENU %1')").arg(id));
    }
    const auto check = [](TListBase& list) {
        SCOPED_TRACE(list.objectName().toStdString());
        EXPECT_EQ(list.grid()->verticalScrollBar()->isVisible(), list.rowCount() == 40);
        const GridFit f = fit(*list.grid());
        EXPECT_LE(f.columns, f.shown) << "every column shows in full";
        EXPECT_FALSE(list.grid()->horizontalScrollBar()->isVisible());
        list.reject();
    };
    {
        TfrmListArticle list;
        WhenShown<TfrmListArticle>([&](TfrmListArticle& l) {
            EXPECT_EQ(l.grid()->columnWidth(1), l.width() - 160) << "the designation takes the width left";
            check(l);
        });
        list.exec();
    }
    {
        TfrmListFour list;
        WhenShown<TfrmListFour>([&](TfrmListFour& l) {
            EXPECT_EQ(l.grid()->columnWidth(0), l.width() - 250);
            check(l);
        });
        list.exec();
    }
    {
        TfrmListFam list;
        WhenShown<TfrmListFam>([&](TfrmListFam& l) { check(l); });
        list.exec();
    }
    {
        TfrmListDet list;
        WhenShown<TfrmListDet>([&](TfrmListDet& l) { check(l); });
        list.exec();
    }
    {
        TfrmListUsers list;
        WhenShown<TfrmListUsers>([&](TfrmListUsers& l) { check(l); });
        list.exec();
    }
}

// A window manager frames a window only once it is shown: what is kept at the close must be the
// rectangle given back at the next opening, or the window moves by its frame every time.
TEST_F(WindowGeometry, TenOpensAndClosesComeBackToTheSamePlaceAndSize)
{
    std::vector<QRect> seen;
    for (int i = 0; i < 10; ++i) {
        {
            TfrmListArticle list;
            WhenShown<TfrmListArticle>([&seen, i](TfrmListArticle& l) {
                if (i == 0)
                    l.setGeometry(120, 140, 600, 380);
                seen.push_back(l.geometry());
                QTest::keyClick(l.grid(), Qt::Key_Escape);
            });
            list.exec();
        }
        const platform::IniFile positions(global::DataDir + global::IniFileName);
        const auto key = [&positions](const char* name) {
            return positions.ReadInteger(QStringLiteral("frmListArticle"), QString::fromLatin1(name), -1);
        };
        EXPECT_EQ(QRect(key("LEFT"), key("TOP"), key("WIDTH"), key("HEIGHT")), seen.back()) << "kept at close " << i + 1;
    }
    ASSERT_EQ(seen.size(), 10u);
    for (std::size_t i = 1; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], seen[0]) << "open " << i + 1;
}

} // namespace
