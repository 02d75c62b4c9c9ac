#pragma once
// A fresh installation as the program finds it at start: a temporary application folder
// holding the program "pelmora", its registry redirected, the main window created there and
// the data module open on a new embedded database of the current year (installed as DM).
// While it lives, pauses take no time and every message box is recorded and answered.
//
// The login dialog that the main window's first showing opens is answered through
// WhenLoginShows: the steps run as soon as the dialog is up, inside its modal loop.

#include "app/UMain.h"
#include "core/UConnect.h"
#include "core/UDM.h"
#include "core/UPassWord.h"
#include "core/global.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

class Installation
{
public:
    Installation();
    ~Installation();
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    // Creates the main window, then the data module, as the start-up does.
    void start();
    // start, then the main window shown and the supervisor logged in with his first, empty
    // password; the messages so far are forgotten.
    void startLoggedIn();
    QStringList texts() const;
    // A statement on the data module's connection, committed.
    void exec(const QString& sql);

    QTemporaryDir appFolder;
    QTemporaryDir config;
    QString app = appFolder.path() + "/";
    QString program = app + "pelmora";
    QString settings = app + "PELMORA.INI";
    std::vector<ShownMessage> messages;
    int answer = mrOk;
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<TDM> dm;
};

// Runs the steps on the next login dialog, once it is shown modally; the steps must close it.
void WhenLoginShows(std::function<void(TfrmPassWord&)> steps);
// Runs the steps on the next connection dialog once it is shown modally; they must close it.
void WhenConnectShows(std::function<void(TfrmConnect&)> steps);
// Types the code and the password into the dialog and presses OK.
void TypeLogin(TfrmPassWord& dialog, const QString& code, const QString& password);
