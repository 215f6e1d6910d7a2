#pragma once
// The Utils menu commands that open the delete windows.
class frmMain;

void mnuUtilDeleteLoco_Click(frmMain& window);
void mnuUtilDeleteCar_Click(frmMain& window);
void mnuUtilDeleteSet_Click(frmMain& window);
void mnuUtilDeleteTrack_Click(frmMain& window);
void mnuUtilDeleteAccessory_Click(frmMain& window);

// Connects the Utils > Delete commands of `window` to their handlers.
void WireDeleteCommands(frmMain& window);
