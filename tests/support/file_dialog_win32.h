// Helpers for steps that drive the common Open and Save As dialogs and the
// message boxes they show. Wine's dialogs are worded and laid out as Wine
// has them, so tests match the texts of the system's boxes loosely.
#pragma once

#include <string>

#include "winutil/platform/wintypes.h"

namespace qtest {

// The control of the file name: cmb13 in the explorer-style template, edt1
// in the older one.
int fileNameField(HWND fileDialog);
// The folder the dialog shows.
std::string fileDialogFolder(HWND fileDialog);
// The text of the selected entry of the list of file types.
std::string fileTypeShown(HWND fileDialog);
// Selects entry `index` (0-based) of the list of file types as a user
// would, so that the dialog filters its list and notes the choice.
void chooseFileType(HWND fileDialog, int index);
// The message of a message box: its longest static text (control ids
// differ between Windows and Wine).
std::string boxMessage(HWND box);

}  // namespace qtest
