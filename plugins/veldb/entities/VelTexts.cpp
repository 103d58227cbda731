/*
 * Implements the message handling, drawing, copying and reading of four text entities: the single
 * line, the multi-line box, the paragraph box and the field that fills in its own text. A text can
 * exist twice, as the characters in the record m_t and as a string object m_text that editors and
 * the metadata service work on. TakeText carries the string object into the record and PutText
 * carries the record into the string object, so the order of the two decides which side wins.
 * MSG_EntDataChanged is the point where edited fields are taken over and the font, layout and
 * cached box are brought up to date. Three of the classes offer a message to TextMsg before their
 * own switch; the paragraph does it the other way round, and what nobody answers goes to the base
 * class.
 */
#include "entities/VelTexts.h"

#include <algorithm>
#include <new>
#include <string_view>

#include "entities/VelDim.h"
#include "entities/VelHelpersImpl.h"
#include "layout/BoxGeom.h"
#include "layout/VelPage.h"
#include "tarnc/GMatrix.h"
#include "tarnc/GPoint.h"
#include "tarnc/Index.h"
#include "tarnc/MsgSend.h"
#include "tarnc/RscMgr.h"
#include "tarnc/ScriptMgr.h"
#include "tarnc/StrSized.h"
#include "tarnc/Svc.h"
#include "tarnc/SystemM.h"
#include "tarne/Canvas.h"
#include "tarne/Cmd.h"
#include "tarne/Dialogs.h"
#include "tarne/GFont.h"
#include "tarne/GTextEdit.h"
#include "tarnw/Clipboard.h"
#include "tarnw/Dialog.h"
#include "tarnw/DocMgr.h"
#include "tarnw/WinMgr.h"

using namespace velpeer;

