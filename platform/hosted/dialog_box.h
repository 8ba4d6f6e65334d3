// DialogBoxParam on the dialog model: the template from the module's script,
// WM_INITDIALOG, and the modal loop that the dialog user runs.
#pragma once

#include "platform/hosted/win16_api.h"

int RunDialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure, LPARAM initParam);
