// The command wizard's tables and template expansion.
#include <cstdint>

#include "dialogs/CmdWizardImpl.h"
#include "dialogs/CmdWizardTplImpl.h"

namespace dlgpeer {

namespace {

// Turns the wizard's choices into command source text by expanding "%" placeholders in templates.
// Building an Expander reduces the fifteen states to the set of replies their requests bring back;
// Run then copies a template and lets Placeholder supply the text for each name. Placeholder calls
// Run again for the receiver and break templates, with m_reply naming the receiver being written.
// States point into the request and cursor tables by row number, and the popup lists are built
// from the same tables in the same order, so a popup row and a stored choice mean the same thing.
struct Reply {
  uint32_t id;
  const char16_t* name;
  const char16_t* type;
  const char16_t* param;
  const char16_t* comment;
};
// The order here is the order in which the generated declarations, message cases and receivers
// appear. Names, types and comments are copied into the generated source as they stand.
constexpr Reply kReplies[] = {
    {3368, u"MSG_CmdGPoint2", u"GPOINT2D*", u"pPt", u"Receive GPoint2 data"},
    {3369, u"MSG_CmdGPoint3", u"GPOINT3D*", u"pPt", u"Receive GPoint3 data"},
    {3370, u"MSG_CmdGWin2", u"GWIN2*", u"pWin", u"Receive GWin2 data"},
    {3371, u"MSG_CmdGWin3", u"GWIN3*", u"pWin", u"Receive GWin3 data"},
    {3372, u"MSG_CmdEnt", u"IMObject*", u"hEnt", u"Receive single selected entity"},
    {3373, u"MSG_CmdSelected", u"", u"", u"Return after selected enitites are mark as selected"},
    {3374, u"MSG_CmdSelSet", u"IMObject*", u"hSelSet", u"Receive Entity selection"},
    {3375, u"MSG_CmdInt", u"int", u"nValue", u"Receive integer value"},
    {3376, u"MSG_CmdDbl", u"double*", u"pValue", u"Receive double value pointer"},
    {3377, u"MSG_CmdDist", u"double*", u"pValue", u"Receive distance as double value pointer"},
    {3378, u"MSG_CmdBrng", u"double*", u"pValue", u"Receive bearing as double value pointer"},
    {3379, u"MSG_CmdAWid", u"double*", u"pValue", u"Receive angle width as double value pointer"},
    {3380, u"MSG_CmdColor", u"int", u"nColor", u"Receive color as integer value"},
    {3381, u"MSG_CmdLinkId", u"LINKID*", u"pLinkId", u"Receive link id"},
    {3329, u"MSG_CmdText", u"wchar_t *", u"pText", u"Receive text"},
};
constexpr int32_t kReplyCount = static_cast<int32_t>(sizeof kReplies / sizeof kReplies[0]);

// Several keywords may share one reply: $REQPICK1 and $REQPICK1RO both name 3372, so using both
// still generates a single OnCmdEnt.
struct Request {
  const char16_t* keyword;
  uint32_t reply;  // 0: none
};
// WizState::request is a row number in this table, so inserting or moving rows changes what
// existing choices mean. Row 0 stands for no request, and its reply 0 matches no row of kReplies.
constexpr Request kGenRequests[] = {
    {u"-", 0},
    {u"$REQPT2", 3368},
    {u"$REQPT3", 3369},
    {u"$REQWIN2", 3370},
    {u"$REQWIN3", 3371},
    {u"$REQPICK1", 3372},
    {u"$REQPICK1RO", 3372},
    {u"$REQPICKM", 3373},
    {u"$REQPICKMRO", 3373},
    {u"$REQPICKSS", 3374},
    {u"$REQPICKSSRO", 3374},
    {u"$REQINT", 3375},
    {u"$REQDBL", 3376},
    {u"$REQDIST", 3377},
    {u"$REQBRNG", 3378},
    {u"$REQAWID", 3379},
    {u"$REQCOLOR", 3380},
    {u"$REQTEXT", 3329},
    {u"$REQLINKPT", 3381},
};

struct Cursor {
  const char16_t* name;
  const char16_t* code;
};
constexpr Cursor kCursors[] = {
    {u"-", u""},
    {u"MSG_GPXHCsr2", u"hGDraw->GPXHCsr2(ppt3);"},
    {u"MSG_GPXHCsr3", u"hGDraw->GPXHCsr3(ppt3);"},
    {u"MSG_GPPickCsr", u"hGDraw->GPXHCsr3(ppt3);"},
    {u"MSG_GPLineCsr", u"hGDraw->GPLineCsr(ppt3 /* change this */,ppt3);"},
    {u"MSG_GPWinCsr", u"hGDraw->GPWinCsr(ppt3,&w3.p1,hOverGDraw ? hOverGDraw : hGDraw);"},
};

constexpr const char16_t* kCrLf = u"\r\n";

// Null for an id without a row, which is how WizRequestList recognises row 0.
const Reply* ReplyById(uint32_t id) {
  for (const Reply& r : kReplies)
    if (r.id == id) return &r;
  return nullptr;
}

// Puts each digit in front of the ones before it and tests after the insertion, so 0 gives "0",
// and 14 gives "4" and then "14". Expects zero or more; the callers pass state numbers.
std::u16string Decimal(int32_t v) {
  std::u16string s;
  for (;; v /= 10) {
    s.insert(s.begin(), static_cast<char16_t>(u'0' + v % 10));
    if (v < 10) return s;
  }
}

// The name must have at least four characters, or substr throws. "MSG_CmdInt" gives "CmdInt", from
// which the callers make "OnCmdInt".
std::u16string Bare(const char16_t* name) { return std::u16string(name).substr(4); }  // without "MSG_"

// Declaration, definition and call of a receiver all ask this, so that their parameter lists
// agree.
bool HasParam(const Reply& r) { return r.param[0] != 0; }

class Expander {
 public:
  // Only a reference to the choices is kept, so they must outlive the expander. Requests outside
  // the table are passed over, and marking replies instead of requests is what keeps a receiver
  // from being generated twice.
  explicit Expander(const WizChoices& c) : m_c(c) {
    for (int32_t i = 0; i < kReplyCount; ++i)
      for (const WizState& s : c.states)
        if (s.request > 0 && s.request < WizRequestCount() && kGenRequests[s.request].reply == kReplies[i].id)
          m_used[i] = true;
    for (const WizState& s : c.states) m_anyBreak = m_anyBreak || s.rightClick;
  }

