// The symbol and group commands over lines: containers that take over the
// picked lines with their ids, one undo each; definitions found by name,
// a taken name asked again; references placed one a click; deletion only
// of unused definitions; the names listed to a file; a layout of all.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tarne/ClassCodes.h"
#include "tests/EditCmdTestUtil.h"

namespace symbol_cmd_test {

using namespace vctest;

namespace {

class SymbolCmdTest : public EditCmdTest {
 protected:
  size_t Count(uint32_t code) {
    size_t n = 0;
    for (const Ent& e : Entities()) n += e.code == code;
    return n;
  }
  // The definition whose "symname" is the name.
  IMObject* Def(const char16_t* name) {
    auto* list = static_cast<IDbObject*>(doc->Msg(MSG_DocFileGetSymDefList, 0));
    for (IDbObject* o = list->DbFirstSL(); o && o != list->DbSLEnd(); o = o->DbNextMain()) {
      IStr* n = nullptr;
      if (!o->DbIsErased() && velcmds::GetData(o, u"symname", &n, ENTDATA_STG) && n &&
          std::u16string(n->StrPtr()) == name)
        return o;
    }
    return nullptr;
  }
  // A definition of one line, named.
  void Define(const std::u16string& name, double y) {
    IMObject* l = Line(0, y, 2, y + 1);
    Type(u"SYMDEF;" + name + u";0,0,0;" + PickIds({l}));
  }
  static std::vector<uint32_t> ChildIds(IMObject* c) {
    std::vector<uint32_t> ids;
    auto* o = static_cast<IDbObject*>(c);
    for (IDbObject* k = o->DbFirstSL(); k && k != o->DbSLEnd(); k = k->DbNextMain())
      if (!k->DbIsErased()) ids.push_back(k->DbId());
    return ids;
  }
};

TEST_F(SymbolCmdTest, ContainersTakeOverThePickedEntities) {
  for (uint32_t code : {classcodes::kClassGroup, classcodes::kClassMPoly2}) {
    SCOPED_TRACE(code);
    std::vector<IMObject*> lines{Line(0, 0, 1, 0), Line(0, 1, 1, 1), Line(0, 2, 1, 2)};
    Type(std::u16string(code == classcodes::kClassGroup ? u"GROUP;" : u"MPOLY;") + PickIds(lines));
    EXPECT_TRUE(AtRoot());
    ASSERT_EQ(Count(code), 1u);
    IMObject* c = nullptr;
    for (const Ent& e : Entities())
      if (e.code == code) c = e.obj;
    EXPECT_EQ(ChildIds(c), (std::vector<uint32_t>{Id(lines[0]), Id(lines[1]), Id(lines[2])}));
    Undo();
    EXPECT_EQ(Count(code), 0u);
    for (IMObject* l : lines) EXPECT_EQ(ById(Id(l)), l) << "back outside a container";
    for (IMObject* l : lines) static_cast<IDbObject*>(l)->DbErase(true);
  }
  Type(u"GROUP;;");
  EXPECT_TRUE(AtRoot()) << "nothing picked, nothing made";
  EXPECT_EQ(Count(classcodes::kClassGroup), 0u);
}

TEST_F(SymbolCmdTest, DefinitionsReferencesAndDeletion) {
  Define(u"A", 0);
  ASSERT_NE(Def(u"A"), nullptr);
  IMObject* l = Line(0, 5, 1, 5);
  Type(u"SYMDEF;B;0,0,0;" + PickIds({l}));
  EXPECT_TRUE(AtRoot());
  EXPECT_NE(Def(u"B"), nullptr);

  // One reference a click, each its own undo step: Esc takes back the last.
  Type(u"SYMREF;A;1,1,0;2,2,0;3,3,0;|");
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(Count(classcodes::kClassSymRef), 2u);
  // A scale and a rotation asked first; Enter ends the placing and keeps
  // what was placed.
  for (const char16_t* kw : {u"SYMREFM;B;2;90;", u"INSSYM;B;1;0;"}) {
    Type(kw);
    Type(u"4,4,0;;");
    EXPECT_TRUE(AtRoot());
  }
  EXPECT_EQ(Count(classcodes::kClassSymRef), 4u);

  Type(u"SYMREF;Nothing;");
  EXPECT_TRUE(DropAlert()) << "Symbol Not Defined";
  EXPECT_TRUE(AtRoot());
}

TEST_F(SymbolCmdTest, LayoutPlacesEveryDefinitionAndListNamesThem) {
  // An unused definition is deleted; an unknown name does nothing.
  Define(u"Gone", 9);
  ASSERT_NE(Def(u"Gone"), nullptr);
  Type(u"DELSYM;Gone;DELSYM;Never;");
  EXPECT_TRUE(AtRoot());
  EXPECT_FALSE(DropAlert());
  EXPECT_EQ(Def(u"Gone"), nullptr);

  for (int i = 0; i < 5; ++i) Define(std::u16string(1, static_cast<char16_t>(u'P' + i)), i * 1.5);
  const size_t refs = Count(classcodes::kClassSymRef);
  Type(u"LAYOUTSYMS;0,0;10,10;");
  EXPECT_TRUE(AtRoot());
  EXPECT_EQ(Count(classcodes::kClassSymRef), refs + 5);

  char16_t out[SVC_MAX_PATH] = {};
  MSGS_SvcExpandPath r{out, u"%Documents/temp.txt"};
  ASSERT_TRUE(pgp[hServices]->Msg(MSG_SvcExpandPath, MpPtr(&r)));
  const std::filesystem::path file(veldb::ToUtf8(out));
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  Type(u"LISTSYMS;");
  EXPECT_TRUE(AtRoot());
  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* name : {"P\r\n", "Q\r\n", "R\r\n", "S\r\n", "T\r\n"})
    EXPECT_NE(text.find(name), std::string::npos) << name;
  std::filesystem::remove(file, ec);
}

}  // namespace

}  // namespace symbol_cmd_test
