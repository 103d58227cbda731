// The text family: the single-line text, the multi-line text, the
// paragraph text and the text field as drawing entities. Each keeps its
// record (Text2, MText, PText, TxItem), which reads and writes its body.
//
// A text without characters does not stay in a drawing: its body reader
// answers that the object is to be dropped (DroppedOnRead) and the
// document's reader discards it; the object never releases itself while it
// is being read. Such a text is left out of the file (a body size of -1);
// writing changes nothing about it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "entities/VelClasses.h"
#include "entities/VelEntity.h"
#include "entities/VelMText.h"
#include "entities/VelPText.h"
#include "entities/VelText2.h"
#include "entities/VelTxItem.h"
#include "layout/BoxGeom.h"

class IStr;

namespace veldb {

enum : MSGID {
  MSG_EntSetText = 2882,       // MSGS_EntSetText*
  MSG_EntGetText = 2884,       // 0: the text
  MSG_EntSetTextStyle = 2886,  // MSGS_EntSetTextStyle*
  // In-place editing of the text.
  MSG_EntBeginTextEdit = MSG_EntTextEdit,
  MSG_DlgTextChanged = 17170,  // IStr*: the text-edit dialog changed the text
};
struct MSGS_EntSetText {
  int32_t index;
  const char16_t* text;
};
struct MSGS_EntSetTextStyle {
  int32_t index;
  const TSTY* style;
};
static_assert(sizeof(MSGS_EntSetText) == 16 && sizeof(MSGS_EntSetTextStyle) == 16);

// What the four share: the text colour, the text as a string object for
// the attribute list, the font through the document, and the drop mark.
class CVelTextBase : public CVelEntity {
 public:
  CVelTextBase(IDocFile* doc, IEntity* parent);
  ~CVelTextBase() override;
  // True after a body read found no text: the reader is to discard the
  // object.
  bool DroppedOnRead() const { return m_dropped; }
  // Replaces the text as a change by name does (the document's texts made
  // from pasted or dropped text, the editors).
  void SetText(const std::u16string& text) {
    if (IStr* s = TextStr()) s->StrSet(text.c_str());
    Msg(MSG_EntDataChanged, MpPtr(&m_text));
  }

 protected:
  void* TextMsg(MSGDISPATCH, bool* handled);
  // The font id of a text coming from another document (its object is
  // that document's and is dropped).
  void Rehome(IMObject* source, uint32_t* font);
  // Box resizing by its handles: the handle under the mouse in the view's
  // renderer and the cursor point of the slot are kept for the steps; a
  // step moves the edges of the code by the cursor's move since the last.
  bool ResizeStart(MOUSEPKT* pkt, const TextBox& box, uint32_t csrSlot);
  bool ResizeStep(TextBox* box, uint32_t csrSlot, bool middleUp);
  uint32_t ResizeCode() const { return m_resizeCode; }
  // The font of the font id through the document; secondLookup: a font
  // that is gone is replaced by the current one.
  void ResolveFont(void* changed, uint32_t* font, bool secondLookup);
  bool Read(BodyRead r);
  // The record's text, which the class keeps.
  virtual const std::u16string& RecordText() const = 0;
  // The text as a string object for those who edit or report it, made from
  // the record's text when first asked for: a drawing's many texts read
  // from a file are kept once, in their records. Null when no memory was
  // left.
  IStr* TextStr();
  void PutText(const std::u16string& text);
  // The text just read from a record.
  void PutReadText(const std::u16string& text);
  // The string's text into the record's.
  void TakeText(std::u16string* out) const;
  // "EDITTEXT;": one undo step in which a copy takes this entity's place,
  // and the text-edit dialog on the copy's text; `notice` is what the
  // dialog sends the copy after each change.
  void* EditInDialog(MSGID notice);
  // The dialog's text taken when it is not the entity's own string.
  void TakeEditedText(IStr* text);
  // A copy that replaces this entity takes over the open dialog and the
  // in-place editor.
  void* OnTextCopy(const MSGS_EntCopy* r);