namespace veldb {
namespace {

// Gives a null pointer instead of throwing when the object's memory cannot be had, so a caller has
// to test the answer.
template <class T>
CVelEntity* VelTextsMake(IDocFile* doc, IEntity* parent) {
  return new (std::nothrow) T(doc, parent);
}

constexpr VelMakerRow kVelTextsMakers[] = {
    {kClassText2, MakeVelText2},
    {kClassTxItem, MakeVelTxItem},
    {kClassMText, MakeVelMText},
    {kClassPText, MakeVelPText},
};

// Colour role under which the text colour is asked for and set; the colour messages for other
// roles go on to the base class.
constexpr int32_t kVelTextsRoleText = 3;
// Geometry kind for which the single-line text hands out its text record in MSG_EntGetGeo2; for
// other kinds it answers null.
constexpr int32_t kGeoKindText = 5;
constexpr MSGID MSG_EntSetRadiusT = MSG_EntSetRadius;
// The framework's check-box images: clear, then ticked.
constexpr uint32_t kCheckImage = 8;
// The frame of an empty box without outline, and of a box being edited.
constexpr uint32_t kEmptyFrame = 0xFF00FF00u;
constexpr uint32_t kEditFrame = 0xFF0000FFu;

// Names and values run in parallel: the fourth name, Tag, belongs to the fourth value, 3. The
// names end with an empty string, made by the last \0 and the literal's own terminator, the values
// with -1. A new entry must go into both tables at the same place.
const char16_t kItemTypes[] = u"Date\0Time\0FileName\0Tag\0";
const int32_t kItemTypeValues[] = {0, 1, 2, 3, -1};
const char16_t kItemFmts[] = u"Default\0Short\0";
const int32_t kItemFmtValues[] = {0, 1, -1};
const char16_t kJustify[] = u"auto\0left\0right\0center\0";
const int32_t kJustifyValues[] = {0, 1, 2, 3, -1};

// The message carries bare pointers to the record and to the characters of the text, so both must
// stay alive and unchanged until Msg returns. The record is not const because the renderer keeps
// the measured box in it.
void SendText2(IGeoProc* gp, IMObject* font, GTEXT2D* rec, const std::u16string& text, bool background) {
  MSGS_GPText2 t{font, rec, text.c_str(), static_cast<uint8_t>(background ? 1 : 0), {}};
  AsObj(gp)->Msg(MSG_GPText2, MpPtr(&t));
}

// Edges count as inside and z is ignored. The valid flag of the box is not looked at here; the
// callers test their cache first.
bool InBox2(const GEXT3& b, const GPOINT3D& p) {
  return p.x >= b.low.x && p.x <= b.high.x && p.y >= b.low.y && p.y <= b.high.y;
}

// The index (from 1) of an object command in a list of texts ending in
// ';', compared without regard to case; 0 when it is not there.
uint32_t FindAction(const char16_t* list, const char16_t* text) {
  // Without the service, or with a null text, the answer is 0 just as for an unknown command, so
  // callers need no test of their own.
  auto* svc = static_cast<IServices*>(pgp[hServices]);
  return svc && text ? svc->SvcMultiStrFind(list, text) : 0;
}

// A missing font or a font without a name gives an empty string, never null, so the result can go
// straight into a formatted line.
const char16_t* GFontName(IMObject* font) {
  const auto* n = font ? static_cast<const char16_t*>(font->Msg(MSG_GFontGetName, 0)) : nullptr;
  return n ? n : u"";
}

}  // namespace

// A const object at namespace scope is local to its source file by default; this declaration gives
// the definition below external linkage.
extern const VelFamily kVelTexts;
const VelFamily kVelTexts{"texts", kVelTextsMakers};

CVelEntity* MakeVelText2(IDocFile* doc, IEntity* parent) { return VelTextsMake<CVelText2>(doc, parent); }
CVelEntity* MakeVelMText(IDocFile* doc, IEntity* parent) { return VelTextsMake<CVelMText>(doc, parent); }
CVelEntity* MakeVelPText(IDocFile* doc, IEntity* parent) { return VelTextsMake<CVelPText>(doc, parent); }
CVelEntity* MakeVelTxItem(IDocFile* doc, IEntity* parent) { return VelTextsMake<CVelTxItem>(doc, parent); }

// ---------------------------------------------------------------------------
// What the four share

CVelTextBase::CVelTextBase(IDocFile* doc, IEntity* parent) : CVelEntity(doc, parent) {
  // The colour starts as the document's text colour and is the entity's own from then on: a later
  // change of the document's colour does not reach it.
  m_textColor = AsU32(MsgTo(DocObj(), MSG_EntGetColor, kVelTextsRoleText));
}

// Both pointers hold a counted reference. m_gfont is not released, as the code never takes a
// reference for it.
CVelTextBase::~CVelTextBase() {
  if (m_dialog) m_dialog->Release();
  if (m_text) m_text->Release();
}

// Made at the first call and kept. From then on the text exists twice, and whoever changes one
// side has to bring the other along through TakeText or PutText. The caller gets no reference of
// its own.
IStr* CVelTextBase::TextStr() {
  if (!m_text) {
    // Sized to the text: most texts are never edited.
    const std::u16string& text = RecordText();
    m_text = MakeStrSized(text.data(), static_cast<uint32_t>(text.size()));
  }
  return m_text;
}

// Does nothing for null, or when the editor worked on m_text itself; otherwise the characters are
// copied and a null character pointer counts as empty. The record is not touched here: it follows
// with the MSG_EntDataChanged that the callers send next.
void CVelTextBase::TakeEditedText(IStr* text) {
  if (!text || text == m_text || !TextStr()) return;
  const char16_t* p = text->StrPtr();
  m_text->StrSet(p ? p : u"");
}

// Editing runs on a copy of this entity, made after an undo mark is set, so the dialog gets the
// copy's string and reports to the copy. False means that no copy could be made. True only says
// that there is a copy, not that a dialog opened.
void* CVelTextBase::EditInDialog(MSGID notice) {
  MsgSlot(hDbMasterList, MSG_DbMLMarkUndo, 0);
  MSGS_EntCopy r{1, nullptr};
  auto* copy = dynamic_cast<CVelTextBase*>(static_cast<IMObject*>(Msg(MSG_EntCopy, MpPtr(&r))));
  if (!copy) return RtnBool(false);
  if (IDlgCtl* host = MakeDlgTextEdit(copy->TextStr(), static_cast<IMObject*>(copy), notice)) {
    // The copy holds the dialog until it ends, so that a later replacing
    // copy can hand it on.
    if (auto* dlg = static_cast<IMObject*>(host->CtlGetNotify())) {
      // The new reference is taken before the old one is given back, so the count cannot drop to
      // zero in between if both are the same dialog.
      dlg->AddRef();
      if (copy->m_dialog) copy->m_dialog->Release();
      copy->m_dialog = dlg;
    }
  }
  return RtnBool(true);
}

void* CVelTextBase::OnTextCopy(const MSGS_EntCopy* r) {
  // Copying erases this entity when the copy replaces it, and an erased
  // entity forgets its dialog: keep it for the hand-over.
  IMObject* dialog = m_dialog;
  // MSG_DbMLNotifyErased releases whatever m_dialog holds. Cleared here, it finds nothing to
  // release while the copy is being made, and the reference lives on in the local variable.
  m_dialog = nullptr;
  // The base class is called by name. Sending the message through Msg would lead back through
  // TextMsg into this method without end.
  auto* copy = static_cast<IMObject*>(CVelEntity::Msg(MSG_EntCopy, MpPtr(r)));
  auto* text = dynamic_cast<CVelTextBase*>(copy);
  // After a plain copy, or when no copy came about, this entity lives on and takes its dialog
  // back. Only a copy that replaces its source inherits the dialog and the editor.
  if (!text || !r || !r->eraseSource) {
    m_dialog = dialog;
    return copy;
  }
  if (dialog) {
    dialog->AddRef();  // the dialog gives this one back
    MSGS_DlgEditEntityText e{copy, text->TextStr()};
    dialog->Msg(MSG_DlgEditEntityText, MpPtr(&e));
    if (text->m_dialog) text->m_dialog->Release();
    // The reference this entity held passes to the copy without a further AddRef; the one added
    // above belongs to the dialog.
    text->m_dialog = dialog;
  }
  // The in-place editor is pointed at the copy and its string. The flag moves along with it, so
  // the copy is drawn as being edited and this entity no longer is.
  if (m_editing && pgp[hTextEdit]) {
    MSGS_GTESetText e{AsEntity(copy), text->TextStr()};
    pgp[hTextEdit]->Msg(MSG_GTESetText, MpPtr(&e));
    text->m_editing = 1;
    m_editing = 0;
  }
  return copy;
}

// Carries a text into the string object. If the record says "abc" and there is no object yet,
// PutText(u"") first makes one holding "abc" and then empties it, and the next MSG_EntDataChanged
// empties the record too.
void CVelTextBase::PutText(const std::u16string& text) {
  // Without a string object the record's text is the only copy.
  if (!m_text && text == RecordText()) return;
  if (IStr* s = TextStr()) s->StrSet(text.c_str());
}

void CVelTextBase::PutReadText(const std::u16string& text) {
  // The record holds the text just read; a string object made before
  // takes it too, one of its own size rather than a whole grow step. A
  // string an editor holds is set in place.
  if (!m_text) return;
  // A dialog or editor holds the pointer to the present string object. Exchanging the object would
  // leave it working on a string the entity no longer uses, so the exchange is confined to a text
  // nobody is editing.
  if (!m_dialog && !m_editing) {
    const auto n = static_cast<uint32_t>(text.size());
    // Three attempts in order: fit the present object to the new length, replace it by a new one,
    // and failing both, set it in place through PutText. The old object is released once its
    // successor exists, so a failure leaves m_text usable.
    if (m_text && StrSetSized(m_text, text.data(), n)) return;
    if (IStr* sized = MakeStrSized(text.data(), n)) {
      if (m_text) m_text->Release();
      m_text = sized;
      return;
    }
  }
  PutText(text);
}

// Carries the string object into the record, the opposite way to PutText. A null character pointer
// counts as an empty text.
void CVelTextBase::TakeText(std::u16string* out) const {
  // Without a string object nobody else changed the text.
  if (!m_text) return;
  const char16_t* p = m_text->StrPtr();
  const std::u16string_view now = p ? std::u16string_view(p) : std::u16string_view();
  // After a read the record holds the text already: nothing is copied.
  if (*out != now) out->assign(now);
}

// Folds the three answers of a body reader into two. Dropped and damaged both give false, and
// m_dropped keeps them apart; it is set anew at each read, so an earlier drop does not linger.
bool CVelTextBase::Read(BodyRead r) {
  m_dropped = r == BodyRead::kDropped;
  return r == BodyRead::kRead;
}

// Finds the font object for the id in *font and keeps it in m_gfont. Take id 7, which the drawing
// lacks, and current font 2: with a second lookup the text gets font 2 and *font becomes 2. While
// a file is being loaded, m_gfont is also font 2, but *font stays 7. Without a second lookup,
// outside loading, m_gfont stays null and *font stays 7.
void CVelTextBase::ResolveFont(void* changed, uint32_t* font, bool secondLookup) {
  // The address tells which field was changed. A font object already found is otherwise kept, so
  // code that writes the id in another way must clear m_gfont itself, as Rehome and the body
  // readers do.
  if (changed == font) m_gfont = nullptr;
  const auto current = [&] { return AsU32(MsgTo(DocObj(), MSG_FontTblGetCurId, 0)); };
  const auto lookup = [&](uint32_t id) {
    MSGS_IdxSendMsg r{id, MSG_FontEntGetGFont, nullptr};
    return static_cast<IMObject*>(MsgTo(DocObj(), MSG_IdxSendMsg, MpPtr(&r)));
  };
  uint32_t id = *font == 0 ? current() : *font;
  if (!m_gfont) m_gfont = lookup(id);
  if (!m_gfont && (secondLookup || m_readFromFile)) {
    id = current();
    m_gfont = lookup(id);
  }
  // A text read from a file keeps the font id it was stored with, so that
  // the drawing saves as it was read; one stored with no font (0) or with a
  // font the drawing lacks is drawn in the drawing's current font.
  if (!m_readFromFile) *font = id;
}

// Font ids count within one drawing, so the id is translated from the source's to this document's.
// The font object found for the old id is dropped, and the next ResolveFont looks up the new one.
void CVelTextBase::Rehome(IMObject* source, uint32_t* font) {
  *font = RehomeFontId(source, DocObj(), *font);
  m_gfont = nullptr;
}

// Finds the handle under the mouse and notes where the drag begins. The handles are tested at the
// pixel position in the packet, while the steps are measured with the cursor in drawing
// coordinates. The code is cleared first, so after a failed start ResizeStep does nothing.
bool CVelTextBase::ResizeStart(MOUSEPKT* pkt, const TextBox& box, uint32_t csrSlot) {
  m_resizeCode = 0;
  const auto* csr = reinterpret_cast<const GPOINT3D*>(pgp[csrSlot]);
  IControl* view = pkt ? pkt->window : nullptr;
  auto* gd = view ? static_cast<IMObject*>(view->Msg(MSG_CnvGetGDraw, 0)) : nullptr;
  if (!gd || !csr) return false;
  // The box's origin is its upper left corner and y grows upwards. An origin of (1, 5) with width
  // 2 and height 3 gives the lower left (1, 2) and the upper right (3, 5).
  const GPOINT2D corners[2] = {{box.origin.x, box.origin.y - box.h}, {box.origin.x + box.w, box.origin.y}};
  MSGS_GPHitHandles h{corners, pkt->x, pkt->y};
  m_resizeCode = AsU32(gd->Msg(MSG_GPHitHandles, MpPtr(&h)));
  m_resizeLast = {csr->x, csr->y};
  return m_resizeCode != 0;
}

// Moves the box by the way since the previous step, not since the start: a cursor going 1.0, 1.25,
// 1.5 gives 0.25 twice. Use the same cursor slot as in ResizeStart, or the first step jumps by the
// difference between the two cursors.
bool CVelTextBase::ResizeStep(TextBox* box, uint32_t csrSlot, bool middleUp) {
  const auto* csr = reinterpret_cast<const GPOINT3D*>(pgp[csrSlot]);
  if (!csr || m_resizeCode == 0) return false;
  const double dx = csr->x - m_resizeLast.x, dy = csr->y - m_resizeLast.y;
  m_resizeLast = {csr->x, csr->y};
  box->ResizeStep(m_resizeCode, dx, dy, middleUp);
  return true;
}

// Answers the messages that the text classes treat alike. A null result can be a real answer, for
// instance the box while the cache is invalid, so *handled and not the result tells whether to go
// on. Cases that break do so on purpose, to let the class and its base see the message as well.
void* CVelTextBase::TextMsg(MSGDISPATCH, bool* handled) {
  *handled = true;
  switch (idMsg) {
    case MSG_EntGetColor:
      if (static_cast<int32_t>(mp) == kVelTextsRoleText) return RtnU32(m_textColor);
      break;
    case MSG_EntSetColor:
      if (const auto* r = MPARMPTR(const MSGS_EntSetColor*); r && r->role == kVelTextsRoleText) {
        m_textColor = r->color;
        return IM_RTN_NOTHING;
      }
      break;
    case MSG_EntDfltRightClick:
      return OnDfltRightClick(MPARMPTR(MOUSEPKT*));
    case MSG_EntHasText:
      return RtnBool(true);
    case MSG_EntGetExtCache:
      return m_cache.valid ? &m_cache.box : nullptr;
    case MSG_DocFileLoaded:
      m_gfont = nullptr;
      // Set just for the nested message: ResolveFont then leaves the stored font id alone. Left
      // on, it would also stop later edits from storing the id of the font in use.
      m_readFromFile = true;
      Msg(MSG_EntDataChanged, 0);
      m_readFromFile = false;
      return IM_RTN_NOTHING;
    case MSG_EntCopy:
      return OnTextCopy(MPARMPTR(const MSGS_EntCopy*));
    case MSG_DbMLNotifyErased:
      // An erased entity's dialog ends without telling it.
      if (m_dialog) {
        m_dialog->Release();
        m_dialog = nullptr;
      }
      break;
    // The dialog's end counts as a last text change. No string comes with it, so TakeEditedText
    // does nothing, but what the dialog wrote into m_text itself still reaches the record.
    case MSG_DlgEnd:
      if (m_dialog) {
        m_dialog->Release();
        m_dialog = nullptr;
      }
      return Msg(MSG_DlgTextChanged, 0);
    case MSG_DlgTextChanged:
      TakeEditedText(MPARMPTR(IStr*));
      // Names the text as the changed field, so ResolveFont keeps the font object it has.
      Msg(MSG_EntDataChanged, MpPtr(&m_text));
      Msg(MSG_EntRedraw, 1);
      return IM_RTN_NOTHING;
    case MSG_GTEEditStart:
      m_editing = 1;
      return IM_RTN_NOTHING;
    case MSG_GTEEditEnd:
      m_editing = 0;
      return IM_RTN_NOTHING;
  }
  *handled = false;
  return nullptr;
}

// ---------------------------------------------------------------------------
// The single-line text

const VelClassInfo* CVelText2::ClassInfo() const {
  static const VelClassInfo* info = FindVelClass(kClassText2);
  return info;
}

// Brings everything derived from m_t up to date: the draw record if there is one, the string
// object, the cached box and the ink reach. Since it writes the record's text over the string
// object, text edited there must be taken with TakeText beforehand. Always answers true.
bool CVelText2::Sync(bool read) {
  m_inkReach = kReachUnknown;
  if (m_rec) {
    // Rec() returns a record with a cleared box. The old coordinates are put back but marked
    // invalid, so they stay readable without passing for a current measure.
    const GEXT3 box = m_rec->box;
    *m_rec = m_t.Rec();
    m_rec->box = box;
    m_rec->box.valid = 0;
  }
  if (read)
    PutReadText(m_t.text);
  else
    PutText(m_t.text);
  m_cache.valid = 0;
  return true;
}

// Made at the first need, so a text that is never drawn or asked for its geometry carries no
// record. Null when memory is short; the callers test for it.
GTEXT2D* CVelText2::DrawRec() {
  if (!m_rec) {
    m_rec.reset(new (std::nothrow) GTEXT2D(m_t.Rec()));
  }
  return m_rec.get();
}

void* CVelText2::Msg(MSGDISPATCH) {
  bool handled = false;
  void* r = TextMsg(idMsg, mp, &handled);
  if (handled) return r;
  switch (idMsg) {
    case MSG_EntHitTest:
      if (const auto* h = MPARMPTR(const MSGS_EntHitTest*); h && m_cache.valid && InBox2(m_cache.box, h->pt))
        return static_cast<IMObject*>(this);
      break;
    case MSG_EntMergeIds:
      Rehome(MPARMPTR(IMObject*), &m_t.font);
      break;
    case MSG_EntDataChanged:
      // Must come before Sync, which writes the other way: reversed, the old text of the record
      // would wipe out what was just edited.
      TakeText(&m_t.text);
      ResolveFont(MPARMPTR(void*), &m_t.font, true);
      Sync();
      break;
    case MSG_EntDraw:
    case MSG_EntDraw + 1:
    case MSG_EntDraw + 2:
    case MSG_EntDraw + 3:
      return OnDraw(MPARMPTR(IGeoProc*));
    case MSG_EntListText:
      if (auto* s = MPARMPTR(IStr*)) {
        ListHeader(s);
        const auto* jn =
            m_gfont ? static_cast<const char16_t*>(m_gfont->Msg(MSG_GFontJustName, m_t.style.just)) : nullptr;
        // The nine arguments match the nine letters of the type string one by one, and the format
        // picks from them by position. Arguments it does not print still hold their place: without
        // them %8 and %9 would no longer be the text and the origin.
        AppendLine(s, 122, u"  font=%1 height=%2 bearing=%3 text=%8 at %9\n", u"sdavvsssp",
                   GFontName(m_gfont), m_t.style.height, m_t.style.bearing, m_t.style.stretch,
                   m_t.style.spacing, u"Individual", jn ? jn : u"", m_t.text.c_str(), &m_t.origin);
      }
      return IM_RTN_NOTHING;
    case MSG_EntTransform:
      if (mp) TFormP2(MPARMPTR(const TMATD*), &m_t.origin);
      Sync();
      return IM_RTN_NOTHING;
    case MSG_EntSetRadiusT:
    // The single-line text answers the radius message with its height and the angle message with
    // its bearing. It has one of each, so an index other than 0 is refused.
    case MSG_EntSetAngle: {
      const auto* v = MPARMPTR(const MSGS_EntSetValue*);
      if (!v || v->index != 0) return RtnBool(false);
      Msg(MSG_DbSetExtInvalid, MpBool(true));
      (idMsg == MSG_EntSetAngle ? m_t.style.bearing : m_t.style.height) = v->value;
      Sync();
      return RtnBool(true);
    }
    case MSG_EntSetPt2: {
      const auto* v = MPARMPTR(const MSGS_EntSetPt2*);
      Msg(MSG_DbSetExtInvalid, MpBool(true));
      m_cache.valid = 0;
      if (!v || v->index != 0) return RtnBool(false);
      m_t.origin = v->pt;
      Sync();
      return RtnBool(true);
    }
    case MSG_EntSetText: {
      const auto* v = MPARMPTR(const MSGS_EntSetText*);
      if (!v || v->index != 0) return RtnBool(false);
      Msg(MSG_DbSetExtInvalid, MpBool(true));
      // Written to the record and followed by Sync, not by MSG_EntDataChanged: that message begins
      // with TakeText, which would bring the old text back from the string object.
      m_t.text = v->text ? v->text : u"";
      Sync();
      return RtnBool(true);
    }
    case MSG_EntGetText:
      // Hands out the live string object. A caller that writes into it must send
      // MSG_EntDataChanged, or the record and the drawing keep the old text.
      return mp == 0 ? TextStr() : nullptr;
    case MSG_EntSetTextStyle: {
      const auto* v = MPARMPTR(const MSGS_EntSetTextStyle*);
      if (!v || v->index != 0 || !v->style) return RtnBool(false);
      Msg(MSG_DbSetExtInvalid, MpBool(true));
      m_t.style = *v->style;
      Sync();
      return RtnBool(true);
    }
    case MSG_EntGetGeo2:
      return static_cast<int32_t>(mp) == kGeoKindText ? DrawRec() : nullptr;
    case MSG_EntScaleText:
      Msg(MSG_DbSetExtInvalid, MpBool(true));
      // Zero, negative and NaN factors fail the comparison and leave the height alone. A factor of
      // 2 turns 0.2 into 0.4.
      if (const auto* f = MPARMPTR(const double*); f && *f > 0) m_t.style.height *= *f;
      Sync();
      return IM_RTN_NOTHING;
    case MSG_ScriptRunText:
      if (FindAction(u"EDITTEXT;\0", MPARMPTR(const char16_t*)) == 1) return EditInDialog(MSG_DlgTextChanged);
      return CDbEntity::Msg(idMsg, mp);
    case MSG_MDMEnumData:
      // The service gets the addresses of the members themselves. An edited field is recognised by
      // that address in MSG_EntDataChanged, so copies must not be reported in their place.
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*), [this](MDPARM* p, IMetadata* svc) {
        Report(p, svc, u"origin", &m_t.origin, ENTDATA_GPOINT2D);
        // Called for its side effect: m_text would otherwise still be null for a text that was
        // never edited.
        TextStr();
        Report(p, svc, u"text", &m_text, ENTDATA_STG);
        Report(p, svc, u"font", &m_t.font, ENTDATA_FONTID);
        Report(p, svc, u"txstyle", &m_t.style, ENTDATA_TSTY);
      });
  }
  return CVelEntity::Msg(idMsg, mp);
}

