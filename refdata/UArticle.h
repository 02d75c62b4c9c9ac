#pragma once
// "Fiche Article": one article of the catalogue, its family, designation, unit and sale price.
// The family window is a button away; a designation that another article has is saved only
// after the operator confirms it.

#include "core/URecordBase.h"

class QComboBox;
class QLineEdit;
class QToolButton;
class TNumEdit;

class TfrmArticle : public TRecordBase
{
    Q_OBJECT
public:
    explicit TfrmArticle(QWidget* parent = nullptr);

    // In: the article to show (the first one when it is not found); afterwards the window's
    // current record, -1 after "Nouveau".
    int& IdArt = recordKey();

    QComboBox* cmbFamille;
    QToolButton* btnFam;
    QLineEdit* edDesig;
    QLineEdit* edUM;
    TNumEdit* edPxVente;
    QToolButton* btnFind;

    void btnFamClick();
    // Shows the article of that code (its key); false when there is none.
    bool FindArticle(const QString& code);

protected:
    void showRecord() override;
    void clearEditors() override;
    bool checkRecord() override;
    void insertRecord(int key) override;
    void updateRecord(int key) override;
    void focusForNew() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void readFamilies();
    void btnFindClick();
};
