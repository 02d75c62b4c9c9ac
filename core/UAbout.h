#pragma once
// The about box: the product, its slogan and its version. The main window shows it modally;
// closing it, by Esc as by the close box, fades it out before it goes.

#include <QDialog>

class QLabel;
class TLabel3D;

class TfrmSplashEx : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSplashEx(QWidget* parent = nullptr);

    QLabel* Image = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lVersion = nullptr;
    TLabel3D* lVertical = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};
