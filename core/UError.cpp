/*
 * Shows one message in the program's own message box. The constructor makes the two rounded shapes
 * and the bold label once. LayOut, called per message, measures the text to size the box, centres
 * it on the primary screen, adds the kind's icon and creates one button for each bit of buttons
 * set, in the table's left-to-right order. A button with a result closes the box through done,
 * which fades it out before QDialog::done. Escape clicks the cancel button that LayOut chose, and
 * a typed letter clicks the button whose caption marks it.
 */
#include "core/UError.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <array>

namespace {

// One possible button: its bit in the buttons mask, its object name, its French caption (the
// letter after '&' is its shortcut) and its dialog result; mrNone leaves the button without any
// handler.
struct ButtonKind
{
    MsgButton button;
    const char* name;
    const char* caption;
    int result;
};

// In the order the buttons are laid out from left to right.
constexpr std::array<ButtonKind, 11> ButtonKinds{{
    {mbYes, "Yes", "&Oui", mrYes},
    {mbNo, "No", "&Non", mrNo},
    {mbOK, "OK", "OK", mrOk},
    {mbCancel, "Cancel", "Annuler", mrCancel},
    {mbAbort, "Abort", "&Abandonner", mrAbort},
    {mbRetry, "Retry", "&Retenter", mrRetry},
    {mbIgnore, "Ignore", "&Ignorer", mrIgnore},
    {mbAll, "All", "&Tous", mrAll},
    {mbNoToAll, "NoToAll", "Non &pour tout", mrNoToAll},
    {mbYesToAll, "YesToAll", "O&ui pour tout", mrYesToAll},
    {mbHelp, "Help", "&Aide", mrNone},
}};

// A filled shape with curved corners.
class RoundShape : public QWidget
{
public:
    RoundShape(QColor fill, QWidget* parent) : QWidget(parent), fill_(fill) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill_);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }

private:
    QColor fill_;
};

// The widths of the captions on one line, measured once per process.
const std::array<int, ButtonKinds.size()>& captionWidths(const QFontMetrics& metrics)
{
    // The static is filled on the first call only, so metrics passed to later calls are ignored;
    // the '&' marks are removed because they are not drawn.
    static const std::array<int, ButtonKinds.size()> widths = [&metrics] {
        std::array<int, ButtonKinds.size()> w{};
        for (std::size_t i = 0; i < ButtonKinds.size(); ++i)
            w[i] = metrics.horizontalAdvance(QString::fromUtf8(ButtonKinds[i].caption).remove(QLatin1Char('&')));
        return w;
    }();
    return widths;
}

QString kindCaption(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Warning: return QStringLiteral("Avertissement");
    case MsgKind::Error: return QStringLiteral("Erreur");
    case MsgKind::Information: return QStringLiteral("Information");
    case MsgKind::Confirmation: return QStringLiteral("Confirmation");
    case MsgKind::Custom: break;
    }
    return global::ApplicationTitle;
}

// Confirmation shares the question icon with Custom, though LayOut shows no icon for Custom.
QStyle::StandardPixmap kindIcon(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Warning: return QStyle::SP_MessageBoxWarning;
    case MsgKind::Error: return QStyle::SP_MessageBoxCritical;
    case MsgKind::Information: return QStyle::SP_MessageBoxInformation;
    case MsgKind::Confirmation:
    case MsgKind::Custom: break;
    }
    return QStyle::SP_MessageBoxQuestion;
}

} // namespace