  // A name is the run of ASCII letters after "%", so any other character ends it. "%%" gives one
  // "%", and a name that Placeholder does not know disappears from the output. Inserted text is
  // not scanned again, so a "%" in the user's class comment comes out unchanged.
  std::u16string Run(const char16_t* tpl) {
    std::u16string out;
    for (const char16_t* p = tpl; *p;) {
      if (*p != u'%') {
        out += *p++;
        continue;
      }
      if (p[1] == u'%') {
        out += u'%';
        p += 2;
        continue;
      }
      const char16_t* q = ++p;
      while (((*q >= u'A' && *q <= u'Z') || (*q >= u'a' && *q <= u'z')) && q - p < 259) ++q;
      out += Placeholder(std::u16string(p, q));
      p = q;
    }
    return out;
  }

 private:
  // A state named PICK gives "STATE_PICK", which DefineStates defines; an unnamed one gives its
  // bare number and needs no definition.
  std::u16string Label(int32_t s) const {
    const WizState& st = m_c.states[s];
    return st.name.empty() ? Decimal(s) : u"STATE_" + st.name;
  }

  std::u16string StateBlock(int32_t s) const {
    std::u16string o = u"\tcase " + Label(s) + u":" + kCrLf + kCrLf + u"\t\t//\tDo stuff" + kCrLf + kCrLf;
    // Only the directly following state is looked at. With requests in states 0, 1 and 3, state 1
    // ends the command, although state 3 still gets its own block. The bound comes first because
    // state 14 has no successor to read.
    if (s < kWizStates - 1 && m_c.states[s + 1].request > 0) {
      o += u"\t\tstate = " + Label(s + 1) + u";" + kCrLf + u"\t\tDoRequest();" + kCrLf;
    } else {
      o += std::u16string(u"\t\t//\tEnd the command") + kCrLf + u"\t\tRelease();" + kCrLf;
    }
    return o + u"\t\tbreak;" + kCrLf + kCrLf;
  }

