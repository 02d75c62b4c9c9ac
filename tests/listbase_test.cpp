// The list and record window base, through a small quarter list and record window built on it.

#include "core/UListBase.h"
#include "core/URecordBase.h"
#include "support/YearFolder.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString InUse = QStringLiteral("Cet élement est déjà utilisé !\rSuppression impossible.");
const QString Question = QStringLiteral("Etes-vous sûr de vouloir supprimer ce quartier ?");
const QString Missing = QStringLiteral("Le nom du quartier est est manquant !");

// Deletion rule shared by the list and the record window. Each SELECT looks for the key in a table
// that uses quarters; if one returns a row, the in-use message is shown instead of the question
// and nothing is deleted, as DeleteAsksOnlyWhenNotInUse checks.
const DeleteRule Deletion = {{QStringLiteral("SELECT ID_QUART FROM FENT_C WHERE ID_QUART=:KEY"),
                               QStringLiteral("SELECT ID_QUART FROM FENT_C_COMP WHERE ID_QUART=:KEY")},
                              InUse,
                              {Question},
                              QStringLiteral("DELETE FROM T_QUART WHERE ID_QUART=:KEY")};

// A list window made from settings alone, with no overrides, so every behaviour tested below comes
// from the base class.
class QuarterList : public TListBase
{
public:
    QuarterList() : TListBase(makeSettings(), nullptr) {}

private:
    static ListSettings makeSettings()
    {
        ListSettings s;
        s.name = QStringLiteral("frmTestList");
        s.caption = QStringLiteral("Quartiers");
        s.select = QStringLiteral("SELECT * FROM T_QUART");
        s.order = QStringLiteral("NO_ORD");
        s.keyField = QStringLiteral("ID_QUART");
        // DEP_MAX is marked as a lookup column; the sort test shows that clicking its title leaves
        // the statement and the order unchanged.
        s.columns = {ListColumn(QStringLiteral("NO_ORD"), QStringLiteral("N° Ordre")),
                     ListColumn(QStringLiteral("LIBELLE"), QStringLiteral("Libellé")),
                     ListColumn(QStringLiteral("DEP_MAX"), QStringLiteral("Dép. Max ")).right().lookup()};
        s.countSuffix = QStringLiteral(" Enregs");
        // With LIBELLE as the filter field, typed characters filter the rows locally; the
        // type-ahead test shows the match ignores case ("Qu0" keeps "QU01" and "qu02").
        s.search = ListSearch::TypeAheadLocal;
        s.filterField = QStringLiteral("LIBELLE");
        s.deletion = Deletion;
        return s;
    }
};

class QuarterRecord : public TRecordBase
{
public:
    // A reference to the base's key, initialised after the base is built. Set it before show() to
    // choose the record. It reads -1 after newRecord() and when the table is empty.
    int& IdQuart = recordKey();
    QLineEdit* edLib;

    QuarterRecord() : TRecordBase(makeSettings(), nullptr)
    {
        edLib = new QLineEdit(mainPanel());
        edLib->setObjectName(QStringLiteral("edLib"));
        (new QVBoxLayout(mainPanel()))->addWidget(edLib);
    }

private:
    static RecordSettings makeSettings()
    {
        RecordSettings s;
        s.name = QStringLiteral("frmTestRecord");
        s.caption = QStringLiteral("Fiche Quartier");
        s.rowsSql = QStringLiteral("SELECT * FROM T_QUART ORDER BY NO_ORD");
        s.keyField = QStringLiteral("ID_QUART");
        s.generator = QStringLiteral("GEN_ID_TABLE");
        s.deletion = Deletion;
        return s;
    }
    void showRecord() override { edLib->setText(value(QStringLiteral("LIBELLE")).asString()); }
    void clearEditors() override { edLib->clear(); }
    void focusForNew() override { edLib->setFocus(); }
    // Trimming writes back into the editor, so a label of only spaces becomes empty and is
    // refused. Returning false keeps the window open and in its current mode, as
    // RefusedSaveKeepsTheModeAndWritesNothing shows.
    bool checkRecord() override
    {
        edLib->setText(edLib->text().trimmed());
        if (edLib->text().isEmpty()) {
            ShowInfo(Missing);
            edLib->setFocus();
            return false;
        }
        return true;
    }
    void insertRecord(int key) override
    {
        // The key is bound to both ID_QUART and NO_ORD, so a new quarter's order number equals its
        // generated key.
        write(QStringLiteral("INSERT INTO T_QUART (ID_QUART, LIBELLE, NO_ORD) VALUES (:ID, :LIB, :ID)"), key);
    }
    void updateRecord(int key) override
    {
        write(QStringLiteral("UPDATE T_QUART SET LIBELLE=:LIB WHERE ID_QUART=:ID"), key);
    }
    // Both parameters are bound for either statement, because insert and update each use :ID and
    // :LIB. The query runs on DM->MAIN_DB; a refused statement leaves nothing written, as the
    // second part of the refused-save test confirms.
    void write(const QString& sql, int key)
    {
        db::Query q(DM->MAIN_DB);
        q.setSql(sql);
        q.setParam(QStringLiteral("ID"), key);
        q.setParam(QStringLiteral("LIB"), edLib->text());
        q.execSql();
    }
};

