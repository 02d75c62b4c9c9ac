/*
 * Exercises the data module's services on an open year through the DataModuleTest fixture: exec
 * writes rows straight into tables, the dm call under test reads or writes them, scalar reads a
 * result back, and folder collects the messages the program would have shown, so a test can
 * require none or exactly the ones expected. Writes made by exec are not committed, which lets
 * CommitWork fail on them or make them durable. ProgressWatch records what the progress window
 * showed during a call, and the MainMenu test needs no database, only a static of TDM.
 */
#include "core/MainMenu.h"
#include "core/UDM.h"
#include "core/global.h"
#include "support/ProgressWatch.h"
#include "support/YearFolder.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

using DataModule = DataModuleTest;

// The next number is the greatest NO_FACT in text order plus one, so "0009" beats "0002" and gives
// 10, while "999" beats "1000" as text and gives 1000. An empty table, or a greatest value such as
// "12A" or "9E9" that no document can take, gives 1.
TEST_F(DataModule, NextDocumentNumberFollowsTheGreatestNumberInTextOrder)
{
    // The NO_FACT values put in, and the number expected after them.
    struct Case
    {
        QStringList numbers;
        int next;
    };
    const Case cases[] = {
        {{}, 1},
        {{"0009", "0002"}, 10},
        {{"999", "1000"}, 1000},
        {{"0005", "12A"}, 1},
        {{"0005", "9E9"}, 1}, // a number, but none that a document can take
    };
    for (const Case& c : cases) {
        // Each case starts from an empty table, so the rows of one case never weigh on the next.
        exec("DELETE FROM FENT_CG");
        // ID_FACT restarts at 1 for each case, which keeps the keys distinct within a case.
        int id = 0;
        for (const QString& number : c.numbers)
            exec("INSERT INTO FENT_CG (ID_FACT, MM, NO_OPER, NO_FACT) VALUES (" + QString::number(++id) + ", 1, 1, '"
                 + number + "')");
        EXPECT_EQ(dm->NextDocumentNumber("FENT_CG"), c.next) << c.numbers.join(',').toStdString();
    }
}

TEST_F(DataModule, NamesBuiltIntoStatementsAreChecked)
{
    // A table name carrying more statement text is refused before anything runs. A generator name
    // given in lower case is also refused, while GEN_ID_BC gives 1, then 2, one step per call.
    EXPECT_THROW(dm->NextDocumentNumber("FENT_CG; DELETE FROM FART"), db::Error);
    EXPECT_THROW(dm->NextGeneratorValue("gen_id_art"), db::Error);
    EXPECT_EQ(dm->NextGeneratorValue("GEN_ID_BC"), 1);
    EXPECT_EQ(dm->NextGeneratorValue("GEN_ID_BC"), 2);
}

// Month (3,2), (3,5) and (2,7): the highest month, 3, wins over the higher number 7 of month 2.
// Within month 3, number 5 is the highest.
TEST_F(DataModule, LastOperationIsTheHighestMonthThenTheHighestNumber)
{
    for (const auto& [mm, oper] : {std::pair{3, 2}, {3, 5}, {2, 7}})
        exec("INSERT INTO F_SOLDE (ID_DET, MM, NO_OPER, MT_SOLDE) VALUES (1, " + QString::number(mm) + ", "
             + QString::number(oper) + ", 100)");
    // A row of another ID_DET at the same month and number leaves the result at 3 and 5.
    exec("INSERT INTO F_SOLDE (ID_DET, MM, NO_OPER, MT_SOLDE) VALUES (2, 3, 5, 100)");
    dm->LoadLastOperation();
    EXPECT_EQ(global::CurrentOperation.mm, 3);
    EXPECT_EQ(global::CurrentOperation.noOper, 5);

    // With no rows left, both parts of the current operation become 255.
    exec("DELETE FROM F_SOLDE");
    dm->LoadLastOperation();
    EXPECT_EQ(global::CurrentOperation.mm, 255);
    EXPECT_EQ(global::CurrentOperation.noOper, 255);
}