  // Ordered so that no padding falls between them: a drawing holds many.
  uint32_t m_textColor = 0;
  IStr* m_text = nullptr;  // reported as "text"; see TextStr
  IMObject* m_gfont = nullptr;
  VelExtCache m_cache;
  bool m_dropped = false;
  uint8_t m_editing = 0;        // the in-place editor edits the text
  bool m_readFromFile = false;  // the font is resolved for a text just read
  uint32_t m_resizeCode = 0;
  IMObject* m_dialog = nullptr;  // the open text-edit dialog
  GPOINT2D m_resizeLast{0.0, 0.0};
};

class CVelText2 final : public CVelTextBase {
 public:
  using CVelTextBase::CVelTextBase;
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override;
  bool ReadBody(CBDScan& body, uint32_t version) override {
    return Read(m_t.ReadBody(body, version)) && Sync(true);
  }
  void WriteBody(RecWriter& w, uint32_t version) override { m_t.WriteBody(w, version); }
  int64_t BodySize(uint32_t version) override { return m_t.BodySize(version); }
  uint32_t* BodyFontId() override { return &m_t.font; }
  GFILLREC* RecordFill() override { return nullptr; }
  bool InkBox(GEXT3* box, uint32_t* weight) override;

  Text2 m_t;

 protected:
  void CopyGeometryTo(CVelEntity* copy) override;
  const std::u16string& RecordText() const override { return m_t.text; }

 private:
  bool Sync(bool read = false);
  // The record handed out and drawn, made from m_t when first needed (the
  // renderer keeps its extents in it); null when no memory was left.
  GTEXT2D* DrawRec();
  std::unique_ptr<GTEXT2D> m_rec;
  // The device pixels the font may draw past the record's box (a TrueType
  // text too small to read, drawn as its baseline); kReachUnknown until the
  // font was asked for the box as it is.
  static constexpr uint32_t kReachUnknown = UINT32_MAX;
  uint32_t m_inkReach = kReachUnknown;
  void* OnDraw(IGeoProc* gp);
};

class CVelMText final : public CVelTextBase {
 public:
  using CVelTextBase::CVelTextBase;
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override;
  bool ReadBody(CBDScan& body, uint32_t version) override;
  void WriteBody(RecWriter& w, uint32_t version) override { m_t.WriteBody(w, version); }
  int64_t BodySize(uint32_t version) override { return m_t.BodySize(version); }
  uint32_t* BodyFontId() override { return &m_t.font; }

  MText m_t;

 protected:
  void CopyGeometryTo(CVelEntity* copy) override;
  const std::u16string& RecordText() const override { return m_t.text; }

 private:
  void* OnDraw(IGeoProc* gp);
};

class CVelPText final : public CVelTextBase {
 public:
  CVelPText(IDocFile* doc, IEntity* parent);
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override;
  bool ReadBody(CBDScan& body, uint32_t version) override;
  void WriteBody(RecWriter& w, uint32_t version) override { m_t.WriteBody(w, version); }
  int64_t BodySize(uint32_t version) override { return m_t.BodySize(version); }

  PText m_t;
  GFILLREC m_fill{};
  int32_t m_justify32 = PTJUST_LEFT;  // "justify" as the attribute list reports it

 protected:
  void CopyGeometryTo(CVelEntity* copy) override;
  const std::u16string& RecordText() const override { return m_t.text; }

 private:
  void* OnDraw(IGeoProc* gp);
  void DrawText(IGeoProc* gp);
  void* OnRunText(const char16_t* text);
  void* OnLeftClick(MOUSEPKT* pkt);
  void* OnDblClick(MOUSEPKT* pkt);
  void* EditInPlace();
  // The box as the page-layout objects keep theirs (points, grid snap).
  VelBox Box() const { return {m_t.box.origin, m_t.box.w, m_t.box.h}; }
};

class CVelTxItem final : public CVelTextBase {
 public:
  CVelTxItem(IDocFile* doc, IEntity* parent);
  ~CVelTxItem() override;
  void* Msg(MSGDISPATCH) override;
  const VelClassInfo* ClassInfo() const override;
  bool ReadBody(CBDScan& body, uint32_t version) override;
  void WriteBody(RecWriter& w, uint32_t version) override { m_t.WriteBody(w, version); }
  int64_t BodySize(uint32_t version) override { return m_t.BodySize(version); }
  uint32_t* BodyFontId() override { return &m_t.font; }

  TxItem m_t;
  GTEXT2D m_rec{};

 protected:
  void CopyGeometryTo(CVelEntity* copy) override;
  const std::u16string& RecordText() const override { return m_t.text; }

 private:
  void FillIn();
  void* OnDraw(IGeoProc* gp);
  IStr* m_tag = nullptr;  // reported as "tag_name"
};

CVelEntity* MakeVelText2(IDocFile* doc, IEntity* parent);
CVelEntity* MakeVelMText(IDocFile* doc, IEntity* parent);
CVelEntity* MakeVelPText(IDocFile* doc, IEntity* parent);
CVelEntity* MakeVelTxItem(IDocFile* doc, IEntity* parent);

}  // namespace veldb
