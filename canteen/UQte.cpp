/*
 * A dialog for one order line. The user edits the quantity and the quantity given back, sees the
 * line amount and the order's figures (initial balance, order total, what is left), and writes the
 * line. The constructor builds the widgets. The first show reads the order's totals and fills the
 * boxes. OK builds a LineWrite request, runs it against DM->MAIN_DB, and rolls back on a refusal
 * or commits otherwise; it then refreshes the caller's Lines and closes. OrderTotal is the state
 * ok and showTotals share. A small calculator (edCalc, "=", lResult) evaluates expressions beside
 * the line.
 */
#include "canteen/UQte.h"

#include "canteen/OrderLine.h"
#include "canteen/OrderLines.h"
#include "controls/Gradient.h"
#include "controls/Label3D.h"
#include "controls/NumEdit.h"
#include "core/Action.h"
#include "core/DialogButtons.h"
#include "core/UDM.h"
#include "core/global.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

using namespace cantine;

namespace {

// Background of the number box that holds the focus; eventFilter puts it back to the application's
// Base colour on focus out.
const QColor FocusColour(253, 221, 94);
// Resting colour of the calculator frame, restored after each flash in flashCalc.
const QColor CalcColour(236, 235, 234);

// The number of a box; a box left without a number counts as 0.
Money amountOf(const TNumEdit* box)
{
    // ok reads the boxes through this too, so an empty or unreadable quantity is written as 0, not
    // refused.
    try {
        return box->GetAsCurrency();
    } catch (const NumberConversionError&) {
        return Money();
    }
}

// A bold, sunken, right-aligned panel at least 110 px wide, used for the line total and the three
// order figures.
QLabel* amountPanel(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setMinimumWidth(110);
    return label;
}

// Sets the Window role only: shpCalc shows it because autoFillBackground is set on it before the
// first paint.
void paintFrame(QFrame* frame, const QColor& colour)
{
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, colour);
    frame->setPalette(palette);
}

} // namespace

TfrmQte::TfrmQte(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmQte"));
    setWindowTitle(QStringLiteral("Quantité"));

    auto* layout = new QVBoxLayout(this);
    lDesig = new QLabel(this);
    lDesig->setObjectName(QStringLiteral("lDesig"));
    QFont titleFont = lDesig->font();
    titleFont.setBold(true);
    lDesig->setFont(titleFont);
    layout->addWidget(lDesig);
    layout->addWidget(RedLine(this, Qt::white));

    auto* boxes = new QGridLayout;
    // Each number box gets 2 decimals and thousands grouping. Its key hook replaces any character
    // other than a digit or the decimal separator with a null QChar, so a minus sign cannot be
    // typed. The box is filtered by the dialog for focus colour and Enter, and its caption label
    // is made its buddy.
    auto addBox = [&](TNumEdit*& box, const QString& name, const QString& caption, int row) {
        box = new TNumEdit(this);
        box->setObjectName(name);
        box->SetDecimals(2);
        box->SetNumberFormat(TNumberFormat::Thousands);
        box->OnKeyPress = [](QChar& ch) {
            if (!ch.isDigit() && ch != global::DecimalSeparator)
                ch = QChar();
        };
        box->installEventFilter(this);
        auto* label = new QLabel(caption, this);
        label->setBuddy(box);
        boxes->addWidget(label, row, 0);
        boxes->addWidget(box, row, 1);
    };
    addBox(edQte, QStringLiteral("edQte"), QStringLiteral("Quantité : "), 0);
    addBox(edQte_R, QStringLiteral("edQte_R"), QStringLiteral("Qté Restit.: "), 1);
    addBox(edPU, QStringLiteral("edPU"), QStringLiteral("Prix Unit.: "), 2);
    // The unit price is shown but not typed; its value still enters the line amount and the
    // written request.
    edPU->setEnabled(false);
    edPU->setReadOnly(true);
    boxes->addWidget(EngravedLabel(this, QStringLiteral("Total")), 3, 0);
    lTotTTC = amountPanel(this, QStringLiteral("lTotTTC"));
    boxes->addWidget(lTotTTC, 3, 1);
    layout->addLayout(boxes);

    auto* panels = new QGridLayout;
    lSoldeInit = amountPanel(this, QStringLiteral("lSoldeInit"));
    lTotal = amountPanel(this, QStringLiteral("lTotal"));
    lSolde = amountPanel(this, QStringLiteral("lSolde"));
    panels->addWidget(EngravedLabel(this, QStringLiteral("Solde Initial")), 0, 0);
    panels->addWidget(EngravedLabel(this, QStringLiteral("Total du Bon")), 0, 1);
    panels->addWidget(EngravedLabel(this, QStringLiteral("Reste")), 0, 2);
    panels->addWidget(lSoldeInit, 1, 0);
    panels->addWidget(lTotal, 1, 1);
    panels->addWidget(lSolde, 1, 2);
    layout->addLayout(panels);
    layout->addWidget(NewLine(this, Qt::red, QColor(205, 233, 254)));

    shpCalc = new QFrame(this);
    shpCalc->setObjectName(QStringLiteral("shpCalc"));
    shpCalc->setFrameShape(QFrame::Box);
    shpCalc->setAutoFillBackground(true);
    paintFrame(shpCalc, CalcColour);
    auto* calc = new QHBoxLayout(shpCalc);
    calc->addWidget(new QLabel(QStringLiteral("Calculer"), shpCalc));
    edCalc = new QLineEdit(shpCalc);
    edCalc->setObjectName(QStringLiteral("edCalc"));
    edCalc->installEventFilter(this);
    calc->addWidget(edCalc, 1);
    btnCalc = new QPushButton(QStringLiteral("="), shpCalc);
    btnCalc->setObjectName(QStringLiteral("btnCalc"));
    btnCalc->setAutoDefault(false);
    calc->addWidget(btnCalc);
    lResult = new QLabel(shpCalc);
    lResult->setObjectName(QStringLiteral("lResult"));
    lResult->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lResult->setMinimumWidth(110);
    calc->addWidget(lResult);
    layout->addWidget(shpCalc);

    layout->addWidget(RedLine(this, Qt::white));
    const OkCancelButtons buttons = AddOkCancelButtons(this);
    btnOk = buttons.ok;
    btnCancel = buttons.cancel;
    layout->addLayout(buttons.row);

    connect(btnOk, &QPushButton::clicked, this, &TfrmQte::ok);
    connect(btnCalc, &QPushButton::clicked, this, &TfrmQte::calculate);
    // Only edQte_R is connected here; edQte and edPU are connected in formShow, after their first
    // values are set.
    connect(edQte_R, &QLineEdit::textChanged, this, &TfrmQte::recalculate);

    // Paired with SaveFormPosition in done, so every close records where the dialog stood.
    RestoreFormPosition(this);
}

