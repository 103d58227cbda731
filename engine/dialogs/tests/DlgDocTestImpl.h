// A stand-in document for the dialogs' tests: a layer table of records, a
// grid table, a font table and a subscription list, answering the messages
// the dialogs send and recording them. A deleted layer's record is freed at
// once, as a real table frees it.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/DlgHelpersImpl.h"
#include "tarnc/Array.h"
#include "tarnc/MsgSend.h"
#include "tarnc/Subscribe.h"
#include "tarne/StyleIB.h"
#include "tarne/Thumbnails.h"
#include "tarnw/MakeMgr.h"
#include "tarnw_testkit/DlgTestImpl.h"

namespace dlgdoc {

using namespace dlgpeer;

// A named object of the document's index: a layer, grid or style.
class Entry : public IMObject {
 public:
  // The record and m_name share one string object, so a rename through MSG_GridSetName shows in
  // rec.name without copying.
  Entry(uint32_t id, const std::u16string& name) : m_name(MakeStr()) {
    rec.id = id;
    rec.name = m_name;
    m_name->StrSet(name.c_str());
  }
  ~Entry() override { m_name->Release(); }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DbId:
        return RtnU32(rec.id);
      case MSG_EntGetNameStr:  // (the engine header may declare it too)
        return m_name;
      case MSG_LayerGetData:
        // Hands out the live record, not a copy: a dialog's edits land in the table directly, and
        // the pointer dies with the entry.
        return &rec;
      case MSG_GridGetKind:
        return RtnInt(kind);
      case MSG_GridSetName:
        m_name->StrSet(mp ? reinterpret_cast<const char16_t*>(mp) : u"");
        return nullptr;
    }
    return nullptr;
  }
  // Does nothing because the document's vectors own the entries; a real release here would end in
  // a double delete.
  void Release() override {}
  std::u16string Name() const { return m_name->StrPtr(); }

  LAYERREC rec{};
  int32_t kind = 0;

 private:
  IStr* m_name;
};

class Doc : public IMObject {
 public:
  Doc() : m_subs(MakeSubscribe(this)) {}
  ~Doc() override {
    // The subscription list was made with this document and belongs to it.
    if (m_subs) m_subs->Release();
  }
  void Release() override {}

  // Layers: names in table order; the first two permanent.
  void AddLayers(std::initializer_list<std::pair<const char16_t*, int32_t>> named) {
    // Layers and grids draw their ids from one counter, so an id names one entry across both
    // tables. The count is read before the push, which makes the entries at index 0 and 1
    // permanent even when they come from separate calls.
    for (const auto& [name, level] : named) {
      auto e = std::make_unique<Entry>(nextId++, name);
      e->rec.level = level;
      e->rec.permanent = layers.size() < 2 ? 1 : 0;
      layers.push_back(std::move(e));
    }
    // Sets a current layer just when there is none yet: the second layer, or the first if it
    // stands alone. Three names on an empty table give ids 100 to 102 and current layer 101.
    if (!curLayer && !layers.empty()) curLayer = layers[std::min<size_t>(1, layers.size() - 1)]->rec.id;
  }
  Entry* Layer(const std::u16string& name) {
    for (auto& l : layers)
      if (l->Name() == name) return l.get();
    return nullptr;
  }
  void AddGrid(const char16_t* name, int32_t kind) {
    auto e = std::make_unique<Entry>(nextId++, name);
    e->kind = kind;
    grids.push_back(std::move(e));
  }
  // Arguments in the order sent, cut to 32 bits. That suits ids and small values; for messages
  // that pass a pointer only the count is meaningful.
  std::vector<uint32_t> Args(MSGID id) const {
    std::vector<uint32_t> out;
    for (const auto& g : got)
      if (g.first == id) out.push_back(static_cast<uint32_t>(g.second));
    return out;
  }
  int Count(MSGID id) const { return static_cast<int>(Args(id).size()); }