TEST_F(DataModule, QuarterLabelAndLimit)
{
    exec("INSERT INTO T_QUART (ID_QUART, LIBELLE, DEP_MAX) VALUES (61, 'QUARTIER A', 3000.25)");
    exec("INSERT INTO T_QUART (ID_QUART, LIBELLE, DEP_MAX) VALUES (62, 'QUARTIER B', NULL)");
    EXPECT_EQ(dm->QuarterLabel(61), "QUARTIER A");
    EXPECT_EQ(dm->QuarterSpendingLimit(61), Money::fromCents(300025));
    EXPECT_EQ(dm->QuarterSpendingLimit(62), Money{});
    EXPECT_EQ(dm->QuarterLabel(99), "????");
    EXPECT_EQ(dm->QuarterSpendingLimit(99), Money{});
}

TEST_F(DataModule, ArticleIsUsedByAnyKindOfOrderLine)
{
    // Each of the four kinds of order line gets its own article, 10 to 13, so each table is
    // checked alone. Article 14 is in none of them.
    const char* tables[] = {"FDET_C", "FDET_C_COMP", "FDET_CG", "FDET_C_COMP_G"};
    for (int i = 0; i < 4; ++i)
        exec("INSERT INTO " + QString::fromLatin1(tables[i]) + " (ID_FACT, ID_ART, NUM) VALUES (1, "
             + QString::number(10 + i) + ", 1)");
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(dm->ArticleIsUsed(10 + i)) << tables[i];
    EXPECT_FALSE(dm->ArticleIsUsed(14));
}

TEST_F(DataModule, SaveGridLayoutKeepsTheVisibleColumnsAtTheirPositions)
{
    // One row in four columns. The Ident. cell has its own bold and underlined Arial 9 font and is
    // right-aligned. The designation is centred. The N° column is hidden, and the quantity is
    // dragged before the designation, so the visual order is 0, 1 (hidden), 3, 2.
    QStandardItemModel lines(1, 4);
    lines.setHorizontalHeaderLabels({"Ident.", "N°", "Désignation", "Qté"});
    lines.setItem(0, 0, new QStandardItem("12"));
    lines.item(0, 0)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lines.setItem(0, 2, new QStandardItem("SUCRE"));
    lines.item(0, 2)->setTextAlignment(Qt::AlignHCenter);
    QFont bold("Arial", 9);
    bold.setBold(true);
    bold.setUnderline(true);
    lines.item(0, 0)->setFont(bold);
    QTableView grdBC;
    grdBC.setObjectName("grdBC");
    grdBC.setModel(&lines);
    grdBC.setFont(QFont("Verdana", 8));
    QPalette colours = grdBC.palette();
    colours.setColor(QPalette::Base, QColor(1, 2, 3));
    colours.setColor(QPalette::Text, Qt::blue);
    grdBC.setPalette(colours);
    grdBC.setColumnWidth(0, 50);
    grdBC.setColumnHidden(1, true);
    // The operator moved the quantity before the designation.
    grdBC.horizontalHeader()->moveSection(3, 2);

    // The field names are given in mixed case. The saved rows hold them in upper case, as they do
    // the user "ali" and the grid name "grdBC".
    const GridLayout layout = GridLayoutOf(grdBC, {"id_art", "NUM", "DESIG", "QTE"});
    dm->SaveGridLayout("ali", layout);
    // Saving the same layout twice replaces the first save rather than adding to it: three rows
    // remain, with no message.
    dm->SaveGridLayout("ali", layout);
    EXPECT_TRUE(folder->messages.empty());

    db::Query rows(dm->MAIN_DB);
    rows.setSql("SELECT * FROM T_GRID WHERE USER_NAME = 'ALI' AND GRID_NAME = 'GRDBC' ORDER BY NUM");
    rows.open();
    // The hidden N° column is not saved. NUM keeps the visual position counted with the hidden
    // column, so the rows are 0 (ID_ART), 2 (QTE) and 3 (DESIG).
    ASSERT_EQ(rows.recordCount(), 3);
    EXPECT_EQ(rows.field("NUM").asInteger(), 0);
    EXPECT_EQ(rows.field("FLD_NAME").asString(), "ID_ART");
    EXPECT_EQ(rows.field("FLD_TITLE").asString(), "Ident.");
    // Right alignment is stored as 2, centred as 1, and left (the default) as 0.
    EXPECT_EQ(rows.field("FLD_ALIGN").asInteger(), 2);
    EXPECT_EQ(rows.field("FLD_WIDTH").asInteger(), 50);
    // Bold and underline give "1010". A column without the item's own font takes the grid's
    // Verdana with "0000".
    EXPECT_EQ(rows.field("FLD_FONT_STYLE").asString(), "1010");
    EXPECT_EQ(rows.field("FLD_FONT_NAME").asString(), "Arial");
    EXPECT_EQ(rows.field("FLD_FONT_SIZE").asInteger(), 9);
    EXPECT_EQ(rows.field("FLD_COLOR").asInteger(), 0x030201); // in the BGR order
    EXPECT_EQ(rows.field("FLD_FONT_COLOR").asInteger(), 0xFF0000);
    rows.next();
    EXPECT_EQ(rows.field("NUM").asInteger(), 2);
    EXPECT_EQ(rows.field("FLD_NAME").asString(), "QTE");
    EXPECT_EQ(rows.field("FLD_ALIGN").asInteger(), 0);
    EXPECT_EQ(rows.field("FLD_FONT_NAME").asString(), "Verdana");
    EXPECT_EQ(rows.field("FLD_FONT_STYLE").asString(), "0000");
    rows.next();
    EXPECT_EQ(rows.field("NUM").asInteger(), 3);
    // The title is stored without its accent.
    EXPECT_EQ(rows.field("FLD_TITLE").asString(), "Designation");
    EXPECT_EQ(rows.field("FLD_ALIGN").asInteger(), 1);
}

