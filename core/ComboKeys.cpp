/*
 * Keyed drop-down lists: each entry carries its row's id as int item data, which SelectKey finds
 * with findData and SelectedKey reads back.
 */
#include "core/ComboKeys.h"

#include "core/UDM.h"
#include "db/Query.h"

void FillKeyedCombo(QComboBox& combo, const QString& sql, const QString& keyField, const QString& labelField)
{
    db::Query q(DM->MAIN_DB);
    q.setSql(sql);
    q.open();
    combo.clear();
    for (q.first(); !q.eof(); q.next())
        combo.addItem(q.field(labelField).asString(), static_cast<int>(q.field(keyField).asInteger()));
    combo.setCurrentIndex(-1);
}

void SelectKey(QComboBox& combo, int key)
{
    // findData gives -1 for an absent key, which clears the choice.
    combo.setCurrentIndex(combo.findData(key));
}

int SelectedKey(const QComboBox& combo)
{
    return combo.currentIndex() < 0 ? -1 : combo.currentData().toInt();
}

void PickAgainComboBox::showPopup()
{
    setCurrentIndex(-1);
    QComboBox::showPopup();
}