  void* Msg(MSGDISPATCH) override {
    // Recorded before it is handled, so unknown messages count too. The argument is kept raw, and
    // a pointer in it may be stale once the call has returned.
    got.emplace_back(idMsg, mp);
    switch (idMsg) {
      case MSG_SubAdd:
      case MSG_SubRemove:
        return m_subs->Msg(idMsg, mp);
      case MSG_DocFileGetPath:
        return const_cast<char16_t*>(u"/tmp/plan.vmdwg");
      case MSG_LayerEnum:
        // The visitor gets records in table order and must not add or delete layers meanwhile, as
        // that would invalidate the loop's iterators.
        for (auto& l : layers) reinterpret_cast<IMObject*>(mp)->Msg(MSG_LayerVisit, MpPtr(&l->rec));
        return nullptr;
      case MSG_LayerGetCur:
        return Find(layers, curLayer);
      case MSG_LayerGetCurId:
        return RtnU32(curLayer);
      case MSG_LayerSetCurId:
        // The new id is stored before it is relayed, so a subscriber that asks for the current
        // layer gets the new one. The id is taken as given, even 0 or one not in the table.
        curLayer = static_cast<uint32_t>(mp);
        m_subs->SubRelay(MSG_LayerSetCurId, reinterpret_cast<void*>(mp));
        return nullptr;
      case MSG_LayerChanged:
        m_subs->SubRelay(MSG_LayerChanged, reinterpret_cast<void*>(mp));
        return nullptr;
      case MSG_LayerScanUsed:
        // Rewrites the mark on each layer, so one that has left the used list is cleared by the
        // next scan.
        for (auto& l : layers) l->rec.used = std::count(used.begin(), used.end(), l->rec.id) ? 1 : 0;
        return nullptr;
      case MSG_LayerFindByName:
        return RtnU32(IdOf(layers, reinterpret_cast<const char16_t*>(mp)));
      case MSG_LayerAdd: {
        const auto* r = reinterpret_cast<const MSGS_LayerAdd*>(mp);
        auto e = std::make_unique<Entry>(nextId++, r->name);
        LAYERREC* rec = &e->rec;
        // The position is clamped: -1 inserts at the front, and 99 in a table of six appends.
        const auto at = std::min<size_t>(static_cast<size_t>(std::max(0, r->position)), layers.size());
        layers.insert(layers.begin() + static_cast<std::ptrdiff_t>(at), std::move(e));
        // Entries live on the heap behind unique_ptr, so the record's address holds when the
        // vector moves its elements.
        return rec;
      }
      case MSG_IdxGet:
        if (Entry* e = Find(layers, static_cast<uint32_t>(mp))) return e;
        return Find(grids, static_cast<uint32_t>(mp));
      case MSG_IdxSendMsg:
        return OnSend(reinterpret_cast<const MSGS_IdxSendMsg*>(mp));
      case MSG_GridEnum:
        // Grids are passed as objects, which the visitor then queries by message; layers are
        // passed as records.
        for (auto& g : grids) reinterpret_cast<IMObject*>(mp)->Msg(MSG_GridEnumItem, MpPtr(g.get()));
        return nullptr;
      case MSG_GridGetCurId:
        return RtnU32(curGrid);
      case MSG_GridSetCurId:
        curGrid = static_cast<uint32_t>(mp);
        m_subs->SubRelay(MSG_GridSetCurId, reinterpret_cast<void*>(mp));
        return nullptr;
      case MSG_GridAdd: {
        const auto* r = reinterpret_cast<const MSGS_GridAdd*>(mp);
        AddGrid(r->name, r->kind);
        return grids.back().get();
      }
    }
    // Reached just by messages the switch does not handle, so a test's answer cannot override the
    // tables above.
    return answer ? answer(idMsg, mp) : nullptr;
  }

  std::vector<std::unique_ptr<Entry>> layers, grids;
  std::vector<uint32_t> used;  // ids that the used scan marks
  // Ids start at 100, which leaves 0 free to mean "none" in lookups and as the unset current id.
  uint32_t curLayer = 0, curGrid = 0, nextId = 100;
  std::vector<std::pair<MSGID, MPPTR>> got;
  std::function<void*(MSGID, MPPTR)> answer;

