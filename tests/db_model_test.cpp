#include "core/ListViewModel.h"
#include "db/QueryModel.h"
#include "support/ModelAnswers.h"
#include "support/TestDatabase.h"

#include <QTableView>
#include <gtest/gtest.h>

namespace {

class QueryModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        connection = database.connect();
        db::ScriptRunner(*connection).run(
            "CREATE TABLE ART (ID INTEGER NOT NULL PRIMARY KEY, DESIG VARCHAR(30) CHARACTER SET ASCII, P_VENTE DECIMAL(15,2), D DATE)");
        connection->commit(); // a table takes rows once its creation is committed
        db::ScriptRunner(*connection).run(R"(
INSERT INTO ART VALUES (1, 'SUCRE', 1234.5, '2026-03-05');
INSERT INTO ART VALUES (2, 'cafe', -2, NULL);
INSERT INTO ART VALUES (3, 'SAVON', NULL, '2025-12-31');
INSERT INTO ART VALUES (4, 'Sel', 0.75, NULL);
)");
        query = std::make_unique<db::Query>(*connection);
        query->setSql("SELECT ID, DESIG, P_VENTE, D FROM ART ORDER BY ID");
        query->open();
        model = std::make_unique<db::QueryModel>(*query);
    }

    QStringList column(int c) const
    {
        QStringList texts;
        for (int r = 0; r < model->rowCount(); ++r)
            texts << model->index(r, c).data().toString();
        return texts;
    }

    test::TestDatabase database;
    std::unique_ptr<db::Connection> connection;
    std::unique_ptr<db::Query> query;
    std::unique_ptr<db::QueryModel> model;
};