void TfrmQte::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // formShow runs on the first show only; a dialog shown again keeps what the user typed.
    if (shown_)
        return;
    shown_ = true;
    RunAction([this] { formShow(); });
}

void TfrmQte::formShow()
{
    // For the order kinds IsOrderKind accepts, the OrderTotal the caller set is replaced by the
    // net total of the lines stored for IdFact.
    if (IsOrderKind(Kind))
        OrderTotal = ReadOrderTotals(DM->MAIN_DB, Kind, IdFact).net();
    showTotals();
    edQte->SetAsCurrency(Qte);
    edQte_R->SetAsCurrency(QteR);
    edPU->SetAsCurrency(PUnit);
    recalculate();
    connect(edQte, &QLineEdit::textChanged, this, &TfrmQte::recalculate);
    connect(edPU, &QLineEdit::textChanged, this, &TfrmQte::recalculate);
    edQte->setFocus();
}

void TfrmQte::showTotals()
{
    lSoldeInit->setText(Balance.format().trimmed());
    lTotal->setText(OrderTotal.format().trimmed());
    // What is left is Balance minus OrderTotal: a balance of 500.00 with an order of 120.50 shows
    // 379.50. trimmed drops the padding format adds.
    lSolde->setText((Balance - OrderTotal).format().trimmed());
}

void TfrmQte::recalculate()
{
    try {
        // An amount too large for Money leaves the total empty instead of showing a wrong figure;
        // Recalculated is set either way.
        lTotTTC->setText(LineAmount(amountOf(edQte), amountOf(edPU)).format().trimmed());
    } catch (const MoneyOverflow&) {
        lTotTTC->clear(); // OK refuses such a quantity
    }
    Recalculated = true;
}

