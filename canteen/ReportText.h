#pragma once
// Small pieces shared by the canteen's operation reports.

#include "db/Money.h"
#include "report/Band.h"

#include <QFont>
#include <QString>

namespace canteen {

QFont ReportFont(int points, bool bold = false, bool underline = false);
// An amount as the reports print it: "### ### ##0.00" without blanks around it.
QString MoneyText(Money value);
// A fixed text of a band, in that font and alignment.
report::Label& AddText(report::Band& band, const QString& name, const QString& caption, const QRectF& geometry,
                       const QFont& font, Qt::Alignment alignment = Qt::AlignLeft);
// The title of an operation's report, centred under the establishment's line, and the captions
// of its month ("Mois : ") and operation number ("Cantine : ", at cantineLeft), with the labels,
// named as given, that show the two values.
struct OperationCaptions
{
    report::Label* month;
    report::Label* number;
};
OperationCaptions AddOperationHeader(report::Band& band, const QString& title, const QString& monthCaption,
                                     double cantineLeft, const QString& monthName, const QString& numberName);

} // namespace canteen