class ListBase : public DataModuleTest
{
protected:
    // Each test starts from the data module's setup with the login set to MANAGER.
    void SetUp() override
    {
        DataModuleTest::SetUp();
        global::CurrentLogin = QStringLiteral("MANAGER");
    }

    // Ids run 1..n in the order given, with NO_ORD equal to the id and DEP_MAX ten times it. For
    // example, {"B","C","A"} gives B=1, C=2 and A=3, so the NO_ORD order (B, C, A) differs from
    // the label order. Labels are pasted into the SQL text, so they must not contain quotes. The
    // commit makes the rows visible to windows opened afterwards.
    void addQuarters(const QStringList& labels)
    {
        int no = 0;
        for (const QString& label : labels) {
            ++no;
            exec(QStringLiteral("INSERT INTO T_QUART (ID_QUART, LIBELLE, NO_ORD, DEP_MAX) VALUES (%1, '%2', %1, %3)")
                     .arg(no)
                     .arg(label)
                     .arg(no * 10));
        }
        ASSERT_TRUE(dm->CommitWork());
    }

    // Reads grid column 1 (LIBELLE) in the order it is displayed.
    QStringList labels(const TListBase& list) const
    {
        QStringList shown;
        const QAbstractItemModel* m = list.grid()->model();
        for (int row = 0; row < m->rowCount(); ++row)
            shown << m->index(row, 1).data().toString();
        return shown;
    }

    // Reads the table directly, ordered by id, so writes are checked independently of the grid.
    QStringList quartersInDatabase()
    {
        db::Query q(dm->MAIN_DB);
        q.setSql(QStringLiteral("SELECT LIBELLE FROM T_QUART ORDER BY ID_QUART"));
        q.open();
        QStringList all;
        for (; !q.eof(); q.next())
            all << q.field(0).asString();
        return all;
    }

    // Clicks 5 pixels inside the left edge of the section, halfway down, so the click lands on
    // that title and not on a neighbour or a resize handle.
    static void clickTitle(TListBase& list, int section)
    {
        QHeaderView* header = list.grid()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 5, header->height() / 2));
    }
};

TEST_F(ListBase, TitleClicksSortAscendingDescendingAscending)
{
    addQuarters({QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("A")});
    QuarterList list;
    list.show();
    // Before any click the rows follow the configured NO_ORD order.
    EXPECT_EQ(labels(list), QStringList({"B", "C", "A"}));
    struct Click
    {
        int section;
        const char* tail;
        QStringList order;
    };
    // Clicking the same title again toggles to DESCENDING, and a third click returns to ascending.
    // Moving to another sortable column starts ascending. Each step checks both the statement's
    // tail and the displayed order.
    const std::vector<Click> clicks = {
        {1, " ORDER BY LIBELLE", {"A", "B", "C"}},
        {1, " ORDER BY LIBELLE DESCENDING", {"C", "B", "A"}},
        {1, " ORDER BY LIBELLE", {"A", "B", "C"}},
        {2, " ORDER BY LIBELLE", {"A", "B", "C"}}, // a lookup column: nothing happens
        {0, " ORDER BY NO_ORD", {"B", "C", "A"}},
        {0, " ORDER BY NO_ORD DESCENDING", {"A", "C", "B"}},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.tail);
        clickTitle(list, c.section);
        EXPECT_TRUE(list.statement().endsWith(QLatin1String(c.tail))) << list.statement().toStdString();
        EXPECT_EQ(labels(list), c.order);
    }
}

