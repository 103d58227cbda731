// The reports of the interface commands over a small object chain: counts
// by record type with nested objects counted once each, and the raw listing
// with its indents and end markers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/iface/IfaceImpl.h"
#include "tarne/DbEntity.h"

namespace iface_report_test {

namespace {

// One object of a chain: the flat chain runs through every object and end
// marker; the main chain of a level skips what is nested.
class Node : public IDbObject {
 public:
  Node(uint32_t otype, uint32_t id, const char16_t* label) : otype(otype), id(id), label(label) {}
  void* Msg(MSGDISPATCH) override {
    switch (idMsg) {
      case MSG_DbOType:
        return RtnU32(otype);
      case MSG_DbId:
        return RtnU32(id);
      case MSG_DbNext:
        return next;
      case MSG_DbNextMain:
        return nextMain;
      case MSG_DbFirstSL:
        return first;
      case MSG_DbSLEnd:
        return slEnd;
      case MSG_DbHasSL:
        // Whether a node has nested objects follows from slEnd alone, so a group needs its end
        // marker set even when it is empty.
        return RtnBool(slEnd != nullptr);
      case MSG_DbIsErased:
        return RtnBool(erased);
      case MSG_DbSetSelected:
        selected = mp != 0;
        return nullptr;
      case MSG_EntClassLabel:
        return const_cast<char16_t*>(label);
      case MSG_DbListName:
        return const_cast<char16_t*>(u"Entities");
      default:
        return nullptr;
    }
  }
  // The nodes belong to Chain::nodes, so a release leaves them alone.
  void Release() override {}
  uint32_t otype, id;
  const char16_t* label;
  Node *next = nullptr, *nextMain = nullptr, *first = nullptr, *slEnd = nullptr;
  bool erased = false, selected = true;
};

// list { group { group { line } line(erased) } circle }
struct Chain {
  Chain() {
    // Returns a plain pointer that stays valid while the vector grows, because the node itself is
    // held by a unique_ptr.
    auto add = [&](uint32_t t, uint32_t id, const char16_t* l) {
      nodes.push_back(std::make_unique<Node>(t, id, l));
      return nodes.back().get();
    };
    list = add(0, 0, nullptr);
    g1 = add(0x60000 | 40, 1, u"Group");
    g2 = add(0x60000 | 40, 2, u"Group");
    line = add(0x60000 | 2, 3, u"Line");
    end2 = add(2, 0, nullptr);
    gone = add(0x60000 | 2, 4, u"Line");
    gone->erased = true;
    end1 = add(2, 0, nullptr);
    circle = add(0x60000 | 9, 5, u"Circle");
    endList = add(2, 0, nullptr);
    // The flat chain in reading order: a group is followed by its content and then by its end
    // marker, and the erased line is linked like a live one.
    Node* flat[] = {list, g1, g2, line, end2, gone, end1, circle, endList};
    for (size_t i = 0; i + 1 < std::size(flat); ++i) flat[i]->next = flat[i + 1];
    list->first = g1, list->slEnd = endList;
    g1->first = g2, g1->slEnd = end1;
    g2->first = line, g2->slEnd = end2;
    // The main chain steps over nested content: g1 leads straight to the circle, and g2 to the
    // erased line behind it. The last object of a level leads to that level's end marker.
    g1->nextMain = circle, circle->nextMain = endList;
    g2->nextMain = gone, gone->nextMain = end1;
    line->nextMain = end2;
  }
  std::vector<std::unique_ptr<Node>> nodes;
  Node *list, *g1, *g2, *line, *end2, *gone, *end1, *circle, *endList;
};

TEST(IfaceReport, CountsNestedObjectsOnceEachAndSkipsErasedOnes) {
  Chain c;
  auto counter = std::make_unique<iface::Counter>();
  // Starting at g1 the count takes in g1, g2 and the line, and passes over the erased line: two
  // groups and one line, three in total. The report lists types by rising number, 2 before 9
  // before 40, not in the order they were met.
  counter->Add(c.g1, true, true);
  EXPECT_EQ(counter->Report(), u"Line = 1\nGroup = 2\nTotal = 3\n\n");
  EXPECT_FALSE(c.g1->selected);
  EXPECT_FALSE(c.line->selected);
  // Nodes start out selected, so this shows that an erased object is not even deselected.
  EXPECT_TRUE(c.gone->selected);
  // The counter adds up over calls, so the total goes from 3 to 4. With false as the second
  // argument the circle is counted but keeps its selection.
  counter->Add(c.circle, false, true);
  EXPECT_EQ(counter->Report(), u"Line = 1\nCircle = 1\nGroup = 2\nTotal = 4\n\n");
  EXPECT_TRUE(c.circle->selected);
  EXPECT_EQ(std::make_unique<iface::Counter>()->Report(), u"Total = 0\n\n");
}

TEST(IfaceReport, TheListingIndentsNestedObjectsAndEndsEachLevel) {
  Chain c;
  std::u16string text = iface::ListChain(c.list);
  // Addresses differ from run to run: each becomes "@".
  for (size_t at = 0; (at = text.find_first_of(u"=", at)) != std::u16string::npos; ++at) {
    size_t from = at + 1;
    // "Entity=" is followed directly by its address, "SLEnd = " by a space first; the space stays
    // in the text.
    if (from < text.size() && text[from] == u' ') ++from;
    size_t to = from;
    while (to < text.size() &&
           ((text[to] >= u'0' && text[to] <= u'9') || (text[to] >= u'A' && text[to] <= u'F')))
      ++to;
    // An id is a fixed number and is kept: the two characters before its "=" are "ID". So
    // "Entity=1F3A ID=1" becomes "Entity=@ ID=1".
    if (text.compare(at - 2, 2, u"ID") != 0) text.replace(from, to - from, u"@");
  }
  // Unlike the counter, the listing shows the erased line, marked as such. The end of the
  // outermost list gives no SLEnd line, just the closing line break.
  EXPECT_EQ(text,
            u"\nEntity=@ ID=1 Group"
            u"\n| Entity=@ ID=2 Group"
            u"\n| | Entity=@ ID=3 Line"
            u"\n| SLEnd = @"
            u"\n| Entity=@ ID=4 ERASED: Line"
            u"\nSLEnd = @"
            u"\nEntity=@ ID=5 Circle"
            u"\n");
}

}  // namespace

}  // namespace iface_report_test
