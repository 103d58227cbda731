// XML exchange of entity trees: the exporter writes what the metadata
// service delivers of each entity and its sub-lists; the importer sets the
// fields of the document's entities with the same ids.
//
// Every value is written whole (no fixed piece buffer) with the XML
// references of '&', '<' and '"'. The importer never sets a read-only field,
// and a field that would change what an event attribute runs (its action
// type or its script) is set only when the trust gate allows the new text.
#include <string>
#include <vector>

#include "tarnc/GlobalPtrs.h"
#include "tarnc/Metadata.h"
#include "tarnc/Svc.h"
#include "tarne/DbEntity.h"
#include "tarne/TrustGate.h"
#include "tarne/Xml.h"
#include "tarnw/Clipboard.h"
#include "tarnw/DocMgr.h"

namespace {

bool Same(const char16_t* a, const char16_t* b) {
  for (; *a && *b; ++a, ++b)
    if (*a != *b) return false;
  return *a == *b;
}

bool XmlSameNoCase(const char16_t* a, const char16_t* b) {
  auto low = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
  for (; *a && *b; ++a, ++b)
    if (low(*a) != low(*b)) return false;
  return *a == *b;
}

void AppendEscaped(std::u16string& out, const char16_t* s) {
  for (; s && *s; ++s) {
    switch (*s) {
      case u'&':
        out += u"&amp;";
        break;
      case u'<':
        out += u"&lt;";
        break;
      case u'"':
        out += u"&quot;";
        break;
      default:
        out += *s;
    }
  }
}

class CExportXML final : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    if (idMsg == MSG_MDMOnFieldText) OnField(MPARMPTR(const MSGS_MDMOnFieldText*));
    return nullptr;
  }

  void Write(IMObject* ent) {
    if (auto* md = GPObj<IMetadata>(hMetadata)) md->MDMExportFields(ent, this);
    // Attributes travel with their entity's fields; the sub-list element
    // holds the entities.
    std::vector<IMObject*> children;
    if (AsBool(ent->Msg(MSG_DbHasSL, 0))) {
      if (auto* en = static_cast<IDbEnumObj*>(ent->Msg(MSG_DbGetEnum, 0))) {
        while (IDbObject* child = en->DbEnumNext())
          if (!AsBool(child->Msg(MSG_DbIsAtr, 0))) children.push_back(child);
        en->Release();
      }
    }
    if (!children.empty()) {
      out += u"\r\n";
      Indent();
      out += u"<sublist>\r\n";
      m_indent += 2;
      for (IMObject* child : children) Write(child);
      m_indent -= 2;
      out += u"\r\n";
      Indent();
      out += u"</sublist>\r\n\r\n";
    }
    m_indent -= 2;
    Indent();
    out += u"</entity>\r\n";
  }

  std::u16string out;

 private:
  void Indent() { out.append(static_cast<size_t>(m_indent < 0 ? 0 : m_indent), u' '); }
  void OnField(const MSGS_MDMOnFieldText* r) {
    if (!r || !r->name) return;
    if (Same(r->name, u"entid")) {
      m_id = r->text ? r->text : u"";
      return;
    }
    if (Same(r->name, u"enttype")) {
      out += u"\r\n";
      Indent();
      out += u"<entity entid=\"";
      AppendEscaped(out, m_id.c_str());
      out += u"\" enttype=\"";
      AppendEscaped(out, r->text);
      out += u"\">\r\n";
      m_indent += 2;
      return;
    }
    Indent();
    out += u"<";
    out += r->name;
    out += u"> \"";
    AppendEscaped(out, r->text);
    out += u"\" </";
    out += r->name;
    out += u">\r\n";
  }

  std::u16string m_id;
  int m_indent = 2;
};