TEST_F(ListBase, TypeAheadFilterBackspaceAndEscape)
{
    addQuarters({QStringLiteral("QU01"), QStringLiteral("QUA"), QStringLiteral("qu02"), QStringLiteral("AB")});
    QuarterList list;
    list.show();
    QTableView* grid = list.grid();
    // Backspace on an empty filter changes nothing, and the count stays at all four rows.
    QTest::keyClick(grid, Qt::Key_Backspace); // on an empty filter: nothing
    EXPECT_EQ(list.filterText(), QString());
    EXPECT_EQ(list.statusText(2), QStringLiteral("4 Enregs"));

    // Typing "Q -u0" produces the filter "Qu0": the space and the hyphen are not added. Status
    // panel 3 shows the filter label and panel 4 the filter text.
    QTest::keyClicks(grid, QStringLiteral("Q -u0"));
    EXPECT_EQ(list.filterText(), QStringLiteral("Qu0"));
    EXPECT_EQ(labels(list), QStringList({"QU01", "qu02"}));
    EXPECT_EQ(list.statusText(2), QStringLiteral("2 Enregs"));
    EXPECT_EQ(list.statusText(3), QStringLiteral("Filtre ..."));
    EXPECT_EQ(list.statusText(4), QStringLiteral("Qu0"));

    // Removing the last character leaves "Qu", which now also matches "QUA".
    QTest::keyClick(grid, Qt::Key_Backspace);
    EXPECT_EQ(labels(list), QStringList({"QU01", "QUA", "qu02"}));

    // The first Esc clears the filter and keeps the window open; only a second Esc closes it.
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_TRUE(list.isVisible());
    EXPECT_EQ(list.filterText(), QString());
    EXPECT_EQ(list.statusText(3), QString());
    EXPECT_EQ(labels(list).size(), 4);
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_FALSE(list.isVisible());
}