void* CVelText2::OnDraw(IGeoProc* gp) {
  if (!gp) return IM_RTN_NOTHING;
  // A measure takes the text's box and nothing of how it is drawn.
  const bool measure = gp->GPIsExtents();
  // Without a font the renderer draws nothing of a text: its pen and
  // colours are not set up for it either.
  if (!m_gfont && !measure && gp->GPIsDraw()) return IM_RTN_NOTHING;
  if (!measure && !AsBool(Msg(MSG_EntSetDrawAttrs, MpPtr(gp)))) return IM_RTN_NOTHING;
  GTEXT2D* rec = DrawRec();
  if (!rec) return IM_RTN_NOTHING;
  // Keeps m_cache current, which the hit test depends on. Skipped during a measure, since the
  // caller is then collecting that very box through gp.
  if (!measure)
    RefreshExtents(m_cache, [&](IGeoProc* ext) { SendText2(ext, m_gfont, rec, m_t.text, false); });
  SendText2(gp, m_gfont, rec, m_t.text, false);
  return IM_RTN_NOTHING;
}

// The box the renderer keeps in the record: what the font draws for the
// text. The pixels a TrueType text too small to read draws past it are added
// to the pen's weight, which the sheet turns into pixels at least one for
// one.
bool CVelText2::InkBox(GEXT3* box, uint32_t* weight) {
  // False means that no ink box can be given, as for a text without a font or with a dash style,
  // and *box and *weight are then left untouched.
  GTEXT2D* rec = DrawRec();
  if (!rec || !m_gfont || DashStyle()) return false;
  // Box and reach can be missing independently: a renderer may have filled the box while the reach
  // is still unknown. The font is asked if either is missing, but its box is taken over only where
  // there is none.
  if (!rec->box.valid || m_inkReach == kReachUnknown) {
    // A box the renderer kept may hold a background as well: it stays.
    GEXT3 ink{};
    uint32_t reach = 0;
    MSGS_GFontInkBox2 r{rec, m_t.text.c_str(), &ink, &reach};
    if (!AsBool(m_gfont->Msg(MSG_GFontInkBox2, MpPtr(&r))) || !ink.valid) return false;
    if (!rec->box.valid) rec->box = ink;
    m_inkReach = reach;
  }
  *box = rec->box;
  *weight = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{m_props.weight} + m_inkReach, UINT32_MAX));
  // The sum is made in 64 bits and capped, because a weight near the 32-bit limit would otherwise
  // wrap round to a thin pen.
  return true;
}

