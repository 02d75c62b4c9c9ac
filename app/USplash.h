#pragma once
// The window that keeps the operator company while the program starts: the title, the
// version, "Chargement en cours..." and a row of eight lights (Grad_1 leftmost).

#include <QWidget>

#include <array>

class QFrame;
class QLabel;
class TGradient;
class TLabel3D;

class TfrmSplash : public QWidget
{
    Q_OBJECT

public:
    explicit TfrmSplash(QWidget* parent = nullptr);

    TLabel3D* lPelmora = nullptr;
    QLabel* lVersion = nullptr;
    QLabel* lChargement = nullptr;
    QFrame* pnlMain = nullptr;
    std::array<TGradient*, 8> Grad{}; // Grad[0] is Grad_1
};
