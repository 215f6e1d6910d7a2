#pragma once
// The File > Add New commands of the main window: each shows its add form as a child window (or brings
// the open one forward) and cascades the child windows.
class frmMain;

void WireAddCommands(frmMain& main);

void mnuAddNewLoco_Click(frmMain& main);
void mnuAddNewCar_Click(frmMain& main);
void mnuAddNewSet_Click(frmMain& main);
void mnuAddNewTrack_Click(frmMain& main);
void mnuAddNewAccessory_Click(frmMain& main);