// The cast is unchecked, so the copy must be of this class. The dialog and the editing flag are
// not copied: OnTextCopy hands them on if the copy replaces this entity.
void CVelText2::CopyGeometryTo(CVelEntity* copy) {
  auto* c = static_cast<CVelText2*>(copy);
  c->m_t = m_t;
  c->m_gfont = m_gfont;
  c->m_textColor = m_textColor;
  c->Sync();
}

// ---------------------------------------------------------------------------
// The multi-line text

const VelClassInfo* CVelMText::ClassInfo() const {
  static const VelClassInfo* info = FindVelClass(kClassMText);
  return info;
}

// Nothing but m_dropped changes here unless the body was read whole. The font object belonged to
// the previous font id and is looked up again at the next MSG_EntDataChanged.
bool CVelMText::ReadBody(CBDScan& body, uint32_t version) {
  if (!Read(m_t.ReadBody(body, version))) return false;
  m_gfont = nullptr;
  PutReadText(m_t.text);
  return true;
}

void* CVelMText::Msg(MSGDISPATCH) {
  bool handled = false;
  void* r = TextMsg(idMsg, mp, &handled);
  if (handled) return r;
  switch (idMsg) {
    case MSG_EntHitTest:
      // The whole box counts, also where no characters stand, and a miss is final: the base class
      // is not asked.
      if (const auto* h = MPARMPTR(const MSGS_EntHitTest*))
        return m_t.box.Contains({h->pt.x, h->pt.y}) ? static_cast<IMObject*>(this) : nullptr;
      return nullptr;
    case MSG_EntMergeIds:
      Rehome(MPARMPTR(IMObject*), &m_t.font);
      break;
    case MSG_EntDataChanged:
      TakeText(&m_t.text);
      m_t.box.Normalise();
      // No second lookup: outside loading, an id the drawing lacks stays as it is and the font
      // object stays null, instead of being changed to the current font.
      ResolveFont(MPARMPTR(void*), &m_t.font, false);
      m_cache.box = m_t.box.Extents();
      m_cache.valid = 1;
      break;
    case MSG_EntDraw:
      return OnDraw(MPARMPTR(IGeoProc*));
    case MSG_EntListText:
      if (auto* s = MPARMPTR(IStr*)) {
        ListHeader(s);
        AppendLine(s, 177, u"  height=%2 text=%8 at %9\n", u"sdavvsssp", u"TempFont", m_t.style.height,
                   m_t.style.bearing, m_t.style.stretch, m_t.style.spacing, u"Normal", u"Standard",
                   m_t.text.c_str(), &m_t.box.origin);
      }
      return IM_RTN_NOTHING;
    case MSG_EntTransform:
      // Only the origin is transformed; width, height and text height keep their values, unlike in
      // the paragraph text.
      if (mp) TFormP2(MPARMPTR(const TMATD*), &m_t.box.origin);
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_EntSetReadOnly:
      m_t.factory = mp ? 1 : 0;
      return IM_RTN_NOTHING;
    case MSG_EntIsReadOnly:
      return RtnBool(m_t.factory != 0);
    case MSG_EntScaleText:
      if (const auto* f = MPARMPTR(const double*); f && *f > 0) m_t.style.height *= *f;
      return IM_RTN_NOTHING;
    case MSG_ScriptRunText:
      // The dialog is told to report with MSG_DocFileInvalidate, so its changes arrive at the case
      // below and not at the shared one in TextMsg.
      if (FindAction(u"EDITTEXT;\0", MPARMPTR(const char16_t*)) == 1)
        return EditInDialog(MSG_DocFileInvalidate);
      return CDbEntity::Msg(idMsg, mp);
    case MSG_DocFileInvalidate:
      // The dialog's change notice: the text is taken and the views repainted.
      TakeEditedText(MPARMPTR(IStr*));
      Msg(MSG_EntDataChanged, MpPtr(&m_text));
      return MsgTo(DocObj(), MSG_DocFileInvalidate, mp);
    case MSG_EntResizeStart:
      return RtnBool(ResizeStart(MPARMPTR(MOUSEPKT*), m_t.box, ppt3Csr));
    case MSG_EntResizeTo:
      // The message after each step normalises the box and renews the cached extents, without
      // which drawing would go on testing the old box.
      if (ResizeStep(&m_t.box, ppt3Csr, false)) Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_MDMEnumData:
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*), [this](MDPARM* p, IMetadata* svc) {
        Report(p, svc, u"origin", &m_t.box.origin, ENTDATA_GPOINT2D);
        TextStr();
        Report(p, svc, u"text", &m_text, ENTDATA_STG);
        // Width and height are reported as one size through the address of the width, so the
        // height must stay directly behind it in TextBox.
        Report(p, svc, u"size", &m_t.box.w, ENTDATA_GSIZE2);
        Report(p, svc, u"txstyle", &m_t.style, ENTDATA_TSTY);
        Report(p, svc, u"factory", &m_t.factory, ENTDATA_BOOL);
        Report(p, svc, u"font", &m_t.font, ENTDATA_FONTID);
      });
  }
  return CVelEntity::Msg(idMsg, mp);
}

