#pragma once
// The Update menu's commands: each opens its update form after the engine has reported items of the kind.
class frmMain;

void mnuEditLoco_Click(frmMain& window);
void mnuEditCar_Click(frmMain& window);
void mnuEditTrainSet_Click(frmMain& window);
void mnuEditTrack_Click(frmMain& window);
void mnuEditAccessory_Click(frmMain& window);

// Connects the Update menu's item commands of `window` to the handlers above.
void WireUpdateCommands(frmMain& window);
