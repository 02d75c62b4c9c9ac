/*
 * Sets up and tears down a test installation. The constructor points the configuration home at a
 * temporary folder, removes pauses, records every message box and answers it with the current
 * answer, and resets the login globals. start creates the main window first, then the data module.
 * Teardown clears DM, then destroys the data module, then the window.
 */
#include "support/Installation.h"

#include "support/ModalSteps.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

Installation::Installation()
{
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    SetPauseScale(0);
    SetMessageResponder([this](const ShownMessage& m) {
        messages.push_back(m);
        return answer;
    });
    global::CurrentLogin = SupervisorLogin;
    global::CurrentUserId = 0;
    global::IsSupervisor = false;
    global::IsAdmin = false;
}

Installation::~Installation()
{
    // DM is cleared before the data module it points to is destroyed, so nothing can reach a
    // dangling pointer.
    DM = nullptr;
    dm.reset();
    main.reset();
    SetMessageResponder({});
    qunsetenv("XDG_CONFIG_HOME");
}

void Installation::start()
{
    main = std::make_unique<TfrmMain>(program);
    dm = std::make_unique<TDM>();
    DM = dm.get();
    ASSERT_TRUE(global::DbConnected) << texts().join('\n').toStdString();
}

void Installation::startLoggedIn()
{
    start();
    // The steps are registered before show, because their timer fires inside the modal loop that
    // showing the window starts.
    WhenLoginShows([](TfrmPassWord& d) { TypeLogin(d, SupervisorLogin, ""); });
    main->show();
    messages.clear();
}

QStringList Installation::texts() const
{
    QStringList list;
    for (const ShownMessage& m : messages)
        list << m.text;
    return list;
}

void Installation::exec(const QString& sql)
{
    db::Query query(dm->MAIN_DB);
    query.setSql(sql);
    query.execSql();
    dm->MAIN_DB.commit();
}

void WhenLoginShows(std::function<void(TfrmPassWord&)> steps)
{
    WhenModalShows<TfrmPassWord>(std::move(steps), -1);
}

void WhenConnectShows(std::function<void(TfrmConnect&)> steps)
{
    WhenModalShows<TfrmConnect>(std::move(steps), -1);
}

void TypeLogin(TfrmPassWord& dialog, const QString& code, const QString& password)
{
    dialog.edUserId->clear();
    QTest::keyClicks(dialog.edUserId, code);
    dialog.edPassword->clear();
    QTest::keyClicks(dialog.edPassword, password);
    QTest::mouseClick(dialog.btnOk, Qt::LeftButton);
}