void* CVelMText::OnDraw(IGeoProc* gp) {
  if (!gp || !AsBool(Msg(MSG_EntSetDrawAttrs, MpPtr(gp))) || IsOutside(gp, m_cache)) return IM_RTN_NOTHING;
  IMObject* p = AsObj(gp);
  const TextBox& b = m_t.box;
  GPRECT2 rect{b.origin.x, b.origin.y, b.w, b.h};
  // For an erased, picked or measured text the filled box stands in for the characters, so the
  // area covered is the whole box.
  if (AsBool(Msg(MSG_DbIsErased, 0)) || gp->GPIsPick() || gp->GPIsExtents()) {
    p->Msg(MSG_GPFillRect2, MpPtr(&rect));
    return IM_RTN_NOTHING;
  }
  if (AsBool(Msg(MSG_DbDragFrame, 0))) p->Msg(MSG_GPRect2, MpPtr(&rect));
  p->Msg(MSG_GPSetTColor, MpU32(m_textColor));
  // Two corner orders are in use here: the text box takes upper left and lower right, the handles
  // below take lower left and upper right. For origin (1, 5), width 2 and height 3 that is (1, 5),
  // (3, 2) against 1, 2, 3, 5.
  const GPOINT2D corners[2] = {b.origin, {b.origin.x + b.w, b.origin.y - b.h}};
  MSGS_GPTextBox tb{m_gfont, m_t.style.height, TextStr(), corners, nullptr, nullptr, nullptr, nullptr, 0, 0};
  p->Msg(MSG_GPTextBox, MpPtr(&tb));
  if (AsBool(Msg(MSG_DbResizeFrame, 0))) {
    const double r[4] = {b.origin.x, b.origin.y - b.h, b.origin.x + b.w, b.origin.y};
    MSGS_GPDrawHandles h{r, 0, {}};
    p->Msg(MSG_GPDrawHandles, MpPtr(&h));
  }
  return IM_RTN_NOTHING;
}

void CVelMText::CopyGeometryTo(CVelEntity* copy) {
  auto* c = static_cast<CVelMText*>(copy);
  c->m_t = m_t;
  c->m_gfont = m_gfont;
  c->m_textColor = m_textColor;
  // Must precede the message, whose TakeText would otherwise put the copy's former string back
  // over the text just copied.
  c->PutText(m_t.text);
  c->Msg(MSG_EntDataChanged, 0);
}

// ---------------------------------------------------------------------------
// The paragraph text

CVelPText::CVelPText(IDocFile* doc, IEntity* parent) : CVelTextBase(doc, parent) {
  // The paragraph keeps its text colour in its record and answers the colour messages from there;
  // the base's m_textColor only supplies the starting value.
  m_t.txcolor = m_textColor;
  // Within a constructor the call reaches this class's Msg and not that of a class derived from
  // it.
  Msg(MSG_EntInitAttr, 0);
  Msg(MSG_EntDataChanged, 0);
}

const VelClassInfo* CVelPText::ClassInfo() const {
  static const VelClassInfo* info = FindVelClass(kClassPText);
  return info;
}

bool CVelPText::ReadBody(CBDScan& body, uint32_t version) {
  if (!Read(m_t.ReadBody(body, version))) return false;
  m_gfont = nullptr;
  // MSG_EntDataChanged copies m_justify32 into the record. Without this line the first such
  // message would replace the justification just read by the former one.
  m_justify32 = m_t.justify;
  PutReadText(m_t.text);
  return true;
}