// The delete and the inserts are one write: a row the table refuses leaves the old layout.
TEST_F(DataModule, AFailedSaveGridLayoutKeepsTheOldLayout)
{
    // Builds a layout of QTE columns, one per width given.
    const auto layoutOf = [](std::vector<int> widths) {
        GridLayout layout{"grdBC", {}};
        for (int width : widths) {
            GridColumnLayout column;
            column.fieldName = "QTE";
            column.width = width;
            layout.columns.push_back(column);
        }
        return layout;
    };
    dm->SaveGridLayout("ali", layoutOf({60, 80}));
    // 40000 is over the smallint's 32767, so the second insert fails. The delete of the first
    // layout goes back with it.
    EXPECT_THROW(dm->SaveGridLayout("ali", layoutOf({70, 40000})), db::Error); // FLD_WIDTH is a smallint
    // The commit that follows must find the old layout whole, not a half-written new one.
    EXPECT_TRUE(dm->CommitWork()); // what the next action commits
    // LIST joins the widths in NUM order, so "60,80" is exactly the first layout.
    EXPECT_EQ(scalar("SELECT LIST(FLD_WIDTH) FROM (SELECT FLD_WIDTH FROM T_GRID ORDER BY NUM)").toString(), "60,80");
}

TEST_F(DataModule, CanWriteFollowsTheRightsOfTheUser)
{
    // User 4 has TYPE_ACCES 1 on MNUSERS, read as no writing, and 2 on MNQUART, read as writing.
    // The menu name is matched whatever its case.
    exec("INSERT INTO T_SECUR (ID_SECUR, ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, NB_CHILD, OBJECT_TYPE) "
         "VALUES (1, 4, 'MNUSERS', 1, 0, 0, 0)");
    exec("INSERT INTO T_SECUR (ID_SECUR, ID_USER, OBJECT_NAME, TYPE_ACCES, TV_LEVEL, NB_CHILD, OBJECT_TYPE) "
         "VALUES (2, 4, 'MNQUART', 2, 0, 0, 0)");
    EXPECT_FALSE(dm->CanWrite("mnUsers", 4));
    EXPECT_TRUE(dm->CanWrite("mnQuart", 4));
    // An item without a row for the user, or a user without any row, keeps the right to write.
    EXPECT_TRUE(dm->CanWrite("mnFournisseur", 4));
    EXPECT_TRUE(dm->CanWrite("mnUsers", 5));
    EXPECT_TRUE(folder->messages.empty());

    // A name that is no menu item is reported, and the right is still computed.
    EXPECT_TRUE(dm->CanWrite("mnInconnu", 4));
    // REPORT_X gets no message. Only mnInconnu is reported, as a single Information.
    EXPECT_TRUE(dm->CanWrite("REPORT_X", 4));
    ASSERT_EQ(folder->texts(), QStringList{"Menu inconnu ... mnInconnu"});
    EXPECT_EQ(folder->messages[0].kind, MsgKind::Information);

    // The supervisor's right needs no database at all.
    global::IsSupervisor = true;
    // The database is closed on purpose: the supervisor's answer comes before any query.
    dm->CloseDatabase();
    EXPECT_TRUE(dm->CanWrite("mnUsers", 4));
}

