// The File > Add New commands: each opens its add form as a child window.
#include "AddCommands.h"

#include "frmAddAccessory.h"
#include "frmAddItem.h"
#include "frmAddTrack.h"
#include "shell/frmMain.h"
#include "rt/errors.h"

#include <QMdiArea>
#include <functional>

namespace {
// The form is handed over as a factory, not as a finished widget, so that ShowChild can leave
// `make` uncalled when the named form is already open. Showing and cascading are separate steps,
// so a failure to show the form does not keep the open windows from being cascaded.
void ShowAndCascade(frmMain& main, const QString& formName, const std::function<QWidget*()>& make)
{
    rt::ResumeNext({[&] { main.ShowChild(formName, make); }, [&] { main.mdiArea()->cascadeSubWindows(); }});
}

// Locomotives, cars and sets share the class frmAddItem, so the form name from the kind's table
// entry is what tells their windows apart. The kind is captured by value because the factory must
// not depend on this call's parameter.
void ShowItemForm(frmMain& main, ItemKind kind)
{
    ShowAndCascade(main, QString::fromLatin1(KindDef(kind).form), [kind] { return new frmAddItem(kind); });
}
}  // namespace

void mnuAddNewLoco_Click(frmMain& main)
{
    ShowItemForm(main, ItemKind::Loco);
}

void mnuAddNewCar_Click(frmMain& main)
{
    ShowItemForm(main, ItemKind::Car);
}

void mnuAddNewSet_Click(frmMain& main)
{
    ShowItemForm(main, ItemKind::Set);
}

void mnuAddNewTrack_Click(frmMain& main)
{
    ShowAndCascade(main, QStringLiteral("frmAddTrack"), [] { return new frmAddTrack; });
}

void mnuAddNewAccessory_Click(frmMain& main)
{
    ShowAndCascade(main, QStringLiteral("frmAddAccessory"), [] { return new frmAddAccessory; });
}

void WireAddCommands(frmMain& main)
{
    // The handlers below copy this pointer and run long after this function has returned, so the
    // window must outlive the commands registered on it.
    frmMain* window = &main;
    window->SetCommand(QStringLiteral("mnuAddNewLoco"), [window] { mnuAddNewLoco_Click(*window); });
    window->SetCommand(QStringLiteral("mnuAddNewCar"), [window] { mnuAddNewCar_Click(*window); });
    window->SetCommand(QStringLiteral("mnuAddNewSet"), [window] { mnuAddNewSet_Click(*window); });
    window->SetCommand(QStringLiteral("mnuAddNewTrack"), [window] { mnuAddNewTrack_Click(*window); });
    window->SetCommand(QStringLiteral("mnuAddNewAccessory"), [window] { mnuAddNewAccessory_Click(*window); });
}
