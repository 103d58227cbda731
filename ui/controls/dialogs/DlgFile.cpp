// The file-name dialog: a folder, its list, a name field and a type list;
// the chosen path is posted to the owner.
#include <new>
#include <string>
#include <vector>

#include "controls/dialogs/DirCtlImpl.h"
#include "controls/dialogs/DlgStdImpl.h"
#include "tarnw/Button.h"
#include "tarnw/DocMgr.h"
#include "tarnw/Edit.h"
#include "tarnw/TreeList.h"
#include "tarnw/WinMgr.h"

namespace {

// Turns a typed name, a picked list row or the caller's starting path into one absolute path and
// posts it to the owner. Start runs before the window is built and splits the caller's path into
// folder and name; OnRun then fills the controls. Names reach Choose, which sets a wildcard as the
// filter, opens a folder, or takes a file and calls Finish, after a question if a save or rename
// would replace something. m_fDone and m_fAsking block Choose once a file is settled or while the
// question stands, and OnEnd posts a cancellation unless m_fDone is set.
enum : uint32_t {
  kNameEdit = 1210,
  kTypeList = 1220,
  kPathCtl = 1230,
  kDirList = 1240,
  kDoIt = 1298,
  kCancel = 1299
};

// A filter list is read up to this many units; a longer one is cut at the
// last whole pair.
constexpr size_t kFilterMax = 0x10000;

constexpr char16_t kTooLong[] = u"This path is longer than 259 characters and cannot be used:\n";

struct FILTER {
  std::u16string text;
  std::u16string masks;
  int32_t level;
  uint8_t flag;  // 1 for '-', 0 for '+'
};

// The list is pairs of null-ended strings, closed by an empty one. In the first of a pair, unit 0
// is the level digit, unit 1 the sign and the rest the text: "1-Text files" with "*.txt" gives
// level 1, flag 1, text "Text files" and masks "*.txt".
std::vector<FILTER> ReadFilters(const char16_t* list) {
  std::vector<FILTER> out;
  if (!list) return out;
  const char16_t* p = list;
  const char16_t* end = list + kFilterMax;
  auto next = [&](std::u16string* s) {
    s->clear();
    while (p < end && *p) s->push_back(*p++);
    // The limit came before the closing null, so the string is incomplete; the caller then drops
    // the pair it belongs to.
    if (p >= end) return false;
    ++p;
    return true;
  };
  std::u16string entry, masks;
  // An empty first string ends the list, while an empty mask string after a text is accepted.
  while (p < end && *p) {
    if (!next(&entry) || !next(&masks)) break;
    FILTER f;
    f.level = entry.size() > 0 && entry[0] >= u'0' && entry[0] <= u'9' ? entry[0] - u'0' : 0;
    f.flag = entry.size() > 1 && entry[1] == u'-' ? 1 : 0;
    f.text = entry.size() > 2 ? entry.substr(2) : u"";
    f.masks = masks;
    out.push_back(std::move(f));
  }
  return out;
}

// Folder part with its '/', and name part, of a path.
std::u16string DirPart(const std::u16string& path) {
  const size_t cut = path.rfind(u'/');
  return cut == std::u16string::npos ? u"" : path.substr(0, cut + 1);
}
// A path that ends in '/' has an empty name, which is how Choose and Start tell a folder from a
// file.
std::u16string NamePart(const std::u16string& path) {
  const size_t cut = path.rfind(u'/');
  return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

// "." and ".." resolved, repeated separators joined.
std::u16string Normalise(const std::u16string& path) {
  std::vector<std::u16string> parts;
  size_t i = 0;
  // Runs up to and including the size so that the part after the last '/' is handled, even when it
  // is empty. "/a//b/../c/" leaves the parts a and c and returns "/a/c/".
  while (i <= path.size()) {
    size_t j = path.find(u'/', i);
    if (j == std::u16string::npos) j = path.size();
    const std::u16string part = path.substr(i, j - i);
    if (part == u"..") {
      // At the root there is nothing to drop, so "/../x" becomes "/x".
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
  std::u16string out;
  // The result starts with '/' even for a relative input, so callers must put the folder in front
  // before they call this.
  for (const auto& p : parts) out += u"/" + p;
  // A closing '/' is kept because it marks a folder, and a path with no parts left becomes "/".
  if (out.empty() || (!path.empty() && path.back() == u'/')) out += u"/";
  return out;
}

bool HasWild(const std::u16string& s) { return s.find_first_of(u"*?") != std::u16string::npos; }

IMObject* Sys() { return pgp[hSystemM]; }
bool IsDir(const std::u16string& p) {
  IMObject* sys = Sys();
  return sys && AsBool(sys->Msg(MSG_SysIsDir, MpPtr(p.c_str())));
}
bool Exists(const std::u16string& p) {
  IMObject* sys = Sys();
  return sys && AsBool(sys->Msg(MSG_SysFileExists, MpPtr(p.c_str())));
}

class CDlgFile2 final : public CDlgStd {
 public:
  CDlgFile2(IMObject* owner, const char16_t* filters, char16_t* path, FDLGTYPE type, int32_t* index,
            IMObject* document)
      : m_pOwner(owner),
        m_pDoc(document),
        m_pCurDoc(pgp[hCurDoc]),
        m_type(type),
        m_pPath(path),
        m_pIndex(index),
        m_filters(ReadFilters(filters)) {}

  // Takes the caller's path: false (with the user told) when it is too long.
  bool Start(const char16_t* defPath);

 private:
  void* OnMsg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DlgSetTitle:
        return OnSetTitle(MPARMPTR(const char16_t*));
      case MSG_CtlReqDlgEnd:
        return ToHost(idMsg, mp);
      case MSG_DlgSetOwner: {
        IMObject* old = m_pOwner;
        m_pOwner = MPARMPTR(IMObject*);
        // Later posts go to the new owner. With a null owner neither the choice nor a cancellation
        // is posted.
        return old;
      }
      case MSG_TreeSelected:
        return OnTypeChosen(MPARMPTR(const MSGS_ItemChoice*));
      case MSG_EditCommit: {
        const auto* r = MPARMPTR(const MSGS_EditText*);
        return Choose(r && r->text ? r->text : u"");
      }
      case MSG_EditTab:
        return OnTabOrEsc(MPARMPTR(const MSGS_EditText*));
      case MSG_DirPicked: {
        const auto* r = MPARMPTR(const MSGS_DirPicked*);
        return Choose(r && r->name ? r->name : u"");
      }
      case MSG_BtnNotify:
        return OnButton(MPARMPTR(const MSGS_BtnNotify*));
      case MSG_DirSetPath:
      case MSG_DirListFolder: {
        const char16_t* f = MPARMPTR(const char16_t*);
        return ShowFolder(f ? f : u"");
      }
      case MSG_DlgResult:
        return OnReplaceAnswer(MPARMPTR(const MSGS_DlgResult*));
    }
    return IM_RTN_IGNORED;
  }

  IControl* Child(uint32_t id) { return DlgChild(m_pHost, id); }

  // A caller titles the dialog as soon as it has it, before it runs: the
  // title is kept, so that the run does not put the default back.
  void* OnSetTitle(const char16_t* title) {
    m_title = title ? title : u"";
    m_fTitled = true;
    return ToHost(MSG_DlgSetTitle, MpPtr(m_title.c_str()));
  }

  // Tells the user about a path that cannot be kept; nothing else changes.
  void RefuseLong(const std::u16string& path) {
    const std::u16string text = kTooLong + path;
    MakeDlgAlert(u"File Name", text.c_str(), nullptr);
  }

  // Esc in the name field cancels; Tab only moves the focus on, which the
  // field asks of the host itself.
  void* OnTabOrEsc(const MSGS_EditText* r) {
    const bool esc = r && r->text && r->text[0] == u'\x1b' && r->text[1] == 0;
    // Not while the replace question is open. Ending here leaves m_fDone false, so OnEnd reports a
    // cancellation.
    if (esc && m_pHost && !m_fDone && !m_fAsking) m_pHost->DlgEnd(0);
    return RtnBool(true);
  }

  void* OnRun(IDlgCtl* host) override {
    if (IControl* e = Child(kNameEdit)) {
      e->Msg(MSG_EditSetText, MpPtr(m_name.c_str()));
      // Its Tab and Esc come here, where they are answered.
      e->CtlSetNotify(this);
      // What is typed as the dialog opens is the name, not a command.
      if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrSetFocusCtl, MpPtr(e));
    }
    if (IControl* types = Child(kTypeList)) {
      types->Msg(MSG_TreeClear, 0);
      for (FILTER& f : m_filters) {
        // The row is handed the address of the masks inside m_filters, so that vector must not
        // grow or be reordered once the list is filled.
        MSGS_TreeAddItem item{f.text.c_str(), &f.masks, nullptr, f.level, f.flag};
        types->Msg(MSG_TreeAddItem, MpPtr(&item));
      }
      types->Msg(MSG_TreeSetSel, static_cast<MPPTR>(static_cast<uint32_t>(m_pIndex ? *m_pIndex : 0)));
    }
    // The filter goes in before the folder, so the first listing is already made with the right
    // masks.
    ApplyFilter(m_pIndex ? *m_pIndex : 0);
    ShowFolder(m_folder);
    // A type outside the known range uses the texts of FDLG_OPEN. The same t gives both texts:
    // with t = 1 they are 417 for the button and 421 for the title.
    const int32_t t = (m_type >= FDLG_OPEN && m_type <= FDLG_SWITCH) ? m_type : FDLG_OPEN;
    if (IControl* b = Child(kDoIt))
      if (const char16_t* cap = DlgRscText(416 + static_cast<uint32_t>(t)))
        b->Msg(MSG_BtnSetText, MpPtr(cap));
    if (m_fTitled)
      host->DlgSetTitle(m_title.c_str());
    else if (const char16_t* title = DlgRscText(420 + static_cast<uint32_t>(t)))
      host->DlgSetTitle(title);
    // Matched by the call with 0 in OnEnd.
    if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrLockRollover, 1);
    return IM_RTN_NOTHING;
  }