// A field whose change waits for the trust gate: set when the user allows.
class CTrustedField final : public IMObject {
 public:
  CTrustedField(IMObject* target, const char16_t* name, const char16_t* text)
      : m_target(target), m_name(name), m_text(text) {
    m_target->AddRef();
  }
  ~CTrustedField() override { m_target->Release(); }
  void* Msg(MSGDISPATCH) override {
    (void)mp;
    if (idMsg == MSG_TrustAllowed) Apply();
    return nullptr;
  }
  void Apply() {
    if (auto* md = GPObj<IMetadata>(hMetadata)) {
      MSGS_MDMObjSetText r{m_target, m_name.c_str(), m_text.c_str()};
      md->Msg(MSG_MDMObjSetText, MpPtr(&r));
      m_target->Msg(MSG_EntDataChanged, 0);
    }
  }

 private:
  IMObject* m_target;
  std::u16string m_name;
  std::u16string m_text;
};

// Catches one field's text from an export of the object's fields.
class CFieldText final : public IMObject {
 public:
  explicit CFieldText(const char16_t* name) : m_name(name) {}
  void* Msg(MSGDISPATCH) override {
    auto* r = MPARMPTR(const MSGS_MDMOnFieldText*);
    if (idMsg == MSG_MDMOnFieldText && r && r->name && Same(r->name, m_name)) {
      found = true;
      text = r->text ? r->text : u"";
    }
    return nullptr;
  }
  void Release() override {}
  void AddRef() override {}
  bool found = false;
  std::u16string text;

 private:
  const char16_t* m_name;
};

class CImportXML final : public IMObject {
 public:
  explicit CImportXML(IMObject* doc) : m_doc(doc) {}
  ~CImportXML() override { SetTarget(nullptr); }
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_XMLStartElement:
        OnStart(MPARMPTR(const char16_t*));
        return nullptr;
      case MSG_XMLAttribute:
        OnAttribute(MPARMPTR(const MSGS_XMLAttribute*));
        return nullptr;
      case MSG_XMLText:
        if (m_target && mp) SetField(m_field.c_str(), MPARMPTR(const char16_t*));
        return nullptr;
      case MSG_XMLEndElement:
        OnEnd(MPARMPTR(const char16_t*));
        return nullptr;
      default:
        return nullptr;
    }
  }

 private:
  void SetTarget(IMObject* t) {
    if (t) t->AddRef();
    if (m_target) m_target->Release();
    m_target = t;
  }
  void OnStart(const char16_t* name) {
    if (!name) return;
    if (XmlSameNoCase(name, u"document") || XmlSameNoCase(name, u"entity")) {
      m_id = 0;
      SetTarget(nullptr);
    } else if (XmlSameNoCase(name, u"sublist")) {
      ++m_level;
    } else {
      m_field = name;
    }
  }
  void OnAttribute(const MSGS_XMLAttribute* r) {
    if (!r || !r->name) return;
    if (XmlSameNoCase(r->name, u"entid")) {
      auto* svc = GPObj<IServices>(hServices);
      const char16_t* p = r->value;
      int32_t id = 0;
      char16_t stop = 0;
      if (svc && p && !svc->SvcScanInt(&p, &id, &stop)) id = 0;
      m_id = static_cast<uint32_t>(id);
      SetTarget(m_doc && m_id ? static_cast<IMObject*>(m_doc->Msg(MSG_IdxGet, m_id)) : nullptr);
      return;
    }
    if (XmlSameNoCase(r->name, u"enttype")) return;
    if (m_id && m_target) SetField(r->name, r->value);
  }
  void OnEnd(const char16_t* name) {
    if (!name) return;
    if (XmlSameNoCase(name, u"document") || XmlSameNoCase(name, u"entity")) {
      if (m_target) m_target->Msg(MSG_EntDataChanged, 0);
    } else if (XmlSameNoCase(name, u"sublist")) {
      --m_level;
    }
  }

  // Read-only fields and attribute headers are not set; fields that change what an event
  // attribute runs go through the trust gate when their text changes.
  void SetField(const char16_t* name, const char16_t* text) {
    auto* md = GPObj<IMetadata>(hMetadata);
    if (!md || !name || !*name) return;
    int32_t flags = 0, type = 0;
    bool found = false;
    if (IArray* fields = md->MDMGetFields(m_target, false, false, false, true)) {
      for (uint32_t i = 0, n = fields->ArCount(); i < n; ++i) {
        const auto* f = static_cast<const MDFIELD*>(fields->ArAt(i));
        if (f && f->name && Same(f->name, name)) {
          flags = f->flags;
          type = f->type;
          found = true;
        }
      }
      fields->Release();
    }
    // An attribute's header names its kind, which import does not change.
    if (!found || (flags & (MDF_RO | MDF_DELATR))) return;
    if (Same(name, u"actiontype") || Same(name, u"script")) {
      if (Unchanged(md, name, text)) return;
      IMObject* field = new CTrustedField(m_target, name, text ? text : u"");
      const std::u16string shown = std::u16string(name) + u": " + (text ? text : u"");
      if (TrustGateCheck(TRUST_RUN_SCRIPT, m_doc, shown.c_str(), field, nullptr) == TRUST_ALLOWED)
        static_cast<CTrustedField*>(field)->Apply();
      field->Release();
      return;
    }
    (void)type;
    MSGS_MDMObjSetText r{m_target, name, text};
    md->Msg(MSG_MDMObjSetText, MpPtr(&r));
  }

  // The field's text now, as the export writes it.
  bool Unchanged(IMetadata* md, const char16_t* name, const char16_t* text) {
    CFieldText now(name);
    md->MDMExportFields(m_target, &now);
    return now.found && now.text == (text ? text : u"");
  }

  IMObject* m_doc;
  IMObject* m_target = nullptr;
  uint32_t m_id = 0;
  int m_level = 0;
  std::u16string m_field;
};