 private:
  static Entry* Find(std::vector<std::unique_ptr<Entry>>& v, uint32_t id) {
    for (auto& e : v)
      if (e->rec.id == id) return e.get();
    return nullptr;
  }
  static uint32_t IdOf(std::vector<std::unique_ptr<Entry>>& v, const char16_t* name) {
    for (auto& e : v)
      if (name && e->Name() == name) return e->rec.id;
    return 0;
  }
  void* OnSend(const MSGS_IdxSendMsg* r) {
    if (!r) return nullptr;
    // A permanent layer is refused with a null answer, and a deleted one gives 1. The current id
    // is left alone even if it named the deleted layer.
    if (r->msg == MSG_LayerDelete) {
      for (auto it = layers.begin(); it != layers.end(); ++it)
        if ((*it)->rec.id == r->slot) {
          if ((*it)->rec.permanent) return nullptr;
          // Frees the entry at once, so a dialog that still reads the old record is reading freed
          // memory. The iterator is invalid too, hence the immediate return.
          layers.erase(it);  // the record goes with its layer
          return RtnInt(1);
        }
      return nullptr;
    }
    if (r->msg == MSG_GridDelete) {
      for (auto it = grids.begin(); it != grids.end(); ++it)
        if ((*it)->rec.id == r->slot && !(*it)->rec.permanent) {
          grids.erase(it);
          return RtnInt(1);
        }
      return nullptr;
    }
    // Other messages go to the entry whose id is in slot, with layers searched first; an unknown
    // id gives null.
    if (Entry* e = Find(layers, r->slot)) return e->Msg(r->msg, MpPtr(r->arg));
    if (Entry* e = Find(grids, r->slot)) return e->Msg(r->msg, MpPtr(r->arg));
    return nullptr;
  }

  ISubscribe* m_subs;
};

// A bit-pattern line style: its record, colours and edit flags.
class BitStyle : public IMObject {
 public:
  BitStyle() : name(MakeStr()) {
    name->StrSet(u"Dashed");
    // Pattern 0xF0000000 has its top four bits set, so the sample starts with four dashes on.
    rec = {name, 2, 8, 0xF0000000u, 1.5f};
  }
  ~BitStyle() override { name->Release(); }
  void Release() override {}
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_LSGetData) return &rec;
    // Keeps the order of the calls, so a test can see the flag set and cleared again.
    if (idMsg == MSG_LSSetEditFlag) flags.push_back(mp != 0);
    if (idMsg == MSG_ThumbGetColor) return RtnU32(mp == 4 ? 0xFFFFFFFFu : 0xFF000000u);
    return nullptr;
  }
  IStr* name;
  LSBITDATA rec{};
  std::vector<bool> flags;
};

// A style of one kind holding its record; it counts the edit-flag calls of
// line styles and answers the document's colours.
template <typename R>
class Style : public IFStyleIB {
 public:
  explicit Style(int32_t kind) : m_kind(kind) {
    rec.name = MakeStr();
    rec.name->StrSet(u"Old");
  }
  ~Style() override { rec.name->Release(); }
  void Release() override {}
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      // Both messages return the same untyped pointer, so R and the kind must fit the dialog under
      // test; nothing checks it.
      case MSG_FSGetData:
      case MSG_LSGetData:
        return &rec;
      case MSG_FSGetKind:
        return RtnInt(m_kind);
      case MSG_LSSetEditFlag:
        flags.push_back(mp != 0);
        return nullptr;
      case MSG_ThumbGetColor:
        return RtnU32(mp == 4 ? 0xFFFFFFFFu : 0xFF000000u);
    }
    return nullptr;
  }
  std::u16string Name() const { return rec.name->StrPtr(); }
  R rec{};
  std::vector<bool> flags;

 private:
  int32_t m_kind;
};

