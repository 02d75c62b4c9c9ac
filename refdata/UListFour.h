#pragma once
// "Fournisseurs": the suppliers by name, searched by the beginning of their name, printed,
// deleted while nothing names them, opened in the supplier record window; a picker when asked.

#include "core/UListBase.h"

class QModelIndex;
class QWidget;

class TfrmListFour : public TListBase
{
    Q_OBJECT
public:
    explicit TfrmListFour(QWidget* parent = nullptr);

    // In: the supplier to stand on at show. Out, in pick mode: the chosen supplier's key when
    // the list closed with OK, else -1.
    int IdFour = -1;
    // Out: the chosen supplier's name, else empty.
    QString NomFour;

    QWidget* pnlSearch;

protected:
    int initialKey() const override { return IdFour; }
    void openRecord(int key) override;
    SqlCondition searchCondition() const override;
    void print() override;
    void setOutputs(bool ok) override;
    bool startSearch(const QString& text) override;
    bool escapeFilter() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showSearch();
    void growCurrentRow(const QModelIndex& current);
};
