/*
 * Stores a fixed body and answers messages for an entity without grid content. FillMsg sees each
 * message first, then the switch, and what is left falls to CVelEntity. Hit testing here uses only
 * the cached extents, so it finds nothing until the cache is valid again after a change, a
 * transform or a load.
 */
#include "layout/VelDGrid.h"

namespace veldb {

// The body is a zero word and 70 bytes counted by the record length.
bool CVelDGrid::ReadBody(CBDScan&, uint32_t) {
  m_cache.valid = 0;
  return true;
}

void CVelDGrid::WriteBody(RecWriter& w, uint32_t) {
  w.Put16(0);
  // These 70 bytes and the word above make the 72 that BodySize returns, so the numbers must
  // change together.
  w.PutZeros(70);
}

void* CVelDGrid::Msg(MSGDISPATCH) {
  if (void* answer = nullptr; FillMsg(idMsg, mp, m_fill, &answer)) return answer;
  switch (idMsg) {
    case MSG_EntDfltRightClick:
      return OnDfltRightClick(MPARMPTR(MOUSEPKT*));
    case MSG_EntHitTest:
      if (const auto* r = MPARMPTR(const MSGS_EntHitTest*); r && m_cache.valid) {
        const GEXT3& b = m_cache.box;
        if (r->pt.x >= b.low.x && r->pt.x <= b.high.x && r->pt.y >= b.low.y && r->pt.y <= b.high.y)
          return static_cast<IMObject*>(this);
      }
      break;
    case MSG_EntDataChanged:
    case MSG_EntTransform:
      // A data change still goes on to CVelEntity; a transform ends here.
      m_cache.valid = 0;
      if (idMsg == MSG_EntTransform) return IM_RTN_NOTHING;
      break;
    case MSG_EntDraw:
    case MSG_EntDraw + 1:
    case MSG_EntDraw + 2:
    case MSG_EntDraw + 3:
      if (auto* gp = MPARMPTR(IGeoProc*)) Msg(MSG_EntSetDrawAttrs, MpPtr(gp));
      return IM_RTN_NOTHING;
    case MSG_EntGetExtCache:
      return m_cache.Answer();
    case MSG_EntHasText:
      return RtnBool(true);
    case MSG_EntScaleText:
      Msg(MSG_DbSetExtInvalid, MpBool(true));
      return IM_RTN_NOTHING;
    case MSG_ScriptRunText:
      return OnDfltScriptText(MPARMPTR(const char16_t*));
    case MSG_DocFileLoaded:
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_MDMEnumData:
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*), [](MDPARM*, IMetadata*) {});
  }
  return CVelEntity::Msg(idMsg, mp);
}

}  // namespace veldb
