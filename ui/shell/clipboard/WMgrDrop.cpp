#include <string>

#include "shell/clipboard/ClipFormatsImpl.h"
#include "shell/clipboard/WMgrClipImpl.h"
#include "tarnc/Ascii.h"
#include "tarnc/PlatProcess.h"
#include "tarnw/ShellSvc.h"

namespace {

IDataObject* AsData(IMObject* p) { return dynamic_cast<IDataObject*>(p); }

std::u16string Widen(const std::string& utf8) {
  std::u16string out;
  shell::clip::FromUtf8(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size(), &out);
  return out;
}

std::string SchemeOf(const std::u16string& url) {
  std::string scheme;
  for (char16_t c : url) {
    if (c == u':') return scheme;
    if (!IsAsciiLetter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.') return {};
    scheme.push_back(static_cast<char>(AsciiLower(c)));
  }
  return {};
}

// Dropped names and URLs are bounded: a path the system can open, a URL as
// long as browsers keep.
constexpr size_t kMaxDropName = 4095;
constexpr size_t kMaxDropUrl = 8192;

bool HasControl(const std::u16string& text) {
  for (char16_t c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

// A dropped file name: no control characters (escapes, bells, line breaks),
// not longer than a path can be.
bool NameOk(const std::u16string& name) {
  return !name.empty() && name.size() <= kMaxDropName && !HasControl(name);
}

// A dropped URL: http or https, or a file URL of this host naming an
// absolute path; no control characters; bounded.
bool UrlOk(const std::u16string& url) {
  if (url.empty() || url.size() > kMaxDropUrl || HasControl(url)) return false;
  const std::string scheme = SchemeOf(url);
  if (scheme == "http" || scheme == "https") return true;
  // The file's name is checked as its bytes: one that is no UTF-8 still
  // names its file through the URL.
  std::string path;
  if (scheme != "file" || !shell::clip::PathOfFileUri(shell::clip::ToUtf8(url.data(), url.size()), &path) ||
      path.size() > kMaxDropName)
    return false;
  for (unsigned char c : path)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

// A target named by outside data passes the checks of a typed URL or path
// and comes back as what opening it would use: the URL, or the local path.
bool CheckTarget(const std::u16string& target, std::u16string* checked) {
  std::string argument;
  if (target.empty() ||
      !vplat::CheckDesktopTarget(shell::clip::ToUtf8(target.data(), target.size()), &argument))
    return false;
  *checked = Widen(argument);
  return !checked->empty();
}

// A dropped shortcut (".URL", ".lnk") stands for its target; the target is
// outside input like any other. Answers false when the drop must give nothing.
bool ResolveDroppedName(std::u16string* name) {
  IMObject* wm = pgp[hWinMgr];
  char16_t out[WMGR_URL_MAX] = {};
  MSGS_WMgrResolveUrlFile r{name->c_str(), out};
  if (!wm || !AsBool(wm->Msg(MSG_WMgrResolveUrlFile, MpPtr(&r)))) return true;
  out[WMGR_URL_MAX - 1] = 0;
  std::u16string checked;
  if (!CheckTarget(out, &checked)) return false;
  *name = std::move(checked);
  return true;
}

// The text of the HTML format with its line ends made LF.
bool HtmlText(IDataObject* data, uint32_t format, std::u16string* out) {
  std::vector<uint8_t> block;
  if (!data || !format || !data->GetData(format, &block)) return false;
  MRef<IStr> s(shell::clip::TextOfData(CLIPIDX_HTML, block));
  if (!s) return false;
  s->StrSetLineEnds(STR_LINEENDS_LF);
  const char16_t* p = s->StrPtr();
  out->assign(p ? p : u"", s->StrLen());
  return true;
}

size_t SkipBlanks(const std::u16string& text, size_t at) {
  while (at < text.size() && (text[at] == u' ' || text[at] == u'\t')) ++at;
  return at;
}

IStr* NewStr(const std::u16string& text) { return MakeStr(text.data(), static_cast<uint32_t>(text.size())); }

}  // namespace

namespace shell::clip {

IStr* TextOfData(int32_t index, const std::vector<uint8_t>& data) {
  const size_t n = data.size();
  if (index == CLIPIDX_HTML) {
    std::u16string text;
    size_t len = 0;
    while (len < n && data[len]) ++len;
    // The HTML format is UTF-8 by its definition; other bytes are read as they come.
    if (FromUtf8(data.data(), len, &text)) return NewStr(text);
  }
  if (index == CLIPIDX_URL || index == CLIPIDX_FILENAME || index == CLIPIDX_TEXT || index == CLIPIDX_HTML)
    return MakeStr(reinterpret_cast<const char*>(data.data()), static_cast<uint32_t>(n));
  return MakeStr(reinterpret_cast<const char16_t*>(data.data()), static_cast<uint32_t>(n / 2));
}

}  // namespace shell::clip

bool CWMgrClip::DropRead(IMObject* data, int32_t index, std::vector<uint8_t>* out) {
  IDataObject* d = AsData(data);
  const uint32_t format = Format(index);
  return d && format && d->QueryGetData(format) && d->GetData(format, out);
}

void* CWMgrClip::OnDropGetData(const MSGS_WMgrDropGet* p) {
  std::vector<uint8_t> block;
  if (!p || !DropRead(p->data, p->index, &block)) return nullptr;
  return MakeArrayCopy(block.data(), static_cast<uint32_t>(block.size()));
}

void* CWMgrClip::OnDropGetText(const MSGS_WMgrDropGet* p) {
  std::vector<uint8_t> block;
  if (!p || !DropRead(p->data, p->index, &block)) return nullptr;
  IStr* text = shell::clip::TextOfData(p->index, block);
  const bool isName = p->index == CLIPIDX_FILENAMEW || p->index == CLIPIDX_FILENAME;
  const bool isUrl = p->index == CLIPIDX_URLW || p->index == CLIPIDX_URL;
  if (!text || (!isName && !isUrl)) return text;
  std::u16string name(text->StrPtr() ? text->StrPtr() : u"", text->StrLen());
  // Every flavour of a name or URL passes the same checks, whichever form the
  // source offered it in.
  if (isUrl) {
    if (UrlOk(name)) return text;
    text->Release();
    return nullptr;
  }
  if (!NameOk(name) || !ResolveDroppedName(&name)) {
    text->Release();
    return nullptr;
  }
  text->StrSet(name.c_str());
  return text;
}

void* CWMgrClip::OnDropGetFile(const MSGS_WMgrDropGet* p) {
  std::vector<uint8_t> block;
  if (!p || Format(p->index) != CF_DIB || !DropRead(p->data, p->index, &block)) return nullptr;
  return LoadBmpMem2(block.data(), static_cast<uint32_t>(block.size()), 0);
}

void* CWMgrClip::OnDropGetSourceUrl(IMObject* data) {
  std::u16string html;
  if (!HtmlText(AsData(data), Format(CLIPIDX_HTML), &html)) return nullptr;
  const size_t at = html.find(u"SourceURL:");
  if (at == std::u16string::npos) return nullptr;
  const size_t start = SkipBlanks(html, at + 10);
  std::u16string url = html.substr(start, html.find(u'\n', start) - start);
  while (!url.empty() && (url.back() == u' ' || url.back() == u'\t' || url.back() == u'\r')) url.pop_back();
  // The page the fragment came from is only a web page or a local file.
  const std::string scheme = SchemeOf(url);
  if (url.size() > kMaxDropUrl) return nullptr;
  if (scheme == "http" || scheme == "https") return HasControl(url) ? nullptr : NewStr(url);
  std::u16string path;
  if (scheme == "file" && CheckTarget(url, &path) && path[0] == u'/') return NewStr(path);
  return nullptr;
}

void* CWMgrClip::OnDropGetImageUrl(IMObject* data) {
  std::u16string html;
  if (!HtmlText(AsData(data), Format(CLIPIDX_HTML), &html)) return nullptr;
  const size_t at = html.find(u"img src=\"");
  if (at == std::u16string::npos) return nullptr;
  const size_t start = SkipBlanks(html, at + 9);
  const size_t end = html.find(u'"', start);
  if (end == std::u16string::npos) return nullptr;
  const std::u16string url = html.substr(start, end - start);
  return UrlOk(url) ? NewStr(url) : nullptr;
}

void* CWMgrClip::OnDropGetDescription(IMObject* data) {
  std::u16string html;
  if (!HtmlText(AsData(data), Format(CLIPIDX_HTML), &html)) return nullptr;
  bool found = false;
  std::u16string description;
  if (const size_t at = html.find(u"alt=\""); at != std::u16string::npos) {
    const size_t start = SkipBlanks(html, at + 5);
    if (const size_t end = html.find(u"\">", start); end != std::u16string::npos) {
      description = html.substr(start, end - start);
      found = true;
    }
  }
  if (const size_t at = html.find(u"class=\"desc\">"); at != std::u16string::npos) {
    const size_t start = SkipBlanks(html, at + 13);
    if (const size_t end = html.find(u"</span>", start); end != std::u16string::npos) {
      description = html.substr(start, end - start);
      description.resize(std::min(description.find(u'"'), description.size()));
      found = true;
    }
  }
  return found ? NewStr(description) : nullptr;
}
