/*
 * Builds the about dialog: a picture, the version twice, a slogan between two rule lines and a
 * product and version grid on the left, with the application title set vertically on the right.
 * The version labels are filled on each show, and closing, by Esc or otherwise, steps the window's
 * opacity down before the close goes on.
 */
#include "core/UAbout.h"

#include "controls/Gradient.h"
#include "controls/Label3D.h"
#include "core/global.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QColor Blue(0, 128, 192);

QLabel* label(QWidget* parent, const QString& text, bool bold = false)
{
    auto* l = new QLabel(text, parent);
    QFont font(QStringLiteral("Verdana"), 9);
    font.setBold(bold);
    l->setFont(font);
    return l;
}

} // namespace

TfrmSplashEx::TfrmSplashEx(QWidget* parent) : QDialog(parent)
{
    // Registers the UPassWord resources before a pixmap is read from a ':/' path.
    Q_INIT_RESOURCE(UPassWord);
    setObjectName(QStringLiteral("frmSplashEx"));
    setWindowTitle(QStringLiteral("A propos ..."));

    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setPixmap(QPixmap(QStringLiteral(":/pictures/login.jpg")));
    Image->setAlignment(Qt::AlignCenter);

    lblVersion = label(this, QString(), true);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    QFont underlined = lblVersion->font();
    underlined.setUnderline(true);
    lblVersion->setFont(underlined);
    lblVersion->setAlignment(Qt::AlignCenter);

    auto* slogan = label(this, QStringLiteral("La Gestion la cantine simplifiée"));
    slogan->setAlignment(Qt::AlignCenter);

    lVersion = label(this, QString(), true);
    lVersion->setObjectName(QStringLiteral("lVersion"));

    auto* lines = new QGridLayout;
    lines->addWidget(label(this, QStringLiteral("Produit : ")), 0, 0);
    lines->addWidget(label(this, QStringLiteral("Pelmora"), true), 0, 1);
    lines->addWidget(label(this, QStringLiteral("Version : ")), 1, 0);
    lines->addWidget(lVersion, 1, 1);
    lines->setColumnStretch(1, 1);

    lVertical = VerticalCaption(this, global::ApplicationTitle, 14);
    lVertical->setObjectName(QStringLiteral("lVertical"));

    auto* row = new QHBoxLayout(this);
    auto* column = new QVBoxLayout;
    column->addWidget(Image);
    column->addWidget(lblVersion);
    column->addWidget(NewLine(this, Blue, SysColor::BtnFace()));
    column->addWidget(slogan);
    column->addWidget(NewLine(this, Qt::white, Blue, true));
    column->addLayout(lines);
    // Stretch 1 gives the left column the spare width, leaving the vertical title at its own
    // width.
    row->addLayout(column, 1);
    row->addWidget(lVertical);
}

void TfrmSplashEx::showEvent(QShowEvent* event)
{
    // Read at each show, so the text follows global::VersionText as it stands when the dialog
    // opens.
    lblVersion->setText(global::VersionText);
    lVersion->setText(global::VersionText);
    QDialog::showEvent(event);
}

void TfrmSplashEx::keyPressEvent(QKeyEvent* event)
{
    // Esc goes through the close, and so fades out too.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        close();
    else
        QDialog::keyPressEvent(event);
}

void TfrmSplashEx::closeEvent(QCloseEvent* event)
{
    // Opacity goes from 250 to 10 out of 255 in steps of 5, 49 steps, pumping messages after each
    // so that every step is painted before the dialog closes.
    for (int opacity = 250; opacity >= 10; opacity -= 5) {
        setWindowOpacity(opacity / 255.0);
        PumpMessages();
    }
    QDialog::closeEvent(event);
}