// The own switch runs before TextMsg because some shared messages have another answer here: the
// text colour comes from m_t.txcolor, where TextMsg would give m_textColor. Cases that break go on
// to TextMsg and then to the base.
void* CVelPText::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_EntGetColor:
      if (static_cast<int32_t>(mp) == kVelTextsRoleText) return RtnU32(m_t.txcolor);
      break;
    case MSG_EntSetColor:
      if (const auto* r = MPARMPTR(const MSGS_EntSetColor*); r && r->role == kVelTextsRoleText) {
        m_t.txcolor = r->color;
        return IM_RTN_NOTHING;
      }
      break;
    case MSG_EntGetFillAttr:
    case MSG_FSGetFillAttr:
      return &m_fill;
    case MSG_FSSetFillAttr:
      if (const auto* f = MPARMPTR(const GFILLREC*)) m_fill = *f;
      return IM_RTN_NOTHING;
    case MSG_EntCanDropRcv:
      return RtnBool(true);
    case MSG_ScriptRunText:
      return OnRunText(MPARMPTR(const char16_t*));
    case MSG_EntLeftClick:
      return OnLeftClick(MPARMPTR(MOUSEPKT*));
    case MSG_EntDblClick:
      return OnDblClick(MPARMPTR(MOUSEPKT*));
    case MSG_EntStartTextEdit:
      // Starting a new text empties the string object first; the message then carries the empty
      // text into the record before the editor opens. Beginning an edit skips both and keeps the
      // text.
      PutText(u"");
      Msg(MSG_EntDataChanged, MpPtr(&m_text));
      [[fallthrough]];
    case MSG_EntBeginTextEdit:
      return EditInPlace();
    case MSG_EntGetPoint:
      if (const auto* r = MPARMPTR(const MSGS_EntGetPt*)) return RtnBool(Box().Point(r->index, r->out));
      return RtnBool(false);
    case MSG_EntGetLinkPt:
      // Link points are given only for a box with an outline, while MSG_EntGetPoint answers
      // without one.
      if (const auto* r = MPARMPTR(const MSGS_EntGetPt*); r && m_t.outline)
        return RtnBool(Box().Point(r->index, r->out));
      return RtnBool(false);
    case MSG_EntSnapToGrid:
      if (const auto* r = MPARMPTR(const MSGS_EntSnapToGrid*)) {
        // Snapping works on a copy of the box in another type, which is then written back; the
        // text height is passed by address and may change as well. Only the low three bits of the
        // flags are handed on.
        VelBox box = Box();
        SnapBox(r->grid, r->flags & 7, &box, &m_t.style.height);
        m_t.box = {box.origin, box.w, box.h};
      }
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_CmdSetColor:
      if (const auto* c = MPARMPTR(const MSGS_CmdColor*)) {
        MSGS_EntSetColor set{c->color, c->role};
        Msg(MSG_EntSetColor, MpPtr(&set));
        IMObject* const csr[2] = {pgp[hCurCmd], nullptr};
        MsgTo(DocObj(), MSG_DocFileDrawCsr, MpPtr(csr));
      }
      return IM_RTN_NOTHING;
    case MSG_DlgEntEdited:
      return MsgTo(DocObj(), MSG_DocFileInvalidate, mp);
    case MSG_MDMEnumDataEx:
      if (const auto* r = MPARMPTR(const MSGS_MDMEnumData*); r && r->svc) {
        MDPARM p{r->ctx, nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0};
        TextStr();
        Report(&p, r->svc, u"text", &m_text, ENTDATA_STG);
        Report(&p, r->svc, u"outline", &m_t.outline, ENTDATA_BOOL);
        Report(&p, r->svc, u"autosize", &m_t.autosize, ENTDATA_BOOL);
        Report(&p, r->svc, u"hascheckbox", &m_t.hascheckbox, ENTDATA_BOOL);
        Report(&p, r->svc, u"checkstate", &m_t.checkstate, ENTDATA_BOOL);
        Report(&p, r->svc, u"txheight", &m_t.style.height, ENTDATA_DBL);
        Report(&p, r->svc, u"txcolor", &m_t.txcolor, ENTDATA_COLOR);
      }
      return RtnBool(true);
    case MSG_EntHitTest:
      if (const auto* h = MPARMPTR(const MSGS_EntHitTest*))
        return m_t.box.Contains({h->pt.x, h->pt.y}) ? static_cast<IMObject*>(this) : nullptr;
      return nullptr;
    case MSG_EntMergeIds:
      Rehome(MPARMPTR(IMObject*), &m_t.font);
      break;
    case MSG_EntDataChanged:
      TakeText(&m_t.text);
      // The metadata service edits the justification as a 32-bit value, the record keeps a byte.
      // m_justify32 therefore leads, and writing m_t.justify alone is undone here.
      m_t.justify = static_cast<uint8_t>(m_justify32);
      m_t.Layout();
      ResolveFont(MPARMPTR(void*), &m_t.font, true);
      // Taken after Layout, so that the cached extents belong to the box as laid out.
      m_cache.box = m_t.box.Extents();
      m_cache.valid = 1;
      break;
    case MSG_EntDraw:
      return OnDraw(MPARMPTR(IGeoProc*));
    case MSG_EntListText:
      if (auto* s = MPARMPTR(IStr*)) {
        ListHeader(s);
        AppendLine(s, 196, u"  at %1 size %2\n", u"pp", &m_t.box.origin, &m_t.box.w);
        s->StrAppend(m_t.text.c_str());
        s->StrAppend(u"\r\n\r\n");
      }
      return IM_RTN_NOTHING;
    case MSG_EntTransform:
      if (const auto* m = MPARMPTR(const TMATD*)) {
        TFormP2(m, &m_t.box.origin);
        // Size, margins and text height are transformed along with the origin, so the proportions
        // inside the box follow. The message below then lays out the contents again.
        GSIZE2 size{m_t.box.w, m_t.box.h}, margin{m_t.mh, m_t.mv};
        TFormSZ2(m, &size);
        TFormSZ2(m, &margin);
        m_t.box.w = size.width;
        m_t.box.h = size.height;
        m_t.mh = margin.width;
        m_t.mv = margin.height;
        TFormD(m, 0, 1, 0, &m_t.style.height);
      }
      Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_EntSetReadOnly:
      m_t.factory = mp ? 1 : 0;
      return IM_RTN_NOTHING;
    case MSG_EntIsReadOnly:
      return RtnBool(m_t.factory != 0);
    case MSG_EntScaleText:
      if (const auto* f = MPARMPTR(const double*); f && *f > 0) m_t.style.height *= *f;
      return IM_RTN_NOTHING;
    case MSG_EntResizeStart:
      if (!ResizeStart(MPARMPTR(MOUSEPKT*), m_t.box, ppt3CsrGrid)) return RtnBool(false);
      // The record is told the handle too, after the shared start has found one; the steps then
      // use the same grid cursor slot as the start.
      m_t.ResizeStart(ResizeCode());
      return RtnBool(true);
    case MSG_EntResizeTo:
      if (ResizeStep(&m_t.box, ppt3CsrGrid, true)) Msg(MSG_EntDataChanged, 0);
      return IM_RTN_NOTHING;
    case MSG_EntGetInfo:
      // Both codes get the origin of the box, its upper left corner, with z 0.
      if (const auto* r = MPARMPTR(const MSGS_EntGetInfo*);
          r && r->output && (r->code == EGI_ORG_PT || r->code == EGI_CEN_PT)) {
        *static_cast<GPOINT3D*>(r->output) = {m_t.box.origin.x, m_t.box.origin.y, 0.0};
        return RtnBool(true);
      }
      break;
    case MSG_MDMEnumData:
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*), [this](MDPARM* p, IMetadata* svc) {
        Report(p, svc, u"origin", &m_t.box.origin, ENTDATA_GPOINT2D);
        TextStr();
        Report(p, svc, u"text", &m_text, ENTDATA_STG);
        Report(p, svc, u"size", &m_t.box.w, ENTDATA_GSIZE2);
        Report(p, svc, u"txheight", &m_t.style.height, ENTDATA_DBL);
        Report(p, svc, u"txmargin", &m_t.mh, ENTDATA_GSIZE2);
        Report(p, svc, u"txcolor", &m_t.txcolor, ENTDATA_COLOR);
        Report(p, svc, u"factory", &m_t.factory, ENTDATA_BOOL);
        Report(p, svc, u"outline", &m_t.outline, ENTDATA_BOOL);
        Report(p, svc, u"drop_shadow", &m_t.drop_shadow, ENTDATA_BOOL);
        Report(p, svc, u"autosize", &m_t.autosize, ENTDATA_BOOL);
        Report(p, svc, u"hascheckbox", &m_t.hascheckbox, ENTDATA_BOOL);
        Report(p, svc, u"checkstate", &m_t.checkstate, ENTDATA_BOOL);
        Report(p, svc, u"txflags", &m_t.style.flags, ENTDATA_HEX);
        Report(p, svc, u"font", &m_t.font, ENTDATA_FONTID);
        Report(p, svc, u"justify", &m_justify32, ENTDATA_ENUM, kJustifyValues, kJustify);
      });
  }
  bool handled = false;
  void* r = TextMsg(idMsg, mp, &handled);
  if (handled) return r;
  return CVelEntity::Msg(idMsg, mp);
}

