/*
 * Turns messages sent to a drawing's tables into calls on the table objects, with one function per
 * table. The parameter mp is a pointer, an id or a number depending on the message, and answers
 * come back as untyped pointers, so numbers and truth values are packed into them too. Grids and
 * styles are cast to IMObject before their type is lost. A message that a table does not know is
 * answered with null, as is an add request without its structure.
 */
#include "tables/TableDispatch.h"

namespace veldb {

namespace {

// Drops the type without a cast to any base, so the receiver must read the pointer as exactly a T.
template <class T>
void* Ptr(T* p) {
  return static_cast<void*>(p);
}

// A grid travels as its object.
void* Obj(CVelGrid* g) { return g ? static_cast<IMObject*>(g) : nullptr; }

// A missing text becomes an empty one, since the layer and line-style tables take names as string
// views, which cannot be made from a null pointer.
const char16_t* TableDispatchText(MPPTR mp) { return mp ? reinterpret_cast<const char16_t*>(mp) : u""; }

// Sends the receiver the callback once per entry, in list order.
template <class F>
void* Enumerate(const CVelTable& t, MPPTR mp, MSGID callback, F&& arg) {
  auto* receiver = reinterpret_cast<IMObject*>(mp);
  if (!receiver) return nullptr;
  // The count is asked again in each round, so an entry that the receiver appends during the walk
  // is visited too.
  for (size_t i = 0; i < t.Count(); ++i) receiver->Msg(callback, MpPtr(arg(t.At(i))));
  return nullptr;
}

}  // namespace

void* GridTblMsg(CVelGridTbl& t, MSGID id, MPPTR mp) {
  switch (id) {
    case MSG_GridAdd: {
      const auto* r = reinterpret_cast<const MSGS_GridAdd*>(mp);
      return r ? Obj(t.Add(r->kind, TableDispatchText(MpPtr(r->name)), r->position)) : nullptr;
    }
    case MSG_GridEnum:
      return Enumerate(t, mp, MSG_GridEnumItem, [](CVelEntry* e) { return Obj(static_cast<CVelGrid*>(e)); });
    case MSG_GridGetCur:
      return Obj(t.CurGrid());
    case MSG_GridGetCurId:
      return RtnU32(t.CurId());
    case MSG_GridSetCurId:
      t.SetCurId(static_cast<uint32_t>(mp));
      return nullptr;
    case MSG_GridTblFormat:
      return RtnU32(t.Format());
    case MSG_GridSnap:
      return RtnInt(t.Snap(reinterpret_cast<GPOINT2D*>(mp)));
    case MSG_GridSnapPt3:
      return RtnInt(t.SnapPt3(reinterpret_cast<GPOINT3D*>(mp)));
    default:
      return nullptr;
  }
}

void* LayerTblMsg(CVelLayerTbl& t, MSGID id, MPPTR mp) {
  switch (id) {
    case MSG_LayerAdd: {
      const auto* r = reinterpret_cast<const MSGS_LayerAdd*>(mp);
      CVelLayer* layer = r ? t.Add(TableDispatchText(MpPtr(r->name)), r->position) : nullptr;
      // The caller gets the record, not the layer object; MSG_LayerGetCur hands out the object
      // instead, so the two answers cannot be exchanged.
      return layer ? Ptr(layer->Record()) : nullptr;
    }
    case MSG_LayerEnum:
      return Enumerate(t, mp, MSG_LayerVisit,
                       [](CVelEntry* e) { return static_cast<CVelLayer*>(e)->Record(); });
    case MSG_LayerChanged:
      // Level and switches were already changed in the layers' own records, so just the names are
      // left to take over.
      t.TakeRecords();
      return nullptr;
    case MSG_LayerGetCur:
      return t.CurLayer() ? static_cast<IMObject*>(t.CurLayer()) : nullptr;
    case MSG_LayerGetCurId:
      return RtnU32(t.CurId());
    case MSG_LayerSetCurId:
      t.SetCurId(static_cast<uint32_t>(mp));
      return nullptr;
    case MSG_LayerScanUsed:
      t.ScanUsed();
      return nullptr;
    case MSG_LayerCheckId:
      // A number that no layer has is answered with the standard layer's id, so the answer does
      // not show whether the number exists.
      return RtnU32(t.NumToId(static_cast<int32_t>(mp)));
    case MSG_LayerFindByName:
      // Unlike MSG_LayerCheckId this has no fallback: a name without a layer gives 0.
      return RtnU32(t.FindByName(TableDispatchText(mp)));
    case MSG_LayerGetStdId:
      return RtnU32(t.StdId());
    case MSG_LayerGetMergeId:
      return RtnU32(t.MergeId());
    case MSG_LayerFindOrAdd: {
      // The other drawing's layer, as its index hands it out.
      const auto* l = mp ? dynamic_cast<const CVelLayer*>(reinterpret_cast<IMObject*>(mp)) : nullptr;
      // An object that is not a layer fails the cast and gets null, the same as no object at all.
      return l ? RtnU32(t.FindOrAdd(*l)) : nullptr;
    }
    default:
      return nullptr;
  }
}

void* FontTblMsg(CVelFontTbl& t, MSGID id, MPPTR mp) {
  switch (id) {
    case MSG_FontTblAdd: {
      const auto* r = reinterpret_cast<const MSGS_FontTblAdd*>(mp);
      // Any nonzero fProtected counts as protected.
      return r ? Ptr(t.Add(TableDispatchText(MpPtr(r->name)), r->fProtected != 0, r->position)) : nullptr;
    }
    case MSG_FontTblEnum:
      return Enumerate(t, mp, MSG_FontTblEnumItem,
                       [](CVelEntry* e) { return static_cast<IMObject*>(static_cast<CVelFont*>(e)); });
    case MSG_FontTblGetCurId:
      return RtnU32(t.CurId());
    case MSG_FontTblSetCurId:
      t.SetCurId(static_cast<uint32_t>(mp));
      return nullptr;
    case MSG_FontTblCheckId:
      return RtnU32(t.NumToId(static_cast<int32_t>(mp)));
    case MSG_FontTblFindByName:
      return RtnU32(t.FindByName(TableDispatchText(mp)));
    case MSG_FontTblFindOrAdd:
      return mp ? RtnU32(t.FindOrAdd(*reinterpret_cast<const CVelFont*>(mp))) : nullptr;
    default:
      return nullptr;
  }
}

void* LStyleTblMsg(CVelLStyleTbl& t, MSGID id, MPPTR mp) {
  switch (id) {
    case MSG_LSAdd: {
      const auto* r = reinterpret_cast<const MSGS_LSAdd*>(mp);
      CVelLStyle* s =
          r ? t.Add(r->kind, TableDispatchText(MpPtr(r->name)), static_cast<uint32_t>(r->flags)) : nullptr;
      // CVelLStyle has two bases, so its IMObject part may lie at another address; the cast has to
      // come before the pointer becomes untyped.
      return s ? static_cast<IMObject*>(s) : nullptr;
    }
    case MSG_LSEnum:
      return Enumerate(t, mp, MSG_LSEnumItem,
                       [](CVelEntry* e) { return static_cast<IMObject*>(static_cast<CVelLStyle*>(e)); });
    case MSG_LSGetCur:
      return t.CurStyle() ? static_cast<IMObject*>(t.CurStyle()) : nullptr;
    case MSG_LSGetCurId:
      return RtnU32(t.CurId());
    case MSG_LSSetCurId:
      t.SetCurId(static_cast<uint32_t>(mp));
      return nullptr;
    case MSG_LSGetScale:
      // The scale goes out through the caller's double, as the answer itself is a pointer; null is
      // returned whether or not it was written.
      if (auto* out = reinterpret_cast<double*>(mp)) *out = t.DefaultScale();
      return nullptr;
    case MSG_LSNumToId:
      return RtnU32(t.NumToId(static_cast<int32_t>(mp)));
    case MSG_LSFindByName:
      return RtnU32(t.FindByName(TableDispatchText(mp)));
    case MSG_LSGetSolidId:
      return RtnU32(t.SolidId());
    case MSG_LSGetNoLineId:
      return RtnU32(t.NoLineId());
    case MSG_LSFindOrAdd:
      return mp ? RtnU32(t.FindOrAdd(*dynamic_cast<const CVelLStyle*>(reinterpret_cast<IMObject*>(mp))))
                : nullptr;
    default:
      return nullptr;
  }
}

void* FStyleTblMsg(CVelFStyleTbl& t, MSGID id, MPPTR mp) {
  switch (id) {
    case MSG_FSAdd: {
      const auto* r = reinterpret_cast<const MSGS_FSAdd*>(mp);
      // Going through uint16_t keeps the low 16 bits alone: flags of -1 arrive as 0xFFFF, not
      // 0xFFFFFFFF.
      CVelFStyle* s = r ? t.Add(r->kind, TableDispatchText(MpPtr(r->name)),
                                static_cast<uint32_t>(static_cast<uint16_t>(r->flags)))
                        : nullptr;
      return s ? static_cast<IMObject*>(s) : nullptr;
    }
    case MSG_FSEnum:
      return Enumerate(t, mp, MSG_FSEnumItem,
                       [](CVelEntry* e) { return static_cast<IMObject*>(static_cast<CVelFStyle*>(e)); });
    case MSG_FSGetCur:
      return t.CurStyle() ? static_cast<IMObject*>(t.CurStyle()) : nullptr;
    case MSG_FSGetCurId:
      return RtnU32(t.CurId());
    case MSG_FSSetCurId:
      t.SetCurId(static_cast<uint32_t>(mp));
      // Where the other tables answer null, this one returns the style that is current after the
      // call, so the caller sees the outcome.
      return t.CurStyle() ? static_cast<IMObject*>(t.CurStyle()) : nullptr;
    case MSG_FSNumToId:
      return RtnU32(t.NumToId(static_cast<int32_t>(mp)));
    case MSG_FSFindByName:
      return RtnU32(t.FindByName(TableDispatchText(mp)));
    case MSG_FSGetSolidId:
      return RtnU32(t.SolidId());
    case MSG_FSGetNoFillId:
      return RtnU32(t.NoFillId());
    case MSG_FSFindOrAdd: {
      const auto* s = mp ? dynamic_cast<const CVelFStyle*>(reinterpret_cast<IMObject*>(mp)) : nullptr;
      return s ? RtnU32(t.FindOrAdd(*s)) : nullptr;
    }
    default:
      return nullptr;
  }
}

void* ColorTblMsg(std::unique_ptr<CVelColorDefTbl>* table, ITableDoc* doc, MSGID id, MPPTR mp) {
  // The table comes into being with the first MSG_ColorTblSet. Until then each other message gets
  // null, which is how MSG_ColorTblExists says no. The owner's pointer is passed by address so
  // that it can be filled here.
  if (!*table) {
    if (id != MSG_ColorTblSet) return nullptr;
    *table = std::make_unique<CVelColorDefTbl>(doc);
  }
  switch (id) {
    case MSG_ColorTblExists:
      return RtnBool(true);
    case MSG_ColorTblGet:
      return RtnU32((*table)->Get(static_cast<uint32_t>(mp)));
    case MSG_ColorTblSet: {
      const auto* r = reinterpret_cast<const MSGS_ColorTblSet*>(mp);
      return RtnBool(r && (*table)->Set(static_cast<uint32_t>(r->index), static_cast<uint32_t>(r->color)));
    }
    default:
      return nullptr;
  }
}

}  // namespace veldb