// A hatch style with its sets and segment lists, freed with it.
class HatchStyle : public Style<FSHATCHDATA> {
 public:
  HatchStyle() : Style<FSHATCHDATA>(3) {
    rec.sets = MakeArray(sizeof(FSHATCHSET), 4, alignof(FSHATCHSET));
    rec.sampleSize = 2;
    rec.scale = 1;
  }
  // The segment lists are released first because they are reached through the sets array. Sets
  // without a list are skipped, and the base destructor then releases the name.
  ~HatchStyle() override {
    for (uint32_t i = 0; i < rec.sets->ArCount(); ++i)
      if (IArray* s = At(i).segments) s->Release();
    rec.sets->Release();
  }
  // Negative segments count by their size: {0.5, -0.25} gives a length of 0.75. The segment list
  // passes to the stored set, and the destructor releases it.
  void AddSet(std::initializer_list<float> segs, float spacing) {
    FSHATCHSET s{};
    s.segments = MakeArray(sizeof(float), 4, alignof(float));
    for (float f : segs) {
      s.segments->ArAppend(&f, 1);
      s.length += std::fabs(f);
    }
    s.spacing = spacing;
    rec.sets->ArAppend(&s, 1);
  }
  // The index must be below ArCount, since the result is dereferenced unchecked.
  FSHATCHSET& At(uint32_t i) { return *static_cast<FSHATCHSET*>(rec.sets->ArAt(i)); }
  // A set without a segment list gives an empty vector.
  std::vector<float> Segs(uint32_t i) {
    std::vector<float> v;
    IArray* a = At(i).segments;
    for (uint32_t k = 0; a && k < a->ArCount(); ++k) v.push_back(*static_cast<float*>(a->ArAt(k)));
    return v;
  }
};

// What the last selection popup was opened with.
struct PopupCall {
  uint32_t id = 0;
  IMObject* answer = nullptr;
  std::u16string texts;  // the items, separated by '|'
  void* data1 = nullptr;
  void* data2 = nullptr;
  int count = 0;
};
inline PopupCall& LastPopup() {
  // A static in an inline function is one object for the whole program, so the fixture and the
  // recording function see the same call.
  static PopupCall call;
  return call;
}
inline IControl* RecordPopup(uint32_t id, IMObject* answer, IControl*, int32_t, int32_t,
                             const char16_t* texts, void* data1, void* data2) {
  PopupCall& c = LastPopup();
  c.id = id;
  c.answer = answer;
  c.texts.clear();
  // The texts are zero-terminated strings in a row, closed by an empty one: "a", "b" and the end
  // mark give "a|b|". An empty item would therefore end the list.
  for (const char16_t* p = texts; p && *p; p += std::char_traits<char16_t>::length(p) + 1)
    c.texts += std::u16string(p) + u"|";
  c.data1 = data1;
  c.data2 = data2;
  ++c.count;
  // No control is made; data1 and data2 are kept so that Choose can hand them back as a real popup
  // would.
  return nullptr;
}

// The shell with the framework's templates, and a document. Selection
// popups are recorded rather than opened; a test answers them.
class DocDlgTest : public dlgtest::DlgTest {
 protected:
  void SetUp() override {
    DlgTest::SetUp();
    // The engine's control keywords, as the command manager registers them.
    for (const MSGS_MakeRegister& r :
         {MSGS_MakeRegister{GSAMPLE_TEMPLATE_KIND, u"GSAMPLE", MakeCtlGSample},
          MSGS_MakeRegister{EDITBITS_TEMPLATE_KIND, u"EDITBITS", MakeCtlEdBits},
          MSGS_MakeRegister{GTHUMBNAILS_TEMPLATE_KIND, u"GTHUMBNAILS", MakeGThumbnails}})
      MsgSlot(hMakeMgr, MSG_MakeRegister, MpPtr(&r));
    // The record outlives a test, so the previous one's popup is cleared here.
    LastPopup() = PopupCall{};
    PopupMaker() = &RecordPopup;
  }
  void TearDown() override {
    // The hook is global as well: left in place, it would keep later tests in the program from
    // opening real popups.
    PopupMaker() = &MakePopupSelR;
    DlgTest::TearDown();
  }
  // Answers the last popup with item choice (0: closed with a key).
  void Choose(int32_t choice) {
    const PopupCall& c = LastPopup();
    // The answer is built before it is sent, because the handler may open another popup and
    // overwrite the record that c refers to.
    MSGS_CtlPopupSelDone r{choice, c.data1, c.data2, static_cast<int32_t>(c.id)};
    MsgTo(c.answer, MSG_CtlPopupSelDone, MpPtr(&r));
  }
  Doc doc;
};

}  // namespace dlgdoc
