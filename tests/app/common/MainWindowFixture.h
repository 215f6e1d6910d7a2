#pragma once
// Tests of the forms opened from the main window: the window with its commands wired as start-up wires
// them, shown and exposed; the boxes most forms show, typing helpers, and the database read and changed
// directly through the data layer.
#include "AppFixture.h"
#include "ado/ado.h"
#include "shell/frmMain.h"
#include "rt/msgbox.h"
#include "wiring.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <QVariantList>
#include <QVariantMap>
#include <vector>

using Expected = rt::MsgBoxScript::Expected;

inline Expected Box(const QString& prompt, rt::Icon icon, const QString& title = "Kestrova")
{
    return {prompt, title, icon, rt::Buttons::OK, rt::DefaultButton::First, rt::Answer::OK};
}
inline Expected Correct(rt::Answer answer = rt::Answer::Yes)
{
    return {"Is everything correct? ", "Kestrova", rt::Icon::Question, rt::Buttons::YesNo,
            rt::DefaultButton::First,  answer};
}
// The engine's own failure message.
inline Expected EngineError()
{
    Expected e{"ERROR # ", "Zaved", rt::Icon::Critical, rt::Buttons::OK, rt::DefaultButton::First, rt::Answer::OK};
    e.promptPrefixOnly = true;
    return e;
}
inline QString AmountMessage(const QString& field)
{
    return field + " is missing or contains invalid characters! \r\n\r\nThis field must contain numbers only. ";
}
inline QString AmountRangeMessage(const QString& field)
{
    return field + " is out of range! \r\n\r\nThis field must lie between -9,999,999,999,999.99 and " +
           "9,999,999,999,999.99. ";
}

inline void Type(QLineEdit* box, const QString& text)
{
    box->clear();
    if (!text.isEmpty())
        QTest::keyClicks(box, text);
}
inline void Type(QComboBox* box, const QString& text)
{
    box->lineEdit()->clear();
    if (!text.isEmpty())
        QTest::keyClicks(box->lineEdit(), text);
}
inline void Type(QTextEdit* box, const QString& text)
{
    box->clear();
    if (!text.isEmpty())
        QTest::keyClicks(box, text);
}

class MainWindowFixture : public AppFixture {
protected:
    // Readies what the commands under test need (the engine start-up leaves, stand-ins for commands), once the
    // new main window's commands are wired and before it is shown.
    virtual void Prepare(frmMain& /*window*/) { }

    void SetUp() override
    {
        AppFixture::SetUp();
        main = new frmMain;
        WireCommands(*main);
        Prepare(*main);
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main, testsupport::kPatienceMs));
    }
    void TearDown() override
    {
        delete main;
        main = nullptr;
        AppFixture::TearDown();
    }

    // Chooses the menu item and returns the form it shows.
    template <class Form>
    Form* Open(const char* item, const char* formName)
    {
        main->action(item)->trigger();
        QApplication::processEvents();
        return qobject_cast<Form*>(main->FindChildForm(formName));
    }

    // Runs `sql` on a connection of its own.
    static void Exec(const QString& sql)
    {
        ado::Connection con;
        con.ConnectionString = NewEngine()->strConnect();
        con.Open();
        con.Execute(sql);
        con.Close();
    }
    // Every row `sql` gives, each as its fields by name.
    static std::vector<QVariantMap> Query(const QString& sql, const QVariantList& parameters = {})
    {
        ado::Connection con;
        con.ConnectionString = NewEngine()->strConnect();
        con.Open();
        ado::RecordsetPtr rs = con.Execute(sql, parameters);
        std::vector<QVariantMap> rows;
        while (rs && !rs->AtEOF()) {
            QVariantMap row;
            for (int i = 0; i < rs->FieldCount(); ++i)
                row[rs->FieldName(i)] = rs->Fields(i);
            rows.push_back(row);
            rs->MoveNext();
        }
        con.Close();
        return rows;
    }

    frmMain* main = nullptr;
};
