// Every field of an object as lines name=value, and read back from them.
#include <string>

#include "services/metadata/MdValueImpl.h"
#include "services/metadata/MetadataImpl.h"
#include "tarnc/Array.h"
#include "tarnc/Str.h"

namespace {

uintptr_t ValuesOrMask(const MDFIELD& d) { return reinterpret_cast<uintptr_t>(d.values); }

// A text stored in place is read as a quoted text into a string of its
// own first: the field's buffer takes it only when it fits.
bool ParseInPlace(IStr* text, const MDFIELD& d) {
  MRef<IStr> t(MakeStr());
  IStr* out = t.get();
  if (!t || !text->StrParseQuoted(&out)) return false;
  return MdCopyInPlace(static_cast<char16_t*>(d.value), MdTextCap(d.values), t->StrPtr());
}

}  // namespace

void* CMetadata::OnObjWriteText(const MSGS_MDMObjText* r) {
  if (!r || !r->obj || !r->text) return RtnBool(false);
  MRef<IArray> fields(GetFields(r->obj, true, false, false, false));
  if (!fields) return RtnBool(false);
  IStr* text = r->text;
  const uint32_t n = fields->ArCount();
  for (uint32_t i = 0; i < n; ++i) {
    const MDFIELD& d = *static_cast<const MDFIELD*>(fields->ArAt(i));
    if (d.flags & MDF_SECRET) continue;
    if (d.name) text->StrAppend(d.name);
    text->StrAppend(u"=");
    text->StrAppendValue(d.type, d.value, d.names, ValuesOrMask(d));
    text->StrAppendCRLF();
  }
  return RtnBool(true);
}

void* CMetadata::OnObjReadText(const MSGS_MDMObjText* r) {
  if (!r || !r->obj || !r->text) return RtnBool(false);
  MRef<IArray> fields(GetFields(r->obj, true, false, false, false));
  if (!fields) return RtnBool(false);
  IStr* text = r->text;
  bool all = true;
  std::u16string key;
  const uint32_t n = fields->ArCount();
  for (uint32_t i = 0; i < n; ++i) {
    const MDFIELD& d = *static_cast<const MDFIELD*>(fields->ArAt(i));
    // A secret is never in the text, so it is not read from it either.
    if (d.flags & MDF_SECRET) continue;
    // A key begins with a line feed, so that a name is not found inside
    // another or inside a value.
    key.assign(1, u'\n');
    if (d.name) key += d.name;
    key += u"=";
    text->StrRewind();
    text->StrSeek(key.c_str());
    bool ok;
    if (d.type == ENTDATA_WCHARZ) {
      ok = d.value && ParseInPlace(text, d);
    } else {
      ok = text->StrParseValue(d.type, d.value, d.names, ValuesOrMask(d));
    }
    all = all && ok;
  }
  return RtnBool(all);
}
