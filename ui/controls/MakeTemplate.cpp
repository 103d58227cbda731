// The control factory's template interpreter, and the field readers that
// template factories share.
#include <vector>

#include "controls/MakeMgrImpl.h"
#include "tarnw/Window.h"

namespace {

IServices* Svc() { return GPObj<IServices>(hServices); }

// Compares without regard to ASCII case. A shorter token fails at its terminator, so nothing past
// it is read, and a longer one such as "ENDING" fails the final test.
bool IsEnd(const char16_t* tok) {
  static constexpr char16_t kEnd[] = u"END";
  for (int i = 0; i < 3; ++i) {
    char16_t c = tok[i];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if (c != kEnd[i]) return false;
  }
  return tok[3] == 0;
}

}  // namespace

// Runs the template line by line and answers the first object made once "END" is reached. The
// entry parents[depth - 1] is the current parent: "{" pushes the object made last and "}" goes
// back one level.
void* CMakeMgr::OnFromTemplate(const MSGS_MakeFromTemplate* r) {
  IServices* svc = Svc();
  if (!r || !r->text || !svc || !m_pKeywords) return nullptr;

  IControl* parents[MAKE_PARENT_SLOTS];
  uint32_t depth = 1;
  parents[0] = r->parent;
  IControl* first = nullptr;
  // Starting from the given parent lets a "{" before the first object nest under that parent.
  IControl* last = r->parent;
  // Objects made without a parent belong to no list: when the template is
  // refused they are released here, or nobody would. A dialog host made
  // without a parent lives in a window of its own, which is closed instead.
  std::vector<IControl*> orphans;
  std::vector<IMObject*> ownWindows;
  char16_t line[MAKE_MAX_LINE + 1];
  char16_t tok[SVC_MAX_TOKEN];

  auto refuse = [&orphans, &ownWindows]() -> void* {
    // Released in reverse order, so later objects go before those made earlier. Objects that have
    // a parent are not in this list.
    for (auto it = orphans.rbegin(); it != orphans.rend(); ++it) (*it)->Release();
    for (IMObject* win : ownWindows) win->Msg(MSG_WinClose, 0);
    return nullptr;
  };

  const char16_t* cur = r->text;
  while (*cur) {
    const char16_t* start = cur;
    const uint32_t n = svc->SvcNextLine(&cur);
    if (n > MAKE_MAX_LINE) return refuse();
    for (uint32_t i = 0; i < n; ++i) line[i] = start[i];
    line[n] = 0;
    if (n == 0 || (line[0] == u'/' && line[1] == u'/')) continue;
    if (line[0] == u'{') {
      if (depth == MAKE_PARENT_SLOTS) return refuse();
      parents[depth++] = last;
      continue;
    }
    if (line[0] == u'}') {
      if (depth == 1) return refuse();  // more closed than opened
      --depth;
      continue;
    }
    const char16_t* p = line;
    if (!svc->SvcScanToken(&p, tok, nullptr)) return refuse();
    // Text after this line is not read, and open braces are not checked. A template that holds
    // nothing but "END" answers null.
    if (IsEnd(tok)) return first;
    auto factory = reinterpret_cast<TPLFACTORY>(m_pKeywords->NameFind(tok));
    if (!factory) return refuse();
    IControl* obj = factory(&p, &parents[depth - 1]);
    if (!obj) return refuse();
    IDbObject* up = obj->DbParent();
    if (!up) {
      orphans.push_back(obj);
    } else if (depth == 1 && !r->parent && up != obj && AsU32(up->Msg(MSG_DbOType, 0)) == CTLTYPE_WINDOW &&
               AsU32(obj->Msg(MSG_DbOType, 0)) != CTLTYPE_WINDOW) {
      ownWindows.push_back(up);
    }
    if (!first) first = obj;
    last = obj;
  }
  return refuse();  // no "END" line
}

// The cursor moves only when both fields were read, but id and loc may already be written when the
// answer is false.
bool MakeScanHead(const char16_t** cursor, int32_t* id, CTRLLOC* loc) {
  IServices* svc = Svc();
  if (!svc || !cursor || !*cursor || !id || !loc) return false;
  const char16_t* p = *cursor;
  if (!svc->SvcScanInt(&p, id, nullptr) || !svc->SvcScanCtrlLoc(&p, loc, nullptr)) return false;
  *cursor = p;
  return true;
}

// Bit i stands for words[i], so a token that matches words 0 and 2 gives 5. A missing token and
// one without a known word both give 0. No more than 32 words fit the result.
uint32_t MakeScanFlags(const char16_t** cursor, const char16_t* const* words, uint32_t count) {
  IServices* svc = Svc();
  if (!svc || !cursor || !*cursor || !words) return 0;
  if (!svc->SvcSkipToken(cursor, nullptr)) return 0;
  uint32_t flags = 0;
  for (uint32_t i = 0; i < count && i < 32; ++i) {
    if (words[i] && svc->SvcTokenStartsWith(words[i])) flags |= 1u << i;
  }
  return flags;
}

// Flags only switch a property on; a missing flag leaves the control as it was.
void MakeApplyFlags(IControl* ctl, uint32_t flags) {
  if (!ctl) return;
  if (flags & MAKE_FLAG_ENDDLG) ctl->CtlSetEndDlg(true);
  if (flags & MAKE_FLAG_DEFAULT) ctl->CtlSetDefault(true);
}