  void ApplyFilter(int32_t index) {
    // An index outside the list becomes 0, and the index really used is written back to the caller
    // below: with three filters, 5 comes back as 0.
    if (index < 0 || static_cast<size_t>(index) >= m_filters.size()) index = 0;
    m_masks = m_filters.empty() ? u"*" : m_filters[static_cast<size_t>(index)].masks;
    if (IControl* list = Child(kDirList)) list->Msg(MSG_DirSetFilter, MpPtr(m_masks.c_str()));
    if (m_pIndex) *m_pIndex = index;
  }

  void* OnTypeChosen(const MSGS_ItemChoice* r) {
    ApplyFilter(r ? r->index : 0);
    if (IControl* list = Child(kDirList)) list->CtlChanged(true);
    return IM_RTN_NOTHING;
  }

  void* ShowFolder(const std::u16string& folder) {
    // A path of DLG_PATH_MAX units would leave no room for the ending null in a buffer of that
    // size.
    if (folder.size() >= DLG_PATH_MAX) {
      RefuseLong(folder);
      return IM_RTN_NOTHING;
    }
    // OnRun passes m_folder itself, so folder can be this very string; do not read it again once
    // m_folder has been changed.
    m_folder = folder;
    // The closing '/' lets Choose put a typed name straight behind the folder. An empty folder
    // stays empty.
    if (!m_folder.empty() && m_folder.back() != u'/') {
      if (m_folder.size() + 1 >= DLG_PATH_MAX) {
        RefuseLong(m_folder + u"/");
        return IM_RTN_NOTHING;
      }
      m_folder += u'/';
    }
    if (IControl* path = Child(kPathCtl)) {
      path->Msg(MSG_DirSetPath, MpPtr(m_folder.c_str()));
      path->CtlChanged(true);
    }
    if (IControl* list = Child(kDirList)) {
      list->Msg(MSG_DirListFolder, MpPtr(m_folder.c_str()));
      list->CtlChanged(true);
    }
    return IM_RTN_NOTHING;
  }

