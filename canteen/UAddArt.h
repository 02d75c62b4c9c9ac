#pragma once
// "Ajout d'Articles": the article catalogue narrowed as the operator types the beginning of the
// search field. Kinds "C" and "M" add lines to a detainee or complementary order through the
// line dialog, one article after the other, and mark the articles already in the order; kind
// "X" returns one article to its caller and writes nothing.

#include "core/UListBase.h"
#include "db/Money.h"

#include <QChar>
#include <QString>

#include <cstdint>

class OrderLines;

class TfrmAddArt : public TListBase
{
    Q_OBJECT
public:
    explicit TfrmAddArt(QWidget* parent = nullptr);

    QChar Kind = QLatin1Char('C');
    std::int32_t IdFact = -1;
    QString TableDet;
    OrderLines* Lines = nullptr; // the order window's lines, not owned
    Money OrderTotal;
    Money Balance;

    // Out, kind "X" after OK: the chosen article; 0 and empty otherwise.
    std::int32_t IdArt = 0;
    QString Desig;

    // "ID_ART" ("Code"), "DESIG" or "P_VENTE": the field the typed text is matched against.
    const QString& SearchField() const { return settings().filterField; }
    void SetSearchField(const QString& field);
    // The grid row shows an article already in the order (kinds "C" and "M").
    bool IsMarked(int gridRow) const;

protected:
    void prepareShow() override;
    void openRecord(int key) override;
    void print() override;
    void setOutputs(bool ok) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose();
    void addLine();
};