QString MessageText(const QString& msg)
{
    QString text = msg;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

TfrmError::TfrmError(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmError"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);
    setWindowOpacity(240.0 / 255.0);
    setAutoFillBackground(true);

    // Shape1 is the pink border and Shape2, laid over it 3 pixels in, the white face; the label is
    // created after both so that it paints above them.
    Shape1 = new RoundShape(QColor(255, 185, 185), this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape2 = new RoundShape(Qt::white, this);
    Shape2->setObjectName(QStringLiteral("Shape2"));

    lError = new QLabel(this);
    lError->setObjectName(QStringLiteral("lError"));
    QFont font(QStringLiteral("Arial"), 10);
    font.setBold(true);
    lError->setFont(font);
    lError->setWordWrap(true);
    lError->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lError->setTextFormat(Qt::PlainText);
    QPalette pal = lError->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    lError->setPalette(pal);
}

void TfrmError::LayOut(const QString& msg, MsgKind kind, unsigned buttons, MsgButton defaultButton)
{
    const QString text = MessageText(msg);

    // The 100000-pixel bound only keeps the wrapped text from being cut, so the height is that of
    // the whole message at LabelWidth.
    const int measured = QFontMetrics(lError->font())
                             .boundingRect(QRect(0, 0, LabelWidth, 100000),
                                           Qt::TextWordWrap | Qt::TextExpandTabs, text)
                             .height();
    // A short message still gets 63 pixels. For example, text measuring 80 gives h 90, a layout
    // height of 192 and a client height of 162.
    const int h = std::max(63, measured + 10);
    // The layout's height counts the window's caption and borders, as Windows measures a
    // window; here the desktop's frame comes around the client area, which is that much lower.
    const int formHeight = h + 102;
    setFixedSize(FormWidth, formHeight - WindowsFrameHeight);
    Shape1->setGeometry(5, 5, FormWidth - 10, h + 23);
    Shape2->setGeometry(8, 8, FormWidth - 16, h + 18);
    lError->setGeometry(LabelLeft, 8, LabelWidth, h + 18);

    const QSize unit = AverageCharSize(fontMetrics());
    const int w = unit.width();
    const int v = unit.height();

    const QRect area = QGuiApplication::primaryScreen()->geometry();
    // Centring uses the frame-inclusive formHeight, not the smaller fixed client height.
    move(area.width() / 2 - FormWidth / 2, area.height() / 2 - formHeight / 2);

    setWindowTitle(kindCaption(kind));
    if (kind != MsgKind::Custom) {
        Image = new QLabel(this);
        Image->setObjectName(QStringLiteral("Image"));
        Image->setGeometry(8 * w / 4, 8 * v / 8, 32, 32);
        Image->setPixmap(style()->standardIcon(kindIcon(kind)).pixmap(32, 32));
    }
    lError->setText(text);

    // Escape answers Cancel if shown, else No, else OK; when the chosen button is not among
    // buttons, escapeButton_ stays null and Escape does nothing.
    const unsigned cancelButton = (buttons & mbCancel) ? mbCancel : (buttons & mbNo) ? mbNo : mbOK;

    // Every button shares one width: at least 50 quarter-characters, widened to the widest shown
    // caption plus 8.
    int buttonWidth = 50 * w / 4;
    const auto& widths = captionWidths(fontMetrics());
    for (std::size_t i = 0; i < ButtonKinds.size(); ++i)
        if (buttons & ButtonKinds[i].button)
            buttonWidth = std::max(buttonWidth, widths[i] + 8);
    const int buttonHeight = 14 * v / 8;
    const int spacing = 4 * w / 4;

    for (const ButtonKind& kindOfButton : ButtonKinds) {
        if (!(buttons & kindOfButton.button))
            continue;
        auto* button = new QPushButton(QString::fromUtf8(kindOfButton.caption), this);
        button->setObjectName(QString::fromLatin1(kindOfButton.name));
        const int result = kindOfButton.result;
        // Help carries mrNone, so clicking it does not close the box.
        if (result != mrNone)
            connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
        if (kindOfButton.button == defaultButton) {
            button->setDefault(true);
            button->setFocus();
        }
        if (kindOfButton.button == cancelButton)
            escapeButton_ = button;
        Buttons << button;
    }
    const int count = static_cast<int>(Buttons.size());
    const int groupWidth = count * buttonWidth + (count - 1) * spacing;
    // For example, two buttons 75 wide with a spacing of 6 make a group 156 wide that starts at
    // 172.
    int left = (FormWidth - groupWidth) / 2;
    for (QPushButton* button : Buttons) {
        button->setGeometry(left, formHeight - 70, buttonWidth, buttonHeight);
        left += buttonWidth + spacing;
    }
}

void TfrmError::keyPressEvent(QKeyEvent* event)
{
    // Returning here keeps QDialog from turning Escape into reject.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (escapeButton_)
            escapeButton_->click();
        return;
    }
    // As in any dialog of the system, the letter a button's caption underlines presses it,
    // with or without Alt: "n" answers "&Non".
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::ShiftModifier | Qt::AltModifier);
    const QString typed = event->text().toLower();
    if (modifiers == Qt::NoModifier && typed.size() == 1 && typed.at(0).isLetterOrNumber()) {
        for (QPushButton* button : Buttons) {
            const QString caption = button->text();
            const qsizetype mark = caption.indexOf(QLatin1Char('&'));
            // The first button whose marked letter matches wins; captions without '&' (OK,
            // Annuler) cannot be pressed this way.
            if (mark >= 0 && mark + 1 < caption.size() && caption.at(mark + 1).toLower() == typed.at(0)) {
                button->click();
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}

void TfrmError::reject()
{
    // Closing the box from the title bar also goes through done, so it fades as well.
    done(mrCancel);
}

void TfrmError::done(int result)
{
    // PumpMessages during the fade can deliver another click or Escape; closing_ makes such a
    // second call return at once.
    if (closing_)
        return;
    closing_ = true;
    // Opacity steps from 180 down to 12 by 8, which is 22 steps, each followed by a pause of
    // FadeStepMs.
    for (int opacity = 180; opacity > 9; opacity -= 8) {
        setWindowOpacity(opacity / 255.0);
        PumpMessages();
        Pause(FadeStepMs);
    }
    QDialog::done(result);
}