  void* OnButton(const MSGS_BtnNotify* r) {
    if (!r || r->state != 0) return IM_RTN_NOTHING;
    if (r->id == kDoIt) {
      IControl* e = Child(kNameEdit);
      const auto* t = e ? static_cast<const char16_t*>(e->Msg(MSG_EditGetText, 0)) : nullptr;
      return Choose(t ? t : u"");
    }
    if (r->id == kCancel && m_pHost) m_pHost->DlgEnd(0);
    return IM_RTN_NOTHING;
  }

  // The default extension of the masks: from the first '.' of the first
  // mask up to the ';'. One with a wildcard in it names no extension.
  std::u16string MaskExt() const {
    const size_t dot = m_masks.find(u'.');
    if (dot == std::u16string::npos) return u"";
    const size_t semi = m_masks.find(u';', dot);
    // "*.txt;*.log" has its dot at 1 and its semicolon at 5, which gives ".txt"; "*.*" gives ".*",
    // which the wildcard test turns into nothing.
    const std::u16string ext =
        m_masks.substr(dot, semi == std::u16string::npos ? std::u16string::npos : semi - dot);
    return HasWild(ext) ? u"" : ext;
  }
  std::u16string DocExt() const {
    // Choose appends this to the name as it stands, so it must bring its own dot.
    const auto* e = m_pDoc ? static_cast<const char16_t*>(m_pDoc->Msg(MSG_DocFileGetDefExt, 0)) : nullptr;
    return (e && !HasWild(e)) ? e : u"";
  }

