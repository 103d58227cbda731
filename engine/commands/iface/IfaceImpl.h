// The interface and property commands: messages and tips, the document's
// colours, counts and listings written as reports, layers, an entity's
// metadata and popup menu, tool windows. Invariants:
// - Commands that change the drawing open an undo step first.
// - Reports are written under "%Documents" and opened as documents; each
//   run overwrites its report.
#pragma once

#include <string>

#include "tarne/Cmd.h"

namespace iface {

std::u16string Dec(uint64_t v);

// Writes the text to "%Documents/<name>" and opens it as a document; false
// when it could not be written.
bool WriteReport(const char16_t* name, const std::u16string& text);

// The count report of the record-type tables: one line per type with a
// count, in ascending order, then the total and an empty line.
class Counter {
 public:
  // Counts the entity and, when nested, every object below it that is not
  // erased; unselects them when asked.
  void Add(IMObject* entity, bool unselect, bool nested);
  std::u16string Report() const;

 private:
  void AddOne(IMObject* entity, bool unselect);
  uint32_t m_counts[65536] = {};
  std::u16string m_labels[65536];
};

// The layer commands, by kind: "LAYER", "LAYER1", "SHOW", "HIDE",
// "SWLAYER", "TLAYER", "MOVELAYER", "COPYLAYER". The command, or
// CMDRUN_REFUSED when the current canvas shows no document.
enum class LayerKind : int32_t { Current, Only, Show, Hide, Switch, Toggle, Move, Copy };
IMObject* StartLayerCmd(LayerKind kind);
// "MOVELAYER" and "COPYLAYER" on their set, in a new undo step: each
// entity's copy goes to the layer; a move's copy takes the entity's place
// and id, the entity erased with undo.
void CopyToLayer(IDocFile* doc, ISelSet* set, uint32_t layer, bool move);

// The raw listing of a document's object chain from start ("DBLIST": the
// document, "ENTLIST": its entity list).
std::u16string ListChain(IDbObject* start);

}  // namespace iface

// Registers the interface commands in the command and transparent tables.
void RegisterIfaceCommands(INameTree* commands, INameTree* transparent);
