/*
 * Builds the Arial fonts, amount texts and labels of the canteen's operation reports, with
 * AddOperationHeader placing a title and two captioned value labels on a band through AddText.
 */
#include "canteen/ReportText.h"

namespace canteen {

QFont ReportFont(int points, bool bold, bool underline)
{
    QFont font(QStringLiteral("Arial"), points);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

QString MoneyText(Money value)
{
    // format() leaves blanks around the amount; trimming removes them so labels align as set.
    return value.format().trimmed();
}

report::Label& AddText(report::Band& band, const QString& name, const QString& caption, const QRectF& geometry,
                       const QFont& font, Qt::Alignment alignment)
{
    report::Label& label = band.addLabel(name, caption, geometry);
    label.setFont(font);
    // Vertical centring is always added to the horizontal alignment given.
    label.setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

OperationCaptions AddOperationHeader(report::Band& band, const QString& title, const QString& monthCaption,
                                     double cantineLeft, const QString& monthName, const QString& numberName)
{
    AddText(band, QStringLiteral("lTitle"), title, {0, 24, band.width(), 26}, ReportFont(14, true, true), Qt::AlignHCenter);
    AddText(band, QStringLiteral("lMois"), monthCaption, {0, 60, 50, 18}, ReportFont(10));
    AddText(band, QStringLiteral("lCantine"), QStringLiteral("Cantine : "), {cantineLeft, 60, 70, 18}, ReportFont(10));
    // The value labels sit right after their captions, all at y 60: the month's at x 50, width
    // 220, and the number's at cantineLeft + 70, width 60, beside its 70-wide caption.
    return {&AddText(band, monthName, {}, {50, 60, 220, 18}, ReportFont(10, true)),
            &AddText(band, numberName, {}, {cantineLeft + 70, 60, 60, 18}, ReportFont(10, true))};
}

} // namespace canteen