  // The extension of a name typed without one: that of the type chosen in
  // the list when it is a single type (a user who picked it means it), else
  // the document's own, else the masks' first.
  std::u16string DefaultExt() const {
    if (!m_pDoc) return MaskExt();
    // With "*.txt;*.log" chosen, the document's own extension is used, not ".txt"; with "*.txt"
    // alone the chosen type wins.
    const std::u16string chosen = m_masks.find(u';') == std::u16string::npos ? MaskExt() : u"";
    return chosen.empty() ? DocExt() : chosen;
  }

  void* Choose(const std::u16string& typed) {
    // A second Enter or double click, or one that arrives while the question is open, changes
    // nothing.
    if (m_fDone || m_fAsking) return IM_RTN_NOTHING;
    std::u16string path = typed;
    if (!path.empty() && (path[0] == u'%' || path[0] == u'~')) {
      char16_t buf[SVC_MAX_PATH] = {};
      IServices* svc = GPObj<IServices>(hServices);
      // If the expansion fails the text stays as typed, and below it is taken as a name inside the
      // current folder.
      if (svc && svc->SvcExpandPath(buf, path.c_str())) path = buf;
    }
    for (char16_t& c : path)
      if (c == u'\\') c = u'/';
    // Tested after the backslashes are turned, so both kinds of separator count. In folder
    // "/work/", typing "../b.txt" gives "/b.txt", and an empty name gives the folder itself, which
    // is just listed again.
    if (path.empty() || path[0] != u'/') path = (m_folder.empty() ? u"/" : m_folder) + path;
    path = Normalise(path);
    if (path.size() >= DLG_PATH_MAX) {
      RefuseLong(path);
      return IM_RTN_NOTHING;
    }
    const std::u16string name = NamePart(path);
    if (HasWild(name)) {
      // A pattern such as "*.txt" becomes the filter rather than a file, and MaskExt then reads
      // its extension from it, so a name typed next without one can get ".txt".
      m_masks = name;
      m_name.clear();
      if (IControl* list = Child(kDirList)) list->Msg(MSG_DirSetFilter, MpPtr(m_masks.c_str()));
      return ShowFolder(DirPart(path));
    }
    // Comes before an extension is added, so typing the name of an existing folder opens it
    // instead of naming a file.
    if (IsDir(path)) return ShowFolder(path);
    m_name = name;
    if (m_name.empty()) return ShowFolder(DirPart(path));
    // A dot anywhere in the name counts as an extension, so "v1.2" is left as typed.
    if (m_name.find(u'.') == std::u16string::npos) {
      path += DefaultExt();
      // The length is tested a second time because the added extension may have taken the path
      // over the limit.
      if (path.size() >= DLG_PATH_MAX) {
        RefuseLong(path);
        return IM_RTN_NOTHING;
      }
      m_name = NamePart(path);
    }
    m_chosen = path;
    ShowFolder(DirPart(path));
    if ((m_type == FDLG_SAVEAS || m_type == FDLG_RENAME) && Exists(path) && !IsDir(path)) {
      // Kept alive by the question until its answer comes.
      m_fAsking = true;
      // The flag and this reference belong together: OnReplaceAnswer gives up both, and so does
      // the branch below when the question could not be shown.
      AddRef();
      const std::u16string q = u"\"" + path + u"\" already exists. Replace it?";
      IDialog* ask =
          DlgMakeAsk(DLGTPL_FILE_EXISTS, this, nullptr, u"Warning: File Already Exists", q.c_str());
      if (ask && ask->DlgGetCtl()) {
        const MSGS_DlgSetButton cfg[] = {{0, nullptr}, {1, u"Replace"}, {2, u"Cancel"}};
        for (const auto& c : cfg) ask->Msg(MSG_DlgSetButton, MpPtr(&c));
        ask->Msg(MSG_CtlChanged, 0);
        return IM_RTN_NOTHING;
      }
      // Without the question nothing is replaced.
      m_fAsking = false;
      Release();
      return IM_RTN_NOTHING;
    }
    Finish();
    return IM_RTN_NOTHING;
  }

