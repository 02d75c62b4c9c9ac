#pragma once
// Drop-down lists of rows shown by a label and keyed by an id (wilayas, suppliers, families):
// the key of each entry is its item data.

#include <QComboBox>
#include <QString>

// Fills the list from a select on the main connection; the choice is cleared.
void FillKeyedCombo(QComboBox& combo, const QString& sql, const QString& keyField, const QString& labelField);
// Chooses the entry of that key; none when no entry has it.
void SelectKey(QComboBox& combo, int key);
// The chosen entry's key; -1 when none is chosen.
int SelectedKey(const QComboBox& combo);

// A drop-down list whose opening first clears the choice (key -1): the operator picks again
// from the list, and closing it without a pick leaves no choice.
class PickAgainComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;

    void showPopup() override;
};