TEST_F(QueryModelTest, ShowsAmountsDatesAndTitles)
{
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->columnCount(), 4);
    EXPECT_EQ(column(2), (QStringList{"1 234.50", "-2.00", "", "0.75"}));
    EXPECT_EQ(column(3), (QStringList{"05/03/2026", "", "31/12/2025", ""}));
    EXPECT_EQ(model->index(0, 2).data(Qt::EditRole).value<Money>(), Money::fromCents(123450));
    EXPECT_EQ(model->index(0, 2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "DESIG");
    model->setHeaderTitle(1, QStringLiteral("Désignation"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Désignation"));

    QTableView view; // a grid sits on it
    view.setModel(model.get());
    EXPECT_EQ(view.model()->rowCount(), 4);
}

TEST_F(QueryModelTest, ClicksOnTitlesKeepTheSortStateForTheOrderBy)
{
    EXPECT_EQ(model->sortColumn(), -1);
    EXPECT_EQ(model->orderBy(), "");
    const struct { int column; Qt::SortOrder order; const char* orderBy; } clicks[] = {
        {1, Qt::AscendingOrder, "DESIG"},
        {1, Qt::DescendingOrder, "DESIG DESC"},
        {1, Qt::AscendingOrder, "DESIG"},
        {2, Qt::AscendingOrder, "P_VENTE"}, // another column starts ascending
        {2, Qt::DescendingOrder, "P_VENTE DESC"},
    };
    for (const auto& click : clicks) {
        model->clickColumn(click.column);
        EXPECT_EQ(model->sortColumn(), click.column);
        EXPECT_EQ(model->sortOrder(), click.order);
        EXPECT_EQ(model->orderBy(), click.orderBy);
    }

    // The window rebuilds its statement from the state, opens it again and refreshes.
    query->setSql("SELECT ID, DESIG, P_VENTE, D FROM ART ORDER BY " + model->orderBy());
    query->open();
    model->refresh();
    EXPECT_EQ(column(0), (QStringList{"1", "4", "2", "3"}));
}

TEST_F(QueryModelTest, SortsKeptRowsInMemoryAndFilters)
{
    model->sort(2, Qt::AscendingOrder);
    EXPECT_EQ(column(0), (QStringList{"3", "2", "4", "1"})); // null, -2.00, 0.75, 1 234.50
    model->sort(2, Qt::DescendingOrder);
    EXPECT_EQ(column(0), (QStringList{"1", "4", "2", "3"}));

    model->setPrefixFilter(1, "s");
    EXPECT_TRUE(model->isFiltered());
    EXPECT_EQ(column(1), (QStringList{"SUCRE", "Sel", "SAVON"})); // still in the order chosen
    EXPECT_EQ(model->queryRow(1), 3);
    EXPECT_EQ(model->modelRow(1), -1); // "cafe" is hidden

    model->setFilter([](const db::Query& q, int row) { return !q.value(row, 3).isNull(); });
    EXPECT_EQ(column(0), (QStringList{"1", "3"}));

    // Rows written since are shown once the query is opened again.
    db::Query insert(*connection);
    insert.setSql("INSERT INTO ART VALUES (5, 'THE', 3, '2026-01-01')");
    insert.execSql();
    query->open();
    model->refresh();
    EXPECT_EQ(column(0), (QStringList{"1", "5", "3"})); // the order in memory holds
    model->clearFilter();
    EXPECT_FALSE(model->isFiltered());
    EXPECT_EQ(model->rowCount(), 5);
}

TEST_F(QueryModelTest, NoOrderByForAComputedName)
{
    query->setSql("SELECT ID, DESIG || '\"' AS \"Nom complet\" FROM ART");
    query->open();
    model->refresh();
    model->clickColumn(1);
    EXPECT_EQ(model->orderBy(), "");
    model->clickColumn(0);
    EXPECT_EQ(model->orderBy(), "ID");
}

// Outside its cells the model answers nothing: the invalid index of a grid without a current
// row, a row kept from before the query was opened again with fewer rows (before the refresh and
// after it), a title left of the first column or right of the last.
TEST_F(QueryModelTest, AnswersNothingOutsideItsCells)
{
    const QModelIndex kept = model->index(3, 2);
    query->setSql("SELECT ID, DESIG, P_VENTE, D FROM ART WHERE ID=1");
    query->open();
    EXPECT_TRUE(AnswersNothing(*model, QModelIndex()));
    EXPECT_TRUE(AnswersNothing(*model, kept)) << "before the refresh";
    model->refresh();
    EXPECT_TRUE(AnswersNothing(*model, kept)) << "after the refresh";
    for (const int section : {-1, 4})
        EXPECT_FALSE(model->headerData(section, Qt::Horizontal).isValid()) << section;
}

// A grid's columns over the model, one of them computed from the row, answer nothing outside
// their cells either: the computed column is never handed a row the query no longer has.
TEST_F(QueryModelTest, GridColumnsAnswerNothingOutsideTheirCells)
{
    const std::vector<ListColumn> columns = {
        ListColumn("DESIG", "Désignation").bold(),
        ListColumn("RANG", "Rang").right().computed([](const db::Query& rows, int row) {
            return row < rows.recordCount() ? QVariant(row + 1) : QVariant("hors des lignes");
        }),
    };
    ListViewModel grid(*model, columns, nullptr);
    grid.bindFields(*query);
    const QModelIndex kept = grid.index(3, 1);
    ASSERT_EQ(kept.data().toInt(), 4);

    query->setSql("SELECT ID, DESIG, P_VENTE, D FROM ART WHERE ID=1");
    query->open();
    EXPECT_TRUE(AnswersNothing(grid, QModelIndex()));
    EXPECT_TRUE(AnswersNothing(grid, kept)) << "before the refresh";
    EXPECT_TRUE(AnswersNothing(grid, grid.index(3, 0))) << "before the refresh";
    model->refresh();
    EXPECT_TRUE(AnswersNothing(grid, kept)) << "after the refresh";
    EXPECT_EQ(grid.index(0, 1).data().toInt(), 1);
}

} // namespace
