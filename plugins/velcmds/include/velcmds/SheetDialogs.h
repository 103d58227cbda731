// The sheet dialogs of the drawing commands plug-in.
#pragma once

class IDialog;
class IDocFile;
class IMObject;

// The sheet dialogs, exported by name for other modules' menus and commands. Each
// answers the running dialog, or null when its template cannot be built.
// The add and rename dialogs answer their owner MSG_DlgResult {result, name}
// when they end: 0 cancelled, 1 Enter, 2 the second button, 3 the third.
extern "C" __attribute__((visibility("default"))) IDialog* MakeDlgAddSheet(IMObject* owner);
extern "C" __attribute__((visibility("default"))) IDialog* MakeDlgRenameSheet(IMObject* owner);
// Relinks the document's sheets in the order the user gives them; the owner
// (which may be null) hears nothing.
extern "C" __attribute__((visibility("default"))) IDialog* MakeDlgReorderSheets(IDocFile* doc,
                                                                                IMObject* owner);