  // Ignores the case of ASCII letters but needs equal lengths, so "ClassName" does not match
  // "ClassNameEx" and the order of the tests in Placeholder is free.
  static bool Is(const std::u16string& a, const char16_t* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
      char16_t x = a[i], y = b[i];
      if (x >= u'A' && x <= u'Z') x = static_cast<char16_t>(x + 32);
      if (y >= u'A' && y <= u'Z') y = static_cast<char16_t>(y + 32);
      if (x != y) return false;
    }
    return i == a.size() && !b[i];
  }

  std::u16string Placeholder(const std::u16string& n) {
    std::u16string o;
    if (Is(n, u"ClassName")) return m_c.className;
    // Drops the first character, so "CFoo" gives "Foo". The empty name is handled apart because
    // substr(1) would throw on it.
    if (Is(n, u"ClassNameEx")) return m_c.className.empty() ? u"" : m_c.className.substr(1);
    if (Is(n, u"ClassComment")) return m_c.comment;
    if (Is(n, u"ClassFunctions")) {
      for (int32_t i = 0; i < kReplyCount; ++i)
        if (m_used[i])
          o += u"\tvoid* On" + Bare(kReplies[i].name) + (HasParam(kReplies[i]) ? u"(MSGP);" : u"(void);") +
               kCrLf;
      if (m_anyBreak) o += std::u16string(u"\tvoid* OnCmdBreak(void);") + kCrLf;
      return o;
    }
    if (Is(n, u"DefineStates")) {
      for (int32_t s = 0; s < kWizStates; ++s)
        if (!m_c.states[s].name.empty())
          o += u"#define STATE_" + m_c.states[s].name + u"\t\t" + Decimal(s) + kCrLf;
      return o;
    }
    if (Is(n, u"FirstRequest")) return u"\tstate = " + Label(0) + u";" + kCrLf;
    if (Is(n, u"CallMessages")) {
      for (int32_t i = 0; i < kReplyCount; ++i)
        if (m_used[i])
          o += u"\tcase " + std::u16string(kReplies[i].name) + u": return On" + Bare(kReplies[i].name) +
               (HasParam(kReplies[i]) ? u"(MPPTR);" : u"();") + kCrLf;
      // A break case is written either way. OnCmdBreak may be named only when some state takes the
      // right click, since ClassFunctions declares it under the same condition.
      o += m_anyBreak ? u"\tcase MSG_CmdBreak: return OnCmdBreak();"
                      : u"\tcase MSG_CmdBreak: return OnAbort();";
      return o + kCrLf;
    }
    if (Is(n, u"Requests")) {
      for (int32_t s = 0; s < kWizStates; ++s) {
        const int32_t r = m_c.states[s].request;
        if (r <= 0 || r >= WizRequestCount()) continue;
        o += u"\tcase " + Label(s) + u":" + kCrLf + u"\t\thCmdMgr->CmdMgrRunCmd(L\"" +
             kGenRequests[r].keyword + u"\");" + kCrLf + u"\t\tbreak;" + kCrLf;
      }
      return o;
    }
    if (Is(n, u"Cursors")) {
      for (int32_t s = 0; s < kWizStates; ++s) {
        const int32_t c = m_c.states[s].cursor;
        if (c <= 0 || c >= WizCursorCount()) continue;
        o +=
            u"\tcase " + Label(s) + u":" + kCrLf + u"\t\t" + kCursors[c].code + kCrLf + u"\t\tbreak;" + kCrLf;
      }
      return o;
    }
    if (Is(n, u"Prompts")) {
      for (int32_t s = 0; s < kWizStates; ++s) {
        const WizState& st = m_c.states[s];
        // A state with a request gets a case even when its prompt is empty; it then prompts with
        // an empty string.
        if (st.request <= 0 && st.prompt.empty()) continue;
        // A prompt starting with "RSC_", in capitals, is written as a resource identifier inside
        // RscText(); other text becomes a wide string literal.
        const bool rsc = st.prompt.size() >= 4 && st.prompt.compare(0, 4, u"RSC_") == 0;
        o += u"\tcase " + Label(s) + u":" + kCrLf + u"\t\thCmdMgr->CmdMgrPrompt(" +
             (rsc ? u"RscText(" + st.prompt + u")" : u"L\"" + st.prompt + u"\"") + u");" + kCrLf +
             u"\t\tbreak;" + kCrLf;
      }
      return o;
    }
    if (Is(n, u"ReceiverFuncs")) {
      for (int32_t i = 0; i < kReplyCount; ++i) {
        if (!m_used[i]) continue;
        // The Receive placeholders in the nested expansion read m_reply, so it is set before Run
        // and cleared after the loop; outside a receiver they give nothing. The receiver template
        // must not contain %ReceiverFuncs itself, or the expansion would never end.
        m_reply = &kReplies[i];
        o += Run(kWizReceiver);
      }
      m_reply = nullptr;
      return o;
    }
    if (Is(n, u"ReceiveComment")) return m_reply ? m_reply->comment : u"";
    if (Is(n, u"ReceiveName"))
      return m_reply ? u"On" + Bare(m_reply->name) + (HasParam(*m_reply) ? u"(MSGP)" : u"(void)") + kCrLf
                     : u"";
    if (Is(n, u"ReceiveVars")) {
      if (!m_reply || !HasParam(*m_reply)) return o;
      const std::u16string type = m_reply->type;
      // The last character of the type chooses the macro, so "double*" and "wchar_t *" both count
      // as pointers, as in MPARMPTR(double*,pValue).
      return u"\tMPARM" + std::u16string(!type.empty() && type.back() == u'*' ? u"PTR" : u"int32_t") + u"(" +
             type + u"," + m_reply->param + u");" + kCrLf;
    }
    if (Is(n, u"ReceiveStates")) {
      for (int32_t s = 0; m_reply && s < kWizStates; ++s) {
        const int32_t r = m_c.states[s].request;
        // Every state waiting for this reply gets a case in the one receiver, so the generated
        // code tells them apart by its state variable.
        if (r > 0 && r < WizRequestCount() && kGenRequests[r].reply == m_reply->id) o += StateBlock(s);
      }
      return o;
    }
    if (Is(n, u"CmdBreak")) return m_anyBreak ? Run(kWizBreak) : o;
    if (Is(n, u"CmdBreakStates")) {
      for (int32_t s = 0; s < kWizStates; ++s)
        if (m_c.states[s].rightClick) o += StateBlock(s);
      return o;
    }
    return o;
  }

