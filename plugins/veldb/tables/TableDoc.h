// What a table asks of the document that holds it: object ids, the drawing
// header's switches, the running command's last point, the log. The
// document answers through this interface; a table made on its own (tests,
// tools) gets the defaults below and a counter of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "tarnc/GTypes.h"
#include "tarnc/ObjectModel.h"

namespace veldb {

class ITableDoc {
 public:
  virtual ~ITableDoc() = default;

  // A new object id (the header's counter); an id read from a file is
  // reported so that later ids stay above it.
  virtual uint32_t AssignId() { return ++m_counter; }
  virtual void KeepId(uint32_t id) {
    if (id > m_counter) m_counter = id;
  }

  // Drawing header switches and state.
  virtual bool IsSnapOn() { return true; }
  virtual bool IsOrthoOn() { return false; }
  virtual bool IsGridShown() { return true; }
  virtual bool IsPrinting() { return false; }
  virtual uint32_t BkColor() { return 0xFFFFFFFF; }
  // The document's fill colour (role 1), and its background fill style.
  virtual uint32_t FillColor() { return 0xFF000000; }
  virtual void SetBkFStyle(uint32_t /*id*/) {}
  // The document's colour of a role (MSG_EntGetColor): 0 lines, 1 fills,
  // 4 the background.
  virtual uint32_t RoleColor(int32_t role) {
    return role == 4 ? BkColor() : role == 1 ? FillColor() : 0xFF000000;
  }
  // The document as an object (what its entries answer to MSG_EntGetDoc),
  // and marking it modified.
  virtual IMObject* DocObject() { return nullptr; }
  virtual void SetChanged() {}

  // Ortho: false when a running command refuses it (MSG_CmdOrthoOk 0);
  // LastPoint answers the command manager's last input point.
  virtual bool OrthoAllowed() { return true; }
  virtual GPOINT3D LastPoint() { return {0, 0, 0}; }

  // What one drawing object uses, from its property record: layer, line
  // style and fill style by object id (0 where the object has none).
  struct ObjectUse {
    uint32_t layer = 0;
    uint32_t lineStyle = 0;
    uint32_t fillStyle = 0;
  };
  // Every object of the drawing with a property record, nested sub-lists
  // included (the used scans).
  virtual void EnumObjectUse(const std::function<void(const ObjectUse&)>& /*fn*/) {}

  // The symbol definition of a name (MSG_DocFileFindSymDef) and the object
  // of an id (MSG_IdxGet), or null.
  virtual IMObject* FindSymDef(std::u16string_view /*name*/) { return nullptr; }
  virtual IMObject* ObjectOfId(uint32_t /*id*/) { return nullptr; }

  // MSG_LayerChanged to the document's observers.
  virtual void LayerChanged(uint32_t /*id*/) {}
  // A grid is about to be deleted: whoever keeps it (the views, the cursor
  // context) lets it go.
  virtual void GridGone(IMObject* /*grid*/) {}

  // A warning for the log (MSG_LogLine to the system object).
  virtual void Warn(const std::u16string& text);

 private:
  uint32_t m_counter = 0;
};

}  // namespace veldb