void* CVelPText::OnDraw(IGeoProc* gp) {
  if (!gp || SOWinDraw(gp) || !AsBool(Msg(MSG_EntSetDrawAttrs, MpPtr(gp)))) return IM_RTN_NOTHING;
  IMObject* p = AsObj(gp);
  const TextBox& b = m_t.box;
  GPRECT2 rect{b.origin.x, b.origin.y, b.w, b.h};
  if (AsBool(Msg(MSG_DbIsErased, 0)) || gp->GPIsExtents()) {
    p->Msg(MSG_GPFillRect2, MpPtr(&rect));
    return IM_RTN_NOTHING;
  }
  // A pick draws the frame as well as the area, so the edge line can be hit too.
  if (gp->GPIsPick()) {
    p->Msg(MSG_GPFillRect2, MpPtr(&rect));
    p->Msg(MSG_GPRect2, MpPtr(&rect));
    return IM_RTN_NOTHING;
  }
  if (m_t.autosize && !m_t.text.empty()) {
    double laid = 0;
    MSGS_GPTextLine tl{m_gfont, m_t.style.height, m_t.text.c_str(), m_t.textBox, &laid};
    if (AsBool(p->Msg(MSG_GPTextLine, MpPtr(&tl)))) {
      m_t.box.h = 2 * m_t.mv + laid;
      Msg(MSG_EntDataChanged, 0);
      // rect was filled from the old height, while b refers to the box itself and has already
      // followed.
      rect.h = m_t.box.h;
    }
  }
  if (IsOutside(gp, m_cache)) return IM_RTN_NOTHING;
  // Drawn before the fill, which then covers the part of the shadow under the box. With a fill
  // colour of 0 there is no shadow.
  if (m_t.drop_shadow && AsU32(p->Msg(MSG_GPGetFColor, 0)) != 0) p->Msg(MSG_GPShadowRect2, MpPtr(&rect));
  p->Msg(MSG_GPFillRect2, MpPtr(&rect));
  if (m_t.hascheckbox) {
    IMObject* rsc = pgp[hRscMgr];
    auto* image =
        rsc ? static_cast<IImage*>(rsc->Msg(MSG_RscGetObject, MpU32(kCheckImage + (m_t.checkstate ? 1 : 0))))
            : nullptr;
    if (image) {
      MSGS_GPImageRect2 ir{image, m_t.checkBox[0], m_t.checkBox[1]};
      p->Msg(MSG_GPImageRect2, MpPtr(&ir));
    }
  }
  p->Msg(MSG_GPSetTColor, MpU32(m_t.txcolor));
  DrawText(gp);
  // An empty box without outline shows a green frame; the edited one blue.
  const bool editing = m_editing && pgp[hTextEdit];
  if (m_t.text.empty() && !m_t.outline) {
    p->Msg(MSG_GPSetLColor, kEmptyFrame);
    if (!editing) p->Msg(MSG_GPRect2, MpPtr(&rect));
  }
  if (editing) p->Msg(MSG_GPSetLColor, kEditFrame);
  // One frame serves both cases. While editing, the edit colour set just before overrides the
  // outline's and the empty frame's, which is why the empty frame is not drawn above during an
  // edit.
  if (m_t.outline || editing) p->Msg(MSG_GPRect2, MpPtr(&rect));
  if (AsBool(Msg(MSG_DbAskHasContents, 0))) DrawContainerMarker(gp, b.origin.x, b.origin.y, b.w, b.h);
  DrawBoxHandles(this, gp, Box());
  return IM_RTN_NOTHING;
}

// The text in its box, aligned as the pages align their titles; while the
// editor edits it, the editor draws it with its caret and selection.
void CVelPText::DrawText(IGeoProc* gp) {
  DrawTitle(gp, m_gfont, m_t.style.height, TextStr(), m_t.textBox, m_t.justify, m_editing != 0);
}

// The object commands, compared without regard to case.
void* CVelPText::OnRunText(const char16_t* text) {
  // FindAction counts from 1 in the order of this list, and the enum below must keep the same
  // order: QEDIT; is the fifth entry and kQuickEdit is 5.
  static const char16_t kCommands[] = u"EDITTEXT;\0RTL;\0OUTLINE;\0AUTOSIZE;\0QEDIT;\0TXEDIT;\0CLIPTXT;\0";
  enum : uint32_t { kEditText = 1, kRtl, kOutline, kAutosize, kQuickEdit, kTxEdit, kClipText };
  MSGS_DocFileRedrawEnt redraw{this, 1};
  switch (FindAction(kCommands, text)) {
    case kEditText:
    case kTxEdit:
      return EditInPlace();
    case kRtl:
      // Flips the one bit 0x200 and leaves the other text flags as they are.
      m_t.style.flags ^= TXF_RTL;
      Msg(MSG_EntDataChanged, 0);
      MsgTo(DocObj(), MSG_DocFileRedrawEnt, MpPtr(&redraw));
      return RtnBool(true);
    case kOutline:
      m_t.outline = m_t.outline ? 0 : 1;
      Msg(MSG_EntDataChanged, 0);
      // A new outline only needs the entity drawn again. One taken away has to vanish from the
      // views, so the whole document is repainted.
      if (m_t.outline)
        MsgTo(DocObj(), MSG_DocFileRedrawEnt, MpPtr(&redraw));
      else
        MsgTo(DocObj(), MSG_DocFileInvalidate, 0);
      return RtnBool(true);
    case kAutosize:
      m_t.autosize = m_t.autosize ? 0 : 1;
      Msg(MSG_EntDataChanged, 0);
      MsgTo(DocObj(), MSG_DocFileInvalidate, 0);
      return RtnBool(true);
    case kQuickEdit:
      MakeDlgEntQuickEdit(Ent(), DocObj());
      return RtnBool(true);
    case kClipText:
      if (IStr* s = MakeStr(m_t.text.c_str())) {
        MsgSlot(hWinMgr, MSG_WMgrCopyText, MpPtr(s));
        s->Release();
      }
      return RtnBool(true);
    default:
      return CDbEntity::Msg(MSG_ScriptRunText, MpPtr(text));
  }
}

// The in-place editor on the text; it makes the replacing copy itself.
void* CVelPText::EditInPlace() {
  StartCmdTxEdit(Ent(), TextStr(), false);
  return RtnBool(true);
}

// Not on a read-only box nor on its check box; otherwise the box's own
// double-click action, or the editor when there is none or Shift is down.
void* CVelPText::OnDblClick(MOUSEPKT* pkt) {
  if (m_t.factory) return RtnBool(false);
  const auto* c = reinterpret_cast<const GPOINT3D*>(pgp[ppt3CsrNoGrid]);
  if (c && m_t.InCheckBox({c->x, c->y})) return RtnBool(false);
  // With Shift down the box's own double-click action is not even run, because the second test is
  // skipped.
  if (AsBool(MsgSlot(hWinMgr, MSG_WMgrIsShiftDown, 0)) ||
      !AsBool(CDbEntity::Msg(MSG_EntDblClick, MpPtr(pkt))))
    StartCmdTxEdit(Ent(), TextStr(), false);
  return RtnBool(true);
}

// A click strictly inside the check box ticks or clears it.
void* CVelPText::OnLeftClick(MOUSEPKT* pkt) {
  // The cursor without grid is used, since a snapped point could fall outside a small check box
  // that was clicked, or inside one that was not.
  const auto* c = reinterpret_cast<const GPOINT3D*>(pgp[ppt3CsrNoGrid]);
  if (m_t.hascheckbox && c && m_t.InCheckBox({c->x, c->y})) {
    m_t.checkstate = m_t.checkstate ? 0 : 1;
    Msg(MSG_EntDataChanged, 0);
    MSGS_DocFileRedrawEnt redraw{this, 1};
    MsgTo(DocObj(), MSG_DocFileRedrawEnt, MpPtr(&redraw));
    pgp[hActiveObj] = this;
    return RtnBool(true);
  }
  return RtnBool(CVelEntity::Msg(MSG_EntLeftClick, MpPtr(pkt)) != nullptr);
}