TEST(MainMenu, EveryItemOfTheMainWindowIsKnownWhateverTheCase)
{
    // Every item of the main window is known.
    for (const char* name :
         {"mnConnexion", "mnListDetenu", "mnQuart", "mnListArt", "mnFamille", "mnFournisseur", "mnListWilayas",
          "Configurationdelimprimante1", "mnClose", "mnCantine", "mnSitClient", "mnBC_G", "mnBC_Comp_G", "mnParam",
          "mnChangeYear", "mnSaveRestore", "Restaurer1", "mnSQL", "mnConnection", "mnChangePassWord", "mnUsers",
          "mnSuperPW", "Activerlesindex1", "mnAPropos"})
        EXPECT_TRUE(TDM::MenuItemExists(name)) << name;
    // Names match whatever their case. A shorter name such as mnBC, or an empty one, is unknown.
    EXPECT_TRUE(TDM::MenuItemExists("MNBC_COMP_G"));
    EXPECT_FALSE(TDM::MenuItemExists("mnBC"));
    EXPECT_FALSE(TDM::MenuItemExists(""));
}

TEST_F(DataModule, FailedCommitIsShownRolledBackAndReported)
{
    // Two rows with the same ID_FAM go in before the key exists, so nothing refuses them yet.
    exec("INSERT INTO T_FAM (ID_FAM, LIBELLE) VALUES (5, 'A')");
    exec("INSERT INTO T_FAM (ID_FAM, LIBELLE) VALUES (5, 'B')");
    // The key's index is built when the transaction commits, and meets the duplicates then.
    exec("ALTER TABLE T_FAM ADD CONSTRAINT PK_T_FAM_1 PRIMARY KEY (ID_FAM)");
    // CommitWork reports the failure as one Error naming the constraint, and rolls back: neither
    // row is left.
    EXPECT_FALSE(dm->CommitWork());
    ASSERT_EQ(folder->messages.size(), 1u);
    const QString text = folder->messages[0].text;
    EXPECT_EQ(folder->messages[0].kind, MsgKind::Error);
    EXPECT_TRUE(text.contains("PK_T_FAM_1")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\rLes informations n'ont pas été enregistrées ! Elles ont été restaurées."))
        << text.toStdString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_FAM").toInt(), 0);

    // After the rollback, a single row commits, and no new message is added.
    exec("INSERT INTO T_FAM (ID_FAM, LIBELLE) VALUES (5, 'A')");
    EXPECT_TRUE(dm->CommitWork());
    EXPECT_EQ(folder->messages.size(), 1u);
}

TEST_F(DataModule, ReactivateIndexesRebuildsAnInactiveIndex)
{
    // The index is made inactive and committed first, so ReactivateIndexes meets it in the
    // catalogue. Afterwards no index in RDB$INDICES is inactive, and nothing is reported.
    exec("ALTER INDEX IDX_FENT_C3 INACTIVE");
    ASSERT_TRUE(dm->CommitWork());
    dm->ReactivateIndexes();
    EXPECT_TRUE(folder->messages.empty()) << folder->texts().join('\n').toStdString();
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_INACTIVE = 1").toInt(), 0);
}

// The indices are made under the progress window, which says the year is being prepared; a
// session that makes none shows none.
TEST_F(DataModule, AnOlderYearGetsItsOrderLinesIndexedByArticleWhereverTheIndexCanBeMade)
{
    // byArticle counts the indices of a table whose first segment is ID_ART. A new year starts
    // with one on FDET_C and one on FDET_C_COMP.
    const QString preparing = QStringLiteral("Préparation de l'exercice en cours ... Patientez");
    const auto byArticle = [this](const char* table) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES I JOIN RDB$INDEX_SEGMENTS S ON "
                                     "S.RDB$INDEX_NAME=I.RDB$INDEX_NAME WHERE I.RDB$RELATION_NAME='%1' AND "
                                     "S.RDB$FIELD_NAME='ID_ART' AND S.RDB$FIELD_POSITION=0")
                          .arg(QString::fromLatin1(table)))
            .toInt();
    };
    EXPECT_EQ(byArticle("FDET_C"), 1);
    EXPECT_EQ(byArticle("FDET_C_COMP"), 1);

    // A year made before, opened while another workstation is on it: left for a later session.
    exec("DROP INDEX IDX_FDET_C2");
    exec("DROP INDEX IDX_FDET_C_COMP1");
    ASSERT_TRUE(dm->CommitWork());
    {
        // A second attachment to the same database: while it lives, AddArticleIndices makes
        // nothing and shows no progress.
        const auto other = ConnectWithProgramAccount(dm->MAIN_DB.protocol(), dm->MAIN_DB.database());
        const ProgressWatch progress;
        dm->AddArticleIndices();
        EXPECT_EQ(byArticle("FDET_C"), 0);
        EXPECT_EQ(byArticle("FDET_C_COMP"), 0);
        EXPECT_EQ(progress.shown, QStringList());
    }

    // Alone on it, with the name of one index taken by an index of another table.
    exec("CREATE INDEX IDX_FDET_C2 ON FART (ID_ART)");
    ASSERT_TRUE(dm->CommitWork());
    {
        const ProgressWatch progress;
        dm->AddArticleIndices();
        EXPECT_EQ(progress.shown, QStringList{preparing});
    }
    // frmInfos is null once the work is done: the progress window is closed.
    EXPECT_TRUE(frmInfos.isNull()) << "the progress window stays after the work";
    EXPECT_EQ(byArticle("FDET_C"), 0);
    EXPECT_EQ(byArticle("FDET_C_COMP"), 1);
    // The session still commits after the index that could not be made.
    exec("INSERT INTO T_FAM (ID_FAM, LIBELLE) VALUES (5, 'A')");
    EXPECT_TRUE(dm->CommitWork());

    // Made at the next session; a year that has them is left as it is.
    exec("DROP INDEX IDX_FDET_C2");
    ASSERT_TRUE(dm->CommitWork());
    const ProgressWatch progress;
    // The first call makes the missing index. The second finds both and shows nothing, so the
    // window is shown once.
    dm->AddArticleIndices();
    dm->AddArticleIndices();
    EXPECT_EQ(progress.shown, QStringList{preparing});
    EXPECT_EQ(byArticle("FDET_C"), 1);
    EXPECT_EQ(byArticle("FDET_C_COMP"), 1);
    // The family committed above is still there: making the indices lost no data.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM T_FAM").toInt(), 1);
    EXPECT_TRUE(folder->messages.empty()) << folder->texts().join('\n').toStdString();

    // An index made inactive serves nothing: the next session makes it active again.
    exec("ALTER INDEX IDX_FDET_C2 INACTIVE");
    ASSERT_TRUE(dm->CommitWork());
    dm->AddArticleIndices();
    EXPECT_EQ(scalar("SELECT RDB$INDEX_INACTIVE FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_FDET_C2'").toInt(), 0);
    EXPECT_EQ(byArticle("FDET_C"), 1);
}

} // namespace
