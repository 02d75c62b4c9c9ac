/*
 * Builds the wilaya list and its record window. The window is given the list itself: it reads the
 * list's statement for its rows and asks the list to reread each time it reads them. Both share
 * one deletion rule, which refuses a wilaya that a supplier names. Before saving, the code is
 * folded to ASCII and the label upper-cased, then CheckWilaya tests emptiness and a duplicate
 * code; inserts and updates write the boxes as they then stand.
 */
#include "refdata/UWilaya.h"

#include "core/AsciiText.h"
#include "core/TextEdits.h"
#include "core/UDM.h"
#include "core/global.h"
#include "refdata/WilayaData.h"

#include <QAction>
#include <QFormLayout>
#include <QLineEdit>
#include <QToolButton>

namespace {

DeleteRule WilayaDeletion()
{
    DeleteRule rule;
    rule.inUse = [](int key) { return refdata::WilayaIsUsed(DM->MAIN_DB, key); };
    rule.inUseMessage = ElementInUseMessage;
    rule.questions = {QStringLiteral("Etes-vous sûr de vouloir supprimer cet enregistrement ?")};
    rule.deleteSql = QStringLiteral("DELETE FROM T_WIL WHERE ID_WIL=:KEY");
    return rule;
}

ListSettings ListWilayaSettings()
{
    ListSettings s;
    s.name = QStringLiteral("frmListWilaya");
    s.caption = QStringLiteral("Listing des Wilayas");
    s.select = QStringLiteral("SELECT * FROM T_WIL");
    s.order = QStringLiteral("LIBELLE");
    s.keyField = QStringLiteral("ID_WIL");
    s.columns = {ListColumn(QStringLiteral("CODE"), QStringLiteral("Code"), 60).centred(),
                 ListColumn(QStringLiteral("LIBELLE"), QStringLiteral("Libellé"), 280)};
    s.countSuffix = QStringLiteral(" Wilayas");
    s.showYear = false;
    s.barGradient = true;
    s.rightsItem = QStringLiteral("mnListWilayas");
    s.menuCaption = QStringLiteral("Menu...");
    s.openButtonName = QStringLiteral("btnModif");
    s.openHint = QStringLiteral("Détails des informations");
    s.deleteEnabled = DeleteEnabled::WithRightAndRows;
    s.deletion = WilayaDeletion();
    s.firstRowAfterDelete = true;
    return s;
}

RecordSettings WilayaSettings(const QString& rowsSql)
{
    RecordSettings s;
    s.name = QStringLiteral("frmWilaya");
    s.caption = QStringLiteral("Fiche Wilaya");
    s.rowsSql = rowsSql;
    s.keyField = QStringLiteral("ID_WIL");
    s.generator = QStringLiteral("GEN_ID_TABLE");
    s.rightsItem = QStringLiteral("mnListWilayas");
    s.rightDisablesButtons = true;
    s.deletion = WilayaDeletion();
    return s;
}

} // namespace

TfrmListWilaya::TfrmListWilaya(QWidget* parent)
    : TListBase(ListWilayaSettings(), parent)
{
    resize(420, 520);
}

void TfrmListWilaya::rereadRows()
{
    // The current key is taken before the rows are reread, so the list can stand on the same
    // record afterwards.
    reload(currentKey());
}

void TfrmListWilaya::openRecord(int key)
{
    // The window keeps a reference to the list and must not outlive it; here both live through
    // this call.
    TfrmWilaya frm(*this);
    frm.IdWil = key;
    frm.exec();
}

TfrmWilaya::TfrmWilaya(TfrmListWilaya& list)
    : TRecordBase(WilayaSettings(list.statement()), &list), list_(list)
{
    action(QStringLiteral("actAdd"))->setText(QStringLiteral("&Nouvelle"));
    button(QStringLiteral("btnAdd"))->setToolTip(QStringLiteral("Nouvelle wilaya"));
    button(QStringLiteral("btnDelete"))->setToolTip(QStringLiteral("Supprimer la wilaya"));
    findChild<QToolButton*>(QStringLiteral("btnClose"))->setToolTip(QStringLiteral("Quitter cet écran"));
    auto* form = new QFormLayout(mainPanel());
    edCode = AddTextEdit(form, QStringLiteral("edCode"), QStringLiteral("Code : "), refdata::WilayaCodeLength,
                         TextCase::AsTyped);
    edLib = AddTextEdit(form, QStringLiteral("edLib"), QStringLiteral("Libellé : "), refdata::WilayaLabelLength,
                        TextCase::Upper);
}

void TfrmWilaya::readRows()
{
    // The list and this window show the same rows: a change here is seen there at once.
    list_.rereadRows();
    TRecordBase::readRows();
}

void TfrmWilaya::showRecord()
{
    edCode->setText(value(QStringLiteral("CODE")).asString());
    edLib->setText(value(QStringLiteral("LIBELLE")).asString());
}

void TfrmWilaya::clearEditors()
{
    edCode->clear();
    edLib->clear();
}

bool TfrmWilaya::checkRecord()
{
    // Both texts are normalised before the check, so the duplicate search compares the form that
    // will be stored.
    edCode->setText(AsciiFold(edCode->text().trimmed()));
    edLib->setText(AsciiUpper(edLib->text().trimmed()));
    // Passing IdWil keeps an edited record from clashing with its own code.
    const auto refusal = refdata::CheckWilaya(DM->MAIN_DB, {edCode->text(), edLib->text()}, IdWil);
    if (!refusal)
        return true;
    ShowInfo(refusal->message);
    (refusal->field == refdata::WilayaRefusal::Field::Code ? edCode : edLib)->setFocus();
    return false;
}

void TfrmWilaya::insertRecord(int key)
{
    // The boxes are written as they stand; their normal form comes from checkRecord.
    refdata::InsertWilaya(DM->MAIN_DB, key, {edCode->text(), edLib->text()});
}

void TfrmWilaya::updateRecord(int key)
{
    refdata::UpdateWilaya(DM->MAIN_DB, key, {edCode->text(), edLib->text()});
}

// A new wilaya starts on the code, an edit on the label.
void TfrmWilaya::focusForNew()
{
    edCode->setFocus();
}

void TfrmWilaya::focusForEdit()
{
    edLib->setFocus();
}

