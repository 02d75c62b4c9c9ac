#include "core/UError.h"
#include "core/global.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// Runs act on the real box once it is up, then returns what ShowMessageBox answered.
int answer(const QString& msg, MsgKind kind, unsigned buttons, std::function<void(TfrmError*)> act,
           std::optional<MsgButton> defaultButton = std::nullopt)
{
    SetPauseScale(0);
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        auto* box = qobject_cast<TfrmError*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        act(box);
    });
    poll->start();
    return defaultButton ? ShowMessageBox(msg, kind, buttons, *defaultButton) : ShowMessageBox(msg, kind, buttons);
}

void key(TfrmError* box, Qt::Key k)
{
    QWidget* target = box->focusWidget() ? box->focusWidget() : box;
    QTest::keyClick(target, k);
}

QStringList captions(const TfrmError* box)
{
    QStringList list;
    for (const QPushButton* b : box->Buttons)
        list << b->text();
    return list;
}

} // namespace

TEST(MessageBox, EnterEscAndTheUnderlinedLettersAnswerTheirButtons)
{
    const struct { unsigned buttons; Qt::Key key; int expected; } cases[] = {
        {mbYes | mbNo, Qt::Key_Return, mrYes},
        {mbYes | mbNo, Qt::Key_Enter, mrYes},
        {mbYes | mbNo, Qt::Key_Escape, mrNo},
        {mbOK, Qt::Key_Return, mrOk},
        {mbOK, Qt::Key_Escape, mrOk},
        {mbYes | mbNo | mbCancel, Qt::Key_Return, mrYes},
        {mbYes | mbNo | mbCancel, Qt::Key_Escape, mrCancel},
        {mbOK | mbCancel, Qt::Key_Return, mrOk},
        {mbYes | mbNo, Qt::Key_N, mrNo},
        {mbYes | mbNo, Qt::Key_O, mrYes},
        {mbYes | mbNo | mbCancel, Qt::Key_N, mrNo},
    };
    for (const auto& c : cases)
        EXPECT_EQ(answer("Question ?", MsgKind::Confirmation, c.buttons, [&c](TfrmError* box) { key(box, c.key); }),
                  c.expected)
            << "buttons " << c.buttons << " key " << c.key;
}

// A question whose safe answer is No makes it the default: Enter answers it, the rest is as usual.
TEST(MessageBox, ACallerMayMakeAnotherButtonTheDefault)
{
    const struct { Qt::Key key; int expected; } cases[] = {
        {Qt::Key_Return, mrNo},
        {Qt::Key_Enter, mrNo},
        {Qt::Key_Escape, mrNo},
        {Qt::Key_O, mrYes},
    };
    for (const auto& c : cases)
        EXPECT_EQ(answer("Question ?", MsgKind::Confirmation, mbYes | mbNo, [&c](TfrmError* box) { key(box, c.key); }, mbNo),
                  c.expected)
            << "key " << c.key;
}

TEST(MessageBox, ClosingWithoutAButtonAnswersCancelAndAClickAnswersItsButton)
{
    EXPECT_EQ(answer("Fermer", MsgKind::Warning, mbYes | mbNo, [](TfrmError* box) { box->close(); }), mrCancel);
    EXPECT_EQ(answer("Non", MsgKind::Warning, mbYes | mbNo | mbCancel,
                     [](TfrmError* box) { QTest::mouseClick(box->Buttons[1], Qt::LeftButton); }),
              mrNo);
    // Abort, Retry, Ignore: Retry is the default, and Esc finds no cancel button.
    EXPECT_EQ(answer("Erreur", MsgKind::Error, mbAbort | mbRetry | mbIgnore,
                     [](TfrmError* box) {
                         key(box, Qt::Key_Escape);
                         EXPECT_TRUE(box->isVisible());
                         key(box, Qt::Key_Return);
                     }),
              mrRetry);
}

TEST(MessageBox, LayOut)
{
    answer("Une ligne.", MsgKind::Information, mbYes | mbNo | mbCancel, [](TfrmError* box) {
        // The 102 pixels under the message count the 30 of a Windows caption and borders.
        EXPECT_EQ(box->height(), 63 + 102 - TfrmError::WindowsFrameHeight) << "a one-line message gives the minimum height";
        EXPECT_EQ(box->lError->height(), 63 + 18);
        EXPECT_EQ(box->Shape1->height(), 63 + 23);
        EXPECT_EQ(box->Shape2->height(), 63 + 18);
        EXPECT_EQ(box->lError->x(), 60);
        EXPECT_EQ(box->lError->width(), 425);
        EXPECT_EQ(box->windowTitle(), "Information");
        EXPECT_NE(box->Image, nullptr);
        EXPECT_EQ(captions(box), QStringList({"&Oui", "&Non", "Annuler"}));
        const QSize unit = AverageCharSize(box->fontMetrics());
        const int width = box->Buttons[0]->width();
        EXPECT_GE(width, 50 * unit.width() / 4);
        for (int i = 0; i < 3; ++i) {
            QPushButton* b = box->Buttons[i];
            EXPECT_EQ(b->y(), 63 + 102 - 70);
            EXPECT_GE(box->height() - b->geometry().bottom(), 10) << "a margin under the buttons, no empty band";
            EXPECT_LE(box->height() - b->geometry().bottom(), 25);
            EXPECT_EQ(b->width(), width);
            EXPECT_EQ(b->height(), 14 * unit.height() / 8);
            EXPECT_EQ(b->x(), box->Buttons[0]->x() + i * (width + unit.width()));
        }
        const int group = 3 * width + 2 * unit.width();
        EXPECT_EQ(box->Buttons[0]->x(), (box->width() - group) / 2);
        box->close();
    });

    global::ApplicationTitle = QStringLiteral("Gestion de la Cantine");
    QString longText;
    for (int i = 0; i < 12; ++i)
        longText += "Ligne numéro " + QString::number(i) + "\r";
    answer(longText, MsgKind::Custom, mbOK, [](TfrmError* box) {
        const int measured = QFontMetrics(box->lError->font())
                                 .boundingRect(QRect(0, 0, 425, 100000), Qt::TextWordWrap | Qt::TextExpandTabs,
                                               box->lError->text())
                                 .height();
        ASSERT_GE(measured, 53);
        EXPECT_EQ(box->height(), measured + 10 + 102 - TfrmError::WindowsFrameHeight);
        EXPECT_EQ(box->lError->text().count('\n'), 12) << "a carriage return is a line break";
        EXPECT_EQ(box->Image, nullptr) << "the custom kind has no icon";
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Gestion de la Cantine"));
        box->close();
    });
}

TEST(MessageBox, TheResponderAnswersAndNothingIsShown)
{
    std::vector<ShownMessage> shown;
    SetMessageResponder([&shown](const ShownMessage& m) {
        shown.push_back(m);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        return mrNo;
    });
    EXPECT_EQ(ShowMessageBox("Voulez-vous faire une sauvegarde ?", MsgKind::Confirmation, mbYes | mbNo | mbCancel), mrNo);
    ShowInfo("Info");
    SetMessageResponder({});
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Voulez-vous faire une sauvegarde ?");
    EXPECT_EQ(shown[1].kind, MsgKind::Information);
    EXPECT_EQ(shown[1].buttons, unsigned(mbOK));
}