void TfrmQte::ok()
{
    LineWrite request;
    request.mode = Mode;
    request.kind = Kind;
    request.lineTable = TableDet;
    request.line.idFact = IdFact;
    request.line.idArt = IdArt;
    request.line.num = Num;
    request.line.quantity = amountOf(edQte);
    request.line.returned = amountOf(edQte_R);
    request.line.unitPrice = amountOf(edPU);
    // The old quantity and quantity given back are those the dialog opened with; the new ones are
    // read from the boxes now.
    request.oldQuantity = OldQte;
    request.oldReturned = QteR;
    request.balance = Balance;
    request.ceiling = global::CurrentSpendingLimit;

    bool written = false;
    bool refused = false;
    bool changedMeanwhile = false;
    {
        // The wait cursor lives only for the write and the refresh, so it is gone before reject
        // closes the dialog.
        WaitCursor wait;
        RunAction([&] {
            // Checked and written under the order's lock on the figures committed by now, so a
            // line another workstation added meanwhile counts.
            LineWriteResult result;
            try {
                result = WriteLine(DM->MAIN_DB, request);
            } catch (const LineChangedMeanwhile&) {
                changedMeanwhile = true;
                // The flag lets the dialog close afterwards; the exception is thrown on, so
                // RunAction still handles it.
                throw;
            }
            // Taken even on a refusal, so the totals shown after the rollback are the committed
            // ones.
            if (result.orderTotal)
                OrderTotal = *result.orderTotal;
            if (result.refusal != LineRefusal::None) {
                refused = true;
                // The attempt is rolled back before the message, and focus goes to the box the
                // refusal is about: the given-back box for Returned, the quantity box otherwise.
                DM->MAIN_DB.rollback();
                showTotals();
                ShowInfo(LineRefusalMessage(result.refusal));
                (result.refusal == LineRefusal::Returned ? edQte_R : edQte)->setFocus();
                return;
            }
            PumpMessages();
            // Set before the commit, so the dialog closes whether or not the commit succeeds; only
            // a successful one adds the delta.
            written = true;
            // A failed commit is reported and rolled back: the line is not in the order.
            if (DM->CommitWork())
                OrderTotal += result.delta;
            showTotals();
        });
        // Also refreshed after a line changed meanwhile, since the exception leaves refused false.
        if (Lines && !refused)
            RunAction([this] { Lines->Refresh(); });
    }
    // Another workstation changed the line: it is shown as it is now, in the caller's lines.
    if (written || changedMeanwhile)
        reject();
}

void TfrmQte::calculate()
{
    const QString result = EvalExpression(edCalc->text());
    // A numeric result is shown as money (0 if it cannot be parsed after all); anything else shows
    // "Error".
    lResult->setText(IsNumber(result) ? Money::parse(result).value_or(Money()).format().trimmed() : QStringLiteral("Error"));
    flashCalc();
}

void TfrmQte::flashCalc()
{
    // Four flashes, 50 ms highlighted then 100 ms plain, about 600 ms in all. repaint and
    // PumpMessages make each step visible while this loop holds the thread.
    for (int i = 0; i < 4; ++i) {
        paintFrame(shpCalc, palette().color(QPalette::Highlight));
        shpCalc->repaint();
        PumpMessages();
        Pause(50);
        paintFrame(shpCalc, CalcColour);
        shpCalc->repaint();
        PumpMessages();
        Pause(100);
    }
}

void TfrmQte::keyPressEvent(QKeyEvent* event)
{
    // F10 alone acts as OK from anywhere in the dialog; with a modifier it goes to the default
    // handling.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::NoModifier) {
        ok();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmQte::eventFilter(QObject* watched, QEvent* event)
{
    const bool numberBox = watched == edQte || watched == edQte_R || watched == edPU;
    if (numberBox && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        auto* box = static_cast<QWidget*>(watched);
        QPalette palette = box->palette();
        palette.setColor(QPalette::Base,
                         event->type() == QEvent::FocusIn ? FocusColour : QApplication::palette().color(QPalette::Base));
        box->setPalette(palette);
        // Leaving the quantity boxes recomputes the amount; edPU is left out since it cannot be
        // edited.
        if (event->type() == QEvent::FocusOut && watched != edPU)
            recalculate();
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter in a number box moves to the next field and is consumed, so it does not press the
        // default OK button.
        if (numberBox && enter) {
            focusNextChild();
            return true;
        }
        if (watched == edCalc) {
            if (enter) {
                calculate();
                return true;
            }
            const QString text = key->text();
            // Only single printable characters without Ctrl or Alt are filtered, so shortcuts such
            // as copy and paste still reach the box. Digits, spaces, brackets, the four operators
            // and the decimal separator pass.
            if (text.size() == 1 && text.front().isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                const QChar c = text.front();
                static const QString allowed = QStringLiteral(" ()*+-/0123456789");
                if (!allowed.contains(c) && c != global::DecimalSeparator)
                    return true;
            }
        }
    }
    if (watched == edCalc && event->type() == QEvent::FocusIn)
        QMetaObject::invokeMethod(edCalc, &QLineEdit::selectAll, Qt::QueuedConnection);
    return QDialog::eventFilter(watched, event);
}

void TfrmQte::done(int result)
{
    // Every close path (OK, Esc, Cancel, reject after a write) passes here, so the position is
    // always saved.
    SaveFormPosition(this);
    QDialog::done(result);
}
