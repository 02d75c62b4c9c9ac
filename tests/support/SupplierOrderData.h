#pragma once
// A year database holding what supplier orders are summed from, for the tests of the generation,
// the supplier order windows and the order form:
// - supplier S1 (wilaya 16) for family F1 with articles A and B; supplier S2 for family F2 with
//   article C;
// - operation (3, 2): detainee order 1 with A 3 @ 19.99 (1 given back) and C 2 @ 5.00; order 2
//   with A 4 @ 19.99, A 1 @ 21.50 and B 1.50 @ 0.25;
// - noise that F1's global order of (3, 2) must not count: an order of operation (3, 1) and a
//   complementary order of (3, 2) (A 10 @ 19.99, 2 given back).
// Everything is committed.

#include "support/YearFolder.h"

#include <QStringList>

class SupplierOrderData : public DataModuleTest
{
protected:
    void SetUp() override;

    // Committed rows; each gives its key.
    int addSupplier(const QString& nom, int idWil = 16);
    int addFamily(const QString& libelle, int idFour);
    int addArticle(int idFam, const QString& desig, const QString& price);
    void openOperation(int mm, int noOper, int nbCant = 5);
    // A detainee ("FENT_C") or complementary ("FENT_C_COMP") order of the operation.
    int addOrder(const QString& headerTable, int mm, int noOper);
    void addLine(const QString& lineTable, int idFact, int num, int idArt, const QString& qte, const QString& qteR,
                 const QString& price);

    // The number of committed rows a statement counts.
    int committedCount(const QString& countSql);

    int s1 = 0, s2 = 0;
    int f1 = 0, f2 = 0;
    int artA = 0, artB = 0, artC = 0;
    int order1 = 0, order2 = 0;
};