  const WizChoices& m_c;
  // Indexed like kReplies.
  bool m_used[kReplyCount] = {};
  bool m_anyBreak = false;
  const Reply* m_reply = nullptr;
};

}  // namespace

int32_t WizRequestCount() { return static_cast<int32_t>(sizeof kGenRequests / sizeof kGenRequests[0]); }
int32_t WizCursorCount() { return static_cast<int32_t>(sizeof kCursors / sizeof kCursors[0]); }
// Rows outside the table read as "-", the same as row 0.
const char16_t* WizRequestKeyword(int32_t row) {
  return row >= 0 && row < WizRequestCount() ? kGenRequests[row].keyword : u"-";
}
const char16_t* WizCursorName(int32_t row) {
  return row >= 0 && row < WizCursorCount() ? kCursors[row].name : u"-";
}

// Each entry ends in a NUL and one more NUL closes the list. Every row of the table gives one
// entry, so the popup's index is the request's row.
std::u16string WizRequestList() {
  std::u16string list;
  for (const Request& r : kGenRequests) {
    const Reply* reply = ReplyById(r.reply);
    list += reply ? std::u16string(r.keyword) + u" - " + reply->comment : std::u16string(u"-");
    list += u'\0';
  }
  return list + u'\0';
}

std::u16string WizCursorList() {
  std::u16string list;
  for (const Cursor& c : kCursors) list += std::u16string(c.name) + u'\0';
  return list + u'\0';
}

std::u16string WizGenerate(const WizChoices& c) { return Expander(c).Run(kWizMain); }
std::u16string WizExpand(const WizChoices& c, const char16_t* tpl) { return Expander(c).Run(tpl); }

}  // namespace dlgpeer