void CVelPText::CopyGeometryTo(CVelEntity* copy) {
  auto* c = static_cast<CVelPText*>(copy);
  c->m_t = m_t;
  c->m_fill = m_fill;
  // Needed before the message below, which writes the copy's m_justify32 over the justification
  // copied with m_t.
  c->m_justify32 = m_justify32;
  c->m_gfont = m_gfont;
  c->PutText(m_t.text);
  c->Msg(MSG_EntDataChanged, 0);
}

// ---------------------------------------------------------------------------
// The text field

CVelTxItem::CVelTxItem(IDocFile* doc, IEntity* parent) : CVelTextBase(doc, parent) { m_tag = MakeStr(); }

CVelTxItem::~CVelTxItem() {
  if (m_tag) m_tag->Release();
}

const VelClassInfo* CVelTxItem::ClassInfo() const {
  static const VelClassInfo* info = FindVelClass(kClassTxItem);
  return info;
}

// A plain yes or no: unlike the other text readers here, this one does not set m_dropped.
bool CVelTxItem::ReadBody(CBDScan& body, uint32_t version) {
  if (!m_t.ReadBody(body, version)) return false;
  // The string object of the tag has to follow the read, because MSG_EntDataChanged takes the tag
  // name from it and would bring back the old one.
  if (m_tag) m_tag->StrSet(m_t.tag_name.c_str());
  m_cache.valid = 0;
  return true;
}

// Offers the record one function for each source of text and lets it call what it needs, then
// passes the result to the string object. Two of the functions refer to the local clockText, so
// src must not be kept beyond this call.
void CVelTxItem::FillIn() {
  TxItemSources src;
  const auto clockText = [](MSGID id) {
    std::u16string out;
    int64_t now = 0;
    MsgSlot(hSystemM, MSG_SysGetTime, MpPtr(&now));
    if (IStr* s = MakeStr()) {
      MSGS_SvcDateText r{s, &now};
      MsgSlot(hServices, id, MpPtr(&r));
      // A null character pointer leaves the result empty, as does a string object that could not
      // be made.
      if (const char16_t* p = s->StrPtr()) out = p;
      s->Release();
    }
    return out;
  };
  src.date = [&] { return clockText(MSG_SvcDateText); };
  src.time = [&] { return clockText(MSG_SvcTimeText); };
  src.path = [this] {
    const auto* p = static_cast<const char16_t*>(MsgTo(DocObj(), MSG_DocFileGetPath, 0));
    return p ? std::u16string(p) : std::u16string();
  };
  src.tag = [this](const std::u16string& tag) {
    return static_cast<const char16_t*>(Msg(MSG_EntGetTagValue, MpPtr(tag.c_str())));
  };
  m_t.FillIn(src);
  PutText(m_t.text);
}

void* CVelTxItem::Msg(MSGDISPATCH) {
  bool handled = false;
  void* r = TextMsg(idMsg, mp, &handled);
  if (handled) return r;
  switch (idMsg) {
    case MSG_EntHitTest:
      if (const auto* h = MPARMPTR(const MSGS_EntHitTest*); h && m_cache.valid && InBox2(m_cache.box, h->pt))
        return static_cast<IMObject*>(this);
      break;
    case MSG_EntMergeIds:
      Rehome(MPARMPTR(IMObject*), &m_t.font);
      break;
    // There is no TakeText here: the text is the result of FillIn, and anything written into the
    // string object is replaced. The tag name and the font are settled before filling in and
    // before the draw record is built. The base is called in the middle and its answer returned,
    // so the case must not break, or the base would see the message twice.
    case MSG_EntDataChanged: {
      m_cache.valid = 0;
      if (m_tag && m_tag->StrPtr()) m_t.tag_name = m_tag->StrPtr();
      ResolveFont(MPARMPTR(void*), &m_t.font, true);
      void* base = CVelEntity::Msg(idMsg, mp);
      FillIn();
      const GEXT3 box = m_rec.box;
      m_rec = m_t.Rec();
      // Keeps the former box but marks it invalid, so the new text is measured again.
      m_rec.box = box;
      m_rec.box.valid = 0;
      return base;
    }
    case MSG_EntDraw:
    case MSG_EntDraw + 1:
    case MSG_EntDraw + 2:
    case MSG_EntDraw + 3:
      return OnDraw(MPARMPTR(IGeoProc*));
    case MSG_EntTransform:
      if (mp) TFormP2(MPARMPTR(const TMATD*), &m_t.origin);
      // Only the cached box is cleared; the draw record still has the old origin until the next
      // MSG_EntDataChanged, which OnDraw sends before it draws.
      m_cache.valid = 0;
      return IM_RTN_NOTHING;
    case MSG_EntScaleText:
      Msg(MSG_DbSetExtInvalid, MpBool(true));
      if (const auto* f = MPARMPTR(const double*); f && *f > 0) m_t.style.height *= *f;
      return IM_RTN_NOTHING;
    case MSG_EntGetInfo:
      // Takes the whole range of codes from EGI_ORG_PT to EGI_CEN_PT and answers each with the
      // origin, with z 0.
      if (const auto* q = MPARMPTR(const MSGS_EntGetInfo*);
          q && q->output && q->code >= EGI_ORG_PT && q->code <= EGI_CEN_PT) {
        *static_cast<GPOINT3D*>(q->output) = {m_t.origin.x, m_t.origin.y, 0.0};
        return RtnBool(true);
      }
      break;
    case MSG_EntGetPoint: {
      const auto* q = MPARMPTR(const MSGS_EntGetPt*);
      if (!q || q->index != 0 || !q->out) return RtnBool(false);
      *q->out = {m_t.origin.x, m_t.origin.y, 0.0};
      return RtnBool(true);
    }
    case MSG_MDMEnumData:
      return EnumData(MPARMPTR(const MSGS_MDMEnumData*), [this](MDPARM* p, IMetadata* svc) {
        Report(p, svc, u"item_type", &m_t.item_type, ENTDATA_ENUM, kItemTypeValues, kItemTypes);
        Report(p, svc, u"item_fmt", &m_t.item_fmt, ENTDATA_ENUM, kItemFmtValues, kItemFmts);
        Report(p, svc, u"origin", &m_t.origin, ENTDATA_GPOINT2D);
        TextStr();
        // Reported as read-only, because the next refresh would overwrite an edit.
        Report(p, svc, u"text", &m_text, ENTDATA_STG, nullptr, nullptr, MDF_RO);
        Report(p, svc, u"tag_name", &m_tag, ENTDATA_STG);
        Report(p, svc, u"font", &m_t.font, ENTDATA_FONTID);
        Report(p, svc, u"txstyle", &m_t.style, ENTDATA_TSTY);
      });
  }
  return CVelEntity::Msg(idMsg, mp);
}

void* CVelTxItem::OnDraw(IGeoProc* gp) {
  if (!gp || !AsBool(Msg(MSG_EntSetDrawAttrs, MpPtr(gp)))) return IM_RTN_NOTHING;
  // Date and time are those of the drawing moment.
  Msg(MSG_EntDataChanged, 0);
  // The refresh above clears the cached box at every draw, as the text may have a new length. It
  // is measured again here, or the hit test would find no valid box.
  if (!gp->GPIsExtents())
    RefreshExtents(m_cache, [&](IGeoProc* ext) { SendText2(ext, m_gfont, &m_rec, m_t.text, false); });
  SendText2(gp, m_gfont, &m_rec, m_t.text, false);
  return IM_RTN_NOTHING;
}

void CVelTxItem::CopyGeometryTo(CVelEntity* copy) {
  auto* c = static_cast<CVelTxItem*>(copy);
  c->m_t = m_t;
  c->m_gfont = m_gfont;
  c->m_textColor = m_textColor;
  if (c->m_tag) c->m_tag->StrSet(m_t.tag_name.c_str());
  // The copy's draw record is not built here; the copy's first MSG_EntDataChanged, at the latest
  // the one sent when it is drawn, does that.
  c->PutText(m_t.text);
}

}  // namespace veldb
