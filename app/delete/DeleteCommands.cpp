// The Utils commands: each checks for items of its kind and opens its delete form.
#include "DeleteCommands.h"

#include "shell/MainCommands.h"
#include "frmDeleteRecord.h"
#include "shell/frmMain.h"
#include "forms/modGlobal.h"

namespace {
// Opens the delete window of `kind` when the engine reports items of the kind (`what`).
void OpenDelete(frmMain& window, ado::RecordsetPtr (_Engine::*refresh)(), const char* what, const char* noRecords,
                DeleteKind kind)
{
    // The lambda keeps the refresh member pointer and runs it through the engine, leaving the
    // result in the shared rsMain; with no engine rsMain becomes null. The kind supplies both the
    // form name and the form itself, so the two stay in step. The form is made by a second lambda,
    // so nothing is built until that lambda is called.
    RecordCheck(
        window, [refresh] { rsMain = objEngine ? objEngine->RefreshFirst(refresh) : nullptr; },
        QString::fromLatin1(noRecords), QString::fromLatin1(what), DeleteFormName(kind),
        [kind] { return new frmDeleteRecord(kind); });
}
}  // namespace

void mnuUtilDeleteLoco_Click(frmMain& window)
{
    // The five commands differ only in the refresh member, the two texts and the kind. These
    // belong together: a refresh of another kind would check one sort of item and open the window
    // of another.
    OpenDelete(window, &_Engine::RefreshLocos, "the Locomotive records", "No Locomotive records were found to delete! ",
               DeleteKind::Loco);
}

void mnuUtilDeleteCar_Click(frmMain& window)
{
    OpenDelete(window, &_Engine::RefreshCars, "the Rolling Stock records",
               "No Rolling Stock records were found to delete! ", DeleteKind::Car);
}

void mnuUtilDeleteSet_Click(frmMain& window)
{
    OpenDelete(window, &_Engine::RefreshSets, "the Train Set records", "No Train Set records were found to delete! ",
               DeleteKind::Set);
}

void mnuUtilDeleteTrack_Click(frmMain& window)
{
    OpenDelete(window, &_Engine::RefreshTracks, "the Track records", "No Track records were found to delete! ",
               DeleteKind::Track);
}

void mnuUtilDeleteAccessory_Click(frmMain& window)
{
    OpenDelete(window, &_Engine::RefreshAccessory, "the Accessory records",
               "No Accessory records were found to delete! ", DeleteKind::Accessory);
}

void WireDeleteCommands(frmMain& window)
{
    // Each lambda copies this pointer, so the commands stay usable after this function returns,
    // for as long as the window exists.
    frmMain* main = &window;
    main->SetCommand(QStringLiteral("mnuUtilDeleteLoco"), [main] { mnuUtilDeleteLoco_Click(*main); });
    main->SetCommand(QStringLiteral("mnuUtilDeleteCar"), [main] { mnuUtilDeleteCar_Click(*main); });
    main->SetCommand(QStringLiteral("mnuUtilDeleteSet"), [main] { mnuUtilDeleteSet_Click(*main); });
    main->SetCommand(QStringLiteral("mnuUtilDeleteTrack"), [main] { mnuUtilDeleteTrack_Click(*main); });
    main->SetCommand(QStringLiteral("mnuUtilDeleteAccessory"), [main] { mnuUtilDeleteAccessory_Click(*main); });
}