  void* OnReplaceAnswer(const MSGS_DlgResult* r) {
    if (!m_fAsking) return IM_RTN_NOTHING;
    m_fAsking = false;
    // Any other button, or no record, leaves the dialog open, and with m_fAsking cleared the user
    // can choose again. m_fEnded covers a dialog closed while the question stood: OnEnd has then
    // already posted the cancellation, so a choice must not follow it.
    if (r && r->button == DLGBTN_FIRST && !m_fEnded) Finish();
    // Kept last, since giving up the reference taken for the question may destroy this object.
    Release();
    return IM_RTN_NOTHING;
  }

  void Finish() {
    if (m_fDone) return;
    if (m_pPath) {
      size_t i = 0;
      // Stops one unit early so that the null written after the loop always fits.
      for (; i < m_chosen.size() && i + 1 < DLG_PATH_MAX; ++i) m_pPath[i] = m_chosen[i];
      m_pPath[i] = 0;
    }
    // Set before DlgEnd, so that OnEnd does not post a cancellation after the choice.
    m_fDone = true;
    if (m_pOwner) {
      // The record points to the caller's buffer, not to m_chosen, so the copy above has to be
      // finished before the post.
      MSGS_DlgFileChosen rec{m_type, m_pPath, m_pCurDoc};
      DlgPost(m_pOwner, MSG_DlgFileChosen, sizeof rec, &rec);
    }
    if (m_pHost) m_pHost->DlgEnd(0);
  }