IMObject* DocOf(IEntity* ent) {
  IMObject* doc =
      ent ? static_cast<IMObject*>(reinterpret_cast<IMObject*>(ent)->Msg(MSG_EntGetDoc, 0)) : nullptr;
  return doc ? doc : GPObj<IMObject>(hCsrDoc);
}

}  // namespace

int32_t ExportXML(IEntity* entity, const char16_t* path) {
  if (!entity) return 1;
  auto* ent = reinterpret_cast<IMObject*>(entity);
  CExportXML* ex = new CExportXML();
  ex->out = u"<?xml version=\"1.0\"?>\r\n<document docname = \"";
  IMObject* doc = static_cast<IMObject*>(ent->Msg(MSG_EntGetDoc, 0));
  if (doc) AppendEscaped(ex->out, static_cast<const char16_t*>(doc->Msg(MSG_DocFileGetPath, 0)));
  ex->out += u"\">\r\n";
  ex->Write(ent);
  ex->out += u"\r\n</document>\r\n";
  IStr* text = MakeStr(ex->out.c_str());
  ex->Release();
  if (!text) return 1;
  bool ok = false;
  if (path && *path) {
    auto* svc = GPObj<IServices>(hServices);
    ok = svc && svc->SvcWriteTextFile(path, text);
  } else if (IMObject* wm = GPObj<IMObject>(hWinMgr)) {
    ok = AsBool(wm->Msg(MSG_WMgrCopyText, MpPtr(text)));
  }
  text->Release();
  return ok ? 0 : 1;
}

int32_t ImportXML(IEntity* entity, const char16_t* path) {
  IMObject* doc = DocOf(entity);
  IStr* text = nullptr;
  if (path && *path) {
    if (auto* svc = GPObj<IServices>(hServices)) text = svc->SvcReadTextFile(path);
  } else if (IMObject* wm = GPObj<IMObject>(hWinMgr)) {
    text = static_cast<IStr*>(wm->Msg(MSG_WMgrPasteText, 0));
  }
  if (!text) return XMLERR_NO_TEXT;
  auto* im = new CImportXML(doc);
  const XMLERROR rc = ParseXML(im, text, nullptr);
  im->Release();
  text->Release();
  if (rc == XMLERR_NONE && doc) doc->Msg(MSG_DocFileInvalidate, 0);
  return rc;
}
