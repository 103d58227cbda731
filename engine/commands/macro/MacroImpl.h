// The macro language and the commands that take a file name. Invariants:
// - One macro manager (slot hMacroMgr), made by the command manager; its
//   table maps names (any case) to bodies it owns; a later definition of a
//   name replaces the earlier body.
// - Statements and jumps are commands; the variables they set and the
//   labels they jump to belong to the script manager.
#pragma once

#include <string>
#include <vector>

#include "tarne/Cmd.h"
#include "tarne/Macro.h"

namespace macro {

// The result of reading macro definitions: the definitions closed in order,
// and whether the text was read to its end.
struct Definition {
  std::u16string name;
  std::u16string body;  // lines in file order, each ending in LF
};
struct ReadResult {
  std::vector<Definition> defs;
  bool whole = true;
};
ReadResult ReadDefinitions(const std::u16string& text);

// Writes a line to the log.
void Log(const std::u16string& line);

// Makes the question dialogs of the commands here; MakeDlgAsk, unless a
// test stands in for the dialog framework.
extern IDialog* (*MakeAsk)(IMObject* owner, void* user, const char16_t* title, const char16_t* question);

}  // namespace macro

// Registers "OPENM", "SWITCH", "SWITCHPRIOR", "RETURN", "SCRIPT", "LOADMAC".
void RegisterSwitchCommands(INameTree* table);
// Registers the statements of the macro language (the macro manager does it
// on MSG_MacroAddCmds).
void RegisterMacroStatements();
