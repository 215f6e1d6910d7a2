// The Update menu commands: each checks for items of its kind and opens its update form.
#include "UpdateCommands.h"

#include "shell/MainCommands.h"
#include "shell/frmMain.h"
#include "forms/modGlobal.h"
#include "frmEditAccessory.h"
#include "frmEditItem.h"
#include "frmEditTrack.h"

#include <QString>
#include <functional>

namespace {
// The record check with a Refresh method of the engine, for the records `what`.
void Open(frmMain& window, ado::RecordsetPtr (_Engine::*refresh)(), const QString& what, const QString& noRecords,
          const QString& formName, const std::function<QWidget*()>& make)
{
    // The loader below captures the member pointer by value, so one body serves every kind:
    // mnuEditTrack_Click passes &_Engine::RefreshTracks, and RefreshFirst receives exactly that.
    RecordCheck(
        window,
        [refresh] {
            // Dropping the old recordset first means that a refresh that raises leaves rsMain
            // null, not holding the records of the kind opened before.
            rsMain = nullptr;
            // Without an engine rsMain stays null, and no call is made through a null pointer.
            rsMain = objEngine ? objEngine->RefreshFirst(refresh) : nullptr;
        },
        noRecords, what, formName, make);
}

// Locomotives, rolling stock and train sets share frmEditItem. The one `kind` picks both the form
// name from EditDef and the form built, but `refresh` and the texts come separately: the caller
// must pass those of the same kind, as the compiler cannot check it.
void OpenItem(frmMain& window, EditKind kind, ado::RecordsetPtr (_Engine::*refresh)(), const QString& what,
              const QString& noRecords)
{
    Open(window, refresh, what, noRecords, QString::fromLatin1(EditDef(kind).form),
         [kind] { return new frmEditItem(kind); });
}
}  // namespace

void mnuEditLoco_Click(frmMain& window)
{
    OpenItem(window, EditKind::Loco, &_Engine::RefreshLocos, QStringLiteral("the Locomotive records"),
             QStringLiteral("No Locomotive records were found to update! "));
}

void mnuEditCar_Click(frmMain& window)
{
    OpenItem(window, EditKind::Car, &_Engine::RefreshCars, QStringLiteral("the Rolling Stock records"),
             QStringLiteral("No Rolling Stock records were found to update! "));
}

void mnuEditTrainSet_Click(frmMain& window)
{
    OpenItem(window, EditKind::Set, &_Engine::RefreshSets, QStringLiteral("the Train Set records"),
             QStringLiteral("No Train Set records were found to update! "));
}

// Tracks have a form class of their own, so this goes straight to Open and gives the form name
// itself instead of taking it from EditDef.
void mnuEditTrack_Click(frmMain& window)
{
    Open(window, &_Engine::RefreshTracks, QStringLiteral("the Track records"),
         QStringLiteral("No Track records were found to update! "), QStringLiteral("frmEditTrack"),
         [] { return new frmEditTrack; });
}

void mnuEditAccessory_Click(frmMain& window)
{
    Open(window, &_Engine::RefreshAccessory, QStringLiteral("the Accessory records"),
         QStringLiteral("No Accessory records were found to update! "), QStringLiteral("frmEditAccessory"),
         [] { return new frmEditAccessory; });
}

void WireUpdateCommands(frmMain& main)
{
    // The handlers keep this pointer, not the window itself, so they may run only while the window
    // exists.
    frmMain* window = &main;
    window->SetCommand(QStringLiteral("mnuEditLoco"), [window] { mnuEditLoco_Click(*window); });
    window->SetCommand(QStringLiteral("mnuEditCar"), [window] { mnuEditCar_Click(*window); });
    window->SetCommand(QStringLiteral("mnuEditTrainSet"), [window] { mnuEditTrainSet_Click(*window); });
    window->SetCommand(QStringLiteral("mnuEditTrack"), [window] { mnuEditTrack_Click(*window); });
    window->SetCommand(QStringLiteral("mnuEditAccessory"), [window] { mnuEditAccessory_Click(*window); });
}