TEST_F(ListBase, DeleteAsksOnlyWhenNotInUse)
{
    struct Case
    {
        const char* what;
        bool used;
        int answer;
        QStringList messages;
        QStringList left;
    };
    // Row A (id 1) is current when the list opens, so it is the row deleted. In the in-use case
    // the answer is never asked for, so mrYes has no effect.
    const std::vector<Case> cases = {
        {"used by a complementary order", true, mrYes, {InUse}, {"A", "B"}},
        {"not used, No", false, mrNo, {Question}, {"A", "B"}},
        {"not used, Yes", false, mrYes, {Question}, {"B"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both tables are emptied on each pass so that a case does not inherit the previous case's
        // rows.
        exec(QStringLiteral("DELETE FROM T_QUART"));
        exec(QStringLiteral("DELETE FROM FENT_C_COMP"));
        addQuarters({QStringLiteral("A"), QStringLiteral("B")});
        if (c.used)
            exec(QStringLiteral("INSERT INTO FENT_C_COMP (ID_FACT, MM, NO_OPER, ID_QUART) VALUES (1, 1, 1, 1)"));
        ASSERT_TRUE(dm->CommitWork());
        QuarterList list;
        list.show();
        // Messages are cleared after show() so that only those raised by the delete are compared.
        // The folder's answer is what it returns to the question.
        folder->messages.clear();
        folder->answer = c.answer;
        list.button(QStringLiteral("btnDelete"))->click();
        EXPECT_EQ(folder->texts(), c.messages);
        EXPECT_EQ(quartersInDatabase(), c.left);
        EXPECT_EQ(labels(list), c.left);
        // The count in status panel 2 follows the deletion.
        EXPECT_EQ(list.statusText(2), QString::number(c.left.size()) + QStringLiteral(" Enregs"));
    }
}

TEST_F(ListBase, NewSaveThenEditSaveChangesTheNewRow)
{
    addQuarters({QStringLiteral("FIRST")});
    QuarterRecord record;
    // Key 1 opens on FIRST in browse mode ('B').
    record.IdQuart = 1;
    record.show();
    EXPECT_EQ(record.EditMode(), QLatin1Char('B'));
    EXPECT_EQ(record.edLib->text(), QStringLiteral("FIRST"));

    // New mode ('I') resets the key to -1, disables Add and enables Post.
    record.newRecord();
    EXPECT_EQ(record.EditMode(), QLatin1Char('I'));
    EXPECT_EQ(record.IdQuart, -1);
    EXPECT_FALSE(record.action(QStringLiteral("actAdd"))->isEnabled());
    EXPECT_TRUE(record.button(QStringLiteral("btnPost"))->isEnabled());
    record.edLib->setText(QStringLiteral("  SECOND "));
    // Saving a new record takes a key from the generator, so it is greater than the existing id 1,
    // and returns the window to browse mode.
    EXPECT_TRUE(record.saveRecord());
    EXPECT_EQ(record.EditMode(), QLatin1Char('B'));
    EXPECT_EQ(record.statusText(3), QStringLiteral("Affichage"));
    const int newKey = record.IdQuart;
    EXPECT_GT(newKey, 1);

    // Saving after editRecord keeps the key, so it takes the update path and does not add a third
    // row.
    record.editRecord();
    EXPECT_EQ(record.statusText(3), QStringLiteral("Edition"));
    record.edLib->setText(QStringLiteral("SECOND CHANGED"));
    EXPECT_TRUE(record.saveRecord());
    EXPECT_EQ(record.IdQuart, newKey);
    EXPECT_EQ(quartersInDatabase(), QStringList({"FIRST", "SECOND CHANGED"}));

    // The delete removes the current row, which is the saved new quarter, and leaves FIRST.
    folder->answer = mrYes;
    record.deleteRecord();
    EXPECT_EQ(quartersInDatabase(), QStringList({"FIRST"}));
}

TEST_F(ListBase, RefusedSaveKeepsTheModeAndWritesNothing)
{
    addQuarters({QStringLiteral("FIRST")});
    QuarterRecord record;
    record.IdQuart = 1;
    record.show();

    // A failed check: its message, the mode and the typed text kept, the window open.
    record.editRecord();
    record.edLib->setText(QStringLiteral("   "));
    folder->answer = mrYes;
    // Closing while editing asks whether to save. mrYes triggers a save whose check fails, so the
    // Missing message follows and the window stays open in edit mode ('E').
    record.close();
    EXPECT_EQ(folder->texts(), QStringList({"Voulez-vous enregistrer les modifications apportées à cet élément ?", Missing}));
    EXPECT_TRUE(record.isVisible());
    EXPECT_EQ(record.EditMode(), QLatin1Char('E'));

    // A statement the database refuses (a label longer than its column): its text, nothing
    // written, the mode and the typed text kept.
    folder->messages.clear();
    // 45 characters are longer than the LIBELLE column, so the database refuses the statement.
    // saveRecord() returns false with a single Error message. The later commit succeeding shows
    // the work can still be committed, with no row changed.
    record.edLib->setText(QString(45, QLatin1Char('X')));
    EXPECT_FALSE(record.saveRecord());
    ASSERT_EQ(folder->messages.size(), 1u);
    EXPECT_EQ(folder->messages[0].kind, MsgKind::Error);
    EXPECT_EQ(record.EditMode(), QLatin1Char('E'));
    EXPECT_EQ(record.edLib->text().size(), 45);
    EXPECT_TRUE(dm->CommitWork());
    EXPECT_EQ(quartersInDatabase(), QStringList({"FIRST"}));

    // Esc cancels the change, a second Esc closes.
    QTest::keyClick(&record, Qt::Key_Escape);
    // Esc cancels the edit and shows the stored label again.
    EXPECT_EQ(record.EditMode(), QLatin1Char('B'));
    EXPECT_EQ(record.edLib->text(), QStringLiteral("FIRST"));
    QTest::keyClick(&record, Qt::Key_Escape);
    EXPECT_FALSE(record.isVisible());
}

TEST_F(ListBase, RecordWindowOnAnEmptyTableOffersOnlyNew)
{
    QuarterRecord record;
    // On an empty table the key becomes -1. Only Add is enabled, and the editing panel is
    // disabled.
    record.IdQuart = 0;
    record.show();
    EXPECT_EQ(record.edLib->text(), QString());
    EXPECT_EQ(record.IdQuart, -1);
    EXPECT_TRUE(record.action(QStringLiteral("actAdd"))->isEnabled());
    for (const char* name : {"actEdit", "actDelete", "actPost", "actCancel"})
        EXPECT_FALSE(record.action(QString::fromLatin1(name))->isEnabled()) << name;
    EXPECT_FALSE(record.mainPanel()->isEnabled());
}

} // namespace
