// The walk over the record stream: nesting by markers, old end records and
// containers, the two passes of older files, deep nesting and damage.
#include <gtest/gtest.h>

#include "RecordTestUtil.h"
#include "file/RecordWalk.h"

namespace record_walk_test {

namespace {

using namespace vtest;
using veldb::WalkPass;
using veldb::WalkRecords;

struct WalkCase {
  const char* name;
  uint32_t version;
  std::vector<uint8_t> data;
  std::string shape;
  bool damaged;
};

TEST(RecordWalk, NestingAndDamage) {
  const WalkCase cases[] = {
      {"flat", 49, Cat({Rec49(2, 0), Rec49(6, 0)}), "2 6", false},
      {"groups three deep", 49,
       Cat({Rec49(10, 0), Begin(), Rec49(10, 0), Begin(), Rec49(10, 0), Begin(), Rec49(2, 0), End(), End(),
            End(), Rec49(6, 0)}),
       "10(10(10(2))) 6", false},
      {"old end record closes a sublist", 49,
       Cat({Rec49(10, 0), Begin(), Rec49(2, 0), {4, 0, 0, 0}, Rec49(6, 0)}), "10(2) 6", false},
      {"end at the top is ignored", 49, Cat({Rec49(2, 0), End(), Rec49(6, 0)}), "2 6", false},
      {"marker with another byte is skipped", 49, Cat({Rec49(10, 0), {5, 0, 0, 0, 7}, Rec49(6, 0)}), "10 6",
       false},
      // A begin after type 221 opens nothing but still counts as a level.
      {"begin after type 221", 49, Cat({Rec49(221, 0), Begin(), Rec49(2, 0), End(), Rec49(6, 0)}), "221 2 6",
       false},
      {"length 0 ends the walk", 49, Cat({Rec49(2, 0), {0, 0, 0, 0}, Rec49(6, 0)}), "2", false},
      {"zero bytes after the last record", 49, Cat({Rec49(2, 0), {0, 0}}), "2", false},
      {"record past the end", 49, Cat({Rec49(2, 0), {40, 0, 0, 0, 2, 0}}), "2", true},
      {"length 2", 49, Cat({Rec49(2, 0), {2, 0, 0, 0}, Rec49(6, 0)}), "2", true},
      {"stray bytes at the end", 49, Cat({Rec49(2, 0), {1, 2}}), "2", true},
      {"marker cut short", 49, Cat({Rec49(2, 0), {5, 0, 0, 0}}), "2", true},
      {"older: tables skipped in the second pass", 25,
       Cat({Rec25(0, 4), Rec25(2, 0), Rec25(0, 7), Rec25(6, 0)}), "2 6", false},
  };
  for (const WalkCase& c : cases) {
    Node root;
    TreeSink sink;
    const veldb::WalkResult r =
        WalkRecords(c.data.data(), c.data.size(), c.version, &root, sink, WalkPass::kRest);
    EXPECT_EQ(Shape(root), c.shape) << c.name;
    EXPECT_EQ(r.damaged, c.damaged) << c.name << ": " << r.reason;
  }
}

TEST(RecordWalk, FirstPassOfOlderFilesReadsTablesOnly) {
  const std::vector<uint8_t> data =
      Cat({Rec25(10, 0), Begin(), Rec25(2, 0), End(), Rec25(0, 4, {1, 2, 3}), {4, 0, 0, 0}, Rec25(0, 7)});
  Node root;
  TreeSink sink;
  const veldb::WalkResult r = WalkRecords(data.data(), data.size(), 25, &root, sink, WalkPass::kBlocks);
  EXPECT_FALSE(r.damaged);
  EXPECT_EQ(Shape(root), "0 0");
  EXPECT_EQ(root.children[0]->kind, 4u);
  EXPECT_EQ(root.children[1]->kind, 7u);
}

// Containers of version 21 and below hold their children inside their own
// length, after their fixed part, closed by a 4-byte end record.
TEST(RecordWalk, OldContainersHoldTheirChildren) {
  std::vector<uint8_t> group = Rec25(18, 0, std::vector<uint8_t>(24 - 6, 0));
  const std::vector<uint8_t> children = Cat({Rec25(2, 0, {9, 9}), Rec25(6, 0), {4, 0, 0, 0}});
  group.insert(group.end(), children.begin(), children.end());
  const uint32_t len = static_cast<uint32_t>(group.size());
  for (int i = 0; i < 4; ++i) group[i] = static_cast<uint8_t>(len >> (8 * i));
  const std::vector<uint8_t> data = Cat({group, Rec25(1, 0)});

  Node root;
  TreeSink sink;
  sink.oldContainers = true;
  const veldb::WalkResult r = WalkRecords(data.data(), data.size(), 21, &root, sink, WalkPass::kRest);
  EXPECT_FALSE(r.damaged) << r.reason;
  EXPECT_EQ(Shape(root), "18(2 6) 1");
}

// Deeper than the old 63 levels every object still lands in its own parent;
// past the cap the file is damaged rather than misread.
TEST(RecordWalk, DeepNestingKeepsEveryLevel) {
  struct DepthCase {
    int depth;
    uint32_t cap;
    bool damaged;
  } const cases[] = {{63, 4096, false}, {64, 4096, false}, {300, 4096, false}, {50, 40, true}};
  for (const DepthCase& c : cases) {
    std::vector<uint8_t> data;
    for (int i = 0; i < c.depth; ++i) data = Cat({data, Rec49(10, 0), Begin()});
    data = Cat({data, Rec49(2, 0)});
    for (int i = 0; i < c.depth; ++i)
      data = Cat({data, End(), Rec49(static_cast<uint16_t>(100 + i % 50), 0)});

    Node root;
    TreeSink sink;
    const veldb::WalkResult r =
        WalkRecords(data.data(), data.size(), 49, &root, sink, WalkPass::kRest, c.cap);
    EXPECT_EQ(r.damaged, c.damaged) << c.depth;
    if (c.damaged) continue;
    EXPECT_EQ(r.maxDepth, static_cast<uint32_t>(c.depth));
    // Level k holds its group and, after it, the record that follows the
    // group's end marker.
    const Node* n = &root;
    for (int level = 0; level < c.depth; ++level) {
      ASSERT_EQ(n->children.size(), 2u) << "level " << level << " of " << c.depth;
      EXPECT_EQ(n->children[1]->type, static_cast<uint32_t>(100 + (c.depth - 1 - level) % 50));
      n = n->children[0].get();
    }
    ASSERT_EQ(n->children.size(), 1u);
    EXPECT_EQ(n->children[0]->type, 2u);
  }
}

}  // namespace

}  // namespace record_walk_test
