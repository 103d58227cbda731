/*
 * Values are stored under a section name and a key name by chaining two name trees: the section
 * leads to a key tree, which is then asked for the key. Setting a value makes the key tree when
 * the section is new, while getting and removing answer null for an unknown section. The two walks
 * keep no state here: the caller holds the cursor, starts it at 0, and each successful step moves
 * it on by one.
 */
#include <new>

#include "object/DictionaryImpl.h"

namespace {

void* Refused() { return reinterpret_cast<void*>(NAME_REFUSED); }

}  // namespace

CDictionary* CDictionary::Make(bool ownsValues) {
  auto* d = new (std::nothrow) CDictionary;
  if (!d) return nullptr;
  d->m_fOwns = ownsValues ? 1 : 0;
  // The outer tree owns its values whatever ownsValues says, so removing a section or ending the
  // dictionary releases the key trees. m_fOwns decides only whether those key trees own their
  // values in turn.
  d->m_pSections = MakeObjNameTree();
  if (!d->m_pSections) {
    delete d;
    return nullptr;
  }
  return d;
}

IDictionary* MakeDictionary(bool ownsValues) { return CDictionary::Make(ownsValues); }

CDictionary::~CDictionary() {
  if (m_pSections) m_pSections->Release();
}

void* CDictionary::Msg(MSGDISPATCH) {
  switch (idMsg) {
    case MSG_DictIsDict:
      return RtnBool(true);
    case MSG_DictSet:
      return OnSet(MPARMPTR(const MSGS_DictSet*));
    case MSG_DictGet:
      return OnGet(MPARMPTR(const MSGS_DictGet*));
    case MSG_DictRemove:
      return OnRemove(MPARMPTR(const MSGS_DictGet*));
    case MSG_DictRemoveSection:
      m_pSections->NameRemove(MPARMPTR(const char16_t*));
      return IM_RTN_NOTHING;
    case MSG_DictNextSection:
      return RtnBool(OnNextSection(MPARMPTR(const MSGS_DictNextSection*)));
    case MSG_DictNextKey:
      return RtnBool(OnNextKey(MPARMPTR(const MSGS_DictNextKey*)));
  }
  return IM_RTN_IGNORED;
}

void* CDictionary::OnSet(const MSGS_DictSet* r) {
  if (!r->section || !r->key) return Refused();
  INameTree* keys = Section(r->section);
  bool made = false;
  if (!keys) {
    keys = m_fOwns ? MakeObjNameTree() : MakeNameTree();
    if (!keys) return Refused();
    // The section was just looked up and not found, so a successful add answers null and any other
    // answer is a refusal. The outer tree has then not taken the key tree, which must be released
    // here.
    if (m_pSections->NameAdd(r->section, keys) != nullptr) {
      keys->Release();
      return Refused();
    }
    made = true;
  }
  void* answer = keys->NameAdd(r->key, r->value);
  // A section made for a key that could not be stored goes again.
  if (made && reinterpret_cast<uintptr_t>(answer) == NAME_REFUSED) m_pSections->NameRemove(r->section);
  return answer;
}

void* CDictionary::OnGet(const MSGS_DictGet* r) {
  INameTree* keys = Section(r->section);
  return keys ? keys->NameFind(r->key) : nullptr;
}

// A section stays, empty, after its last key is removed.
void* CDictionary::OnRemove(const MSGS_DictGet* r) {
  INameTree* keys = Section(r->section);
  return keys ? keys->NameRemove(r->key) : nullptr;
}

bool CDictionary::OnNextSection(const MSGS_DictNextSection* r) {
  char16_t* name = m_pSections->NameAt(*r->cursor);
  if (r->name) *r->name = name;
  if (!name) return false;
  ++*r->cursor;
  return true;
}

bool CDictionary::OnNextKey(const MSGS_DictNextKey* r) {
  // The section is looked up on the first step and its tree handed to the caller, who passes it
  // back on later steps. No reference is added, so the section must stay until the walk ends.
  if (*r->cursor == 0) *r->tree = Section(r->section);
  INameTree* keys = *r->tree;
  char16_t* key = keys ? keys->NameAt(*r->cursor) : nullptr;
  if (r->key) *r->key = key;
  if (r->value) *r->value = key ? keys->NameValueAt(*r->cursor) : nullptr;
  if (!key) return false;
  ++*r->cursor;
  return true;
}
