#pragma once
// What the reference data list reports share: their fonts, the establishment's title at the top
// left, the column headings and the page footer.

#include <QFont>
#include <QRectF>
#include <QString>

namespace report {
class Band;
class Report;
} // namespace report

QFont ReportFont(int pointSize, bool bold = false);
// The establishment's title, bold and underlined, at the top left of the band.
void AddEstablishmentTitle(report::Band& band);
void AddHeading(report::Band& band, const QString& name, const QString& caption, const QRectF& geometry);
// A rule, the page number centred and, when asked, the date and time of printing at the left in
// grey.
void AddPageFooter(report::Report& report, bool withDateTime);