  void* OnEnd(MPPTR) override {
    m_fEnded = true;
    // With a size of 0 the last argument is no address: it carries the dialog type itself, so the
    // owner must not read through it.
    if (!m_fDone && m_pOwner)
      DlgPost(m_pOwner, MSG_DlgFileCancelled, 0,
              reinterpret_cast<const void*>(static_cast<uintptr_t>(m_type)));
    if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrLockRollover, 0);
    Release();
    return IM_RTN_NOTHING;
  }

  IMObject* m_pOwner;
  IMObject* m_pDoc;
  IMObject* m_pCurDoc;
  FDLGTYPE m_type;
  // Both this and m_pIndex point into the caller's memory and are written while the dialog runs,
  // so they must stay valid until the owner has its answer. The path buffer needs room for
  // DLG_PATH_MAX units.
  char16_t* m_pPath;
  int32_t* m_pIndex;
  std::vector<FILTER> m_filters;
  std::u16string m_folder, m_name, m_masks = u"*", m_chosen, m_title;
  bool m_fDone = false, m_fAsking = false, m_fEnded = false, m_fTitled = false;
};

bool CDlgFile2::Start(const char16_t* defPath) {
  std::u16string path;
  if (m_pPath) {
    // Reading is bounded, so a buffer with no null in it is read for DLG_PATH_MAX units at most.
    size_t n = 0;
    while (n < DLG_PATH_MAX && m_pPath[n]) ++n;
    path.assign(m_pPath, n);
  }
  // The default counts only when the caller's buffer is missing or empty.
  if (path.empty() && defPath) path = defPath;
  IServices* svc = GPObj<IServices>(hServices);
  if (!path.empty() && path.size() < SVC_MAX_PATH && svc && (path[0] == u'%' || path[0] == u'~')) {
    char16_t buf[SVC_MAX_PATH] = {};
    if (svc->SvcExpandPath(buf, path.c_str())) path = buf;
  }
  for (char16_t& c : path)
    if (c == u'\\') c = u'/';
  if (!path.empty() && path[0] != u'/') {
    IMObject* sys = Sys();
    const auto* cwd = sys ? static_cast<const char16_t*>(sys->Msg(MSG_SysGetCurDir, 0)) : nullptr;
    // The extra '/' does no harm, since Normalise joins repeated ones: with "/" as current folder,
    // "x" becomes "//x" and then "/x".
    path = std::u16string(cwd && *cwd ? cwd : u"/") + u"/" + path;
  }
  if (!path.empty()) path = Normalise(path);
  if (path.size() >= DLG_PATH_MAX) {
    RefuseLong(path);
    return false;
  }
  // Without the added '/', the folder "/work" would be split into folder "/" and name "work".
  if (!path.empty() && IsDir(path) && path.back() != u'/') path += u'/';
  m_folder = DirPart(path);
  m_name = NamePart(path);
  return true;
}

}  // namespace

IDialog* MakeDlgFileName(IMObject* owner, const char16_t* filters, char16_t* path, const char16_t* defPath,
                         FDLGTYPE type, int32_t* filterIndex, IMObject* document) {
  if (IMObject* wm = pgp[hWinMgr]) wm->Msg(MSG_WMgrEndTooltip, 0);
  auto* d = new (std::nothrow) CDlgFile2(owner, filters, path, type, filterIndex, document);
  if (!d) return nullptr;
  // No window exists yet, so OnEnd will not run; the cancellation the owner waits for is posted
  // here instead.
  if (!d->Start(defPath)) {
    if (owner)
      DlgPost(owner, MSG_DlgFileCancelled, 0, reinterpret_cast<const void*>(static_cast<uintptr_t>(type)));
    d->Release();
    return nullptr;
  }
  DlgBuildStd(d, DLGTPL_FILE);
  return d;
}

bool MakeDlgFileNameSys(IMObject* owner, const char16_t* filters, char16_t* path, const char16_t* defPath,
                        FDLGTYPE type, int32_t* filterIndex, IMObject* document) {
  // The framework's own dialog serves; its answer comes by message.
  MakeDlgFileName(owner, filters, path, defPath, type, filterIndex, document);
  // The path buffer holds no choice yet at this point: Finish fills it when the user has chosen,
  // and the owner learns of it from MSG_DlgFileChosen.
  return false;
}
