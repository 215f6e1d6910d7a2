#pragma once
// Update-form tests: a main window with its commands wired, on a temporary program folder with
// the engine registered; items stored through the engine, rows read back through the data layer.
#include "ItemFixture.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <QVariantMap>

inline Expected Another(const QString& prompt, const QString& title, rt::Answer answer)
{
    return {prompt, title, rt::Icon::Question, rt::Buttons::YesNo, rt::DefaultButton::Second, answer};
}
class UpdateForms : public ItemFixture {
protected:
    void Prepare(frmMain&) override { objEngine = NewEngine(); }

    // Makes the database refuse every change of a row.
    void RefuseUpdates()
    {
        Exec("CREATE TRIGGER refuse BEFORE UPDATE ON tblMain BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
};
