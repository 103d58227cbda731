/*
 * Compares the whole window stack, topmost first, after each show, placement or destruction, and
 * follows which window is active. Topmost windows form a band above the plain ones, and showing or
 * placing a window moves it only within its own band. Raising an owner takes its owned windows
 * along.
 */
#include "HeadlessFixtureImpl.h"

namespace headless_stack_test {

using namespace wplat;

namespace {

using HeadlessStack = HeadlessTest;

TEST_F(HeadlessStack, ShowRaisesWithinItsBandAndOwnedStayAboveOwners) {
  const WinId doc1 = Make(kWinDocument, {0, 0, 100, 100});
  const WinId tip = Make(kWinTooltip, {0, 0, 10, 10});  // no owner: topmost
  const WinId doc2 = Make(kWinDocument, {0, 0, 100, 100});
  EXPECT_EQ(Stack(), (std::vector<WinId>{tip, doc2, doc1}));

  const WinId dlg = Make(kWinDialog, {0, 0, 50, 50}, doc1);
  EXPECT_EQ(Stack(), (std::vector<WinId>{tip, dlg, doc2, doc1})) << "shown on top of its band";

  // Putting the owner on top brings its owned window along above it.
  EXPECT_TRUE(p->PlaceBelow(doc1, 0));
  EXPECT_EQ(Stack(), (std::vector<WinId>{tip, dlg, doc1, doc2}));

  // A plain window cannot go above a topmost one.
  EXPECT_TRUE(p->PlaceBelow(doc2, 0));
  EXPECT_EQ(Stack(), (std::vector<WinId>{tip, doc2, dlg, doc1}));
  EXPECT_TRUE(p->SetTopmost(doc1, true));
  // Only the owner changes band. Its dialog stays behind among the plain windows, so here it ends
  // up below its owner.
  EXPECT_EQ(Stack(), (std::vector<WinId>{doc1, tip, doc2, dlg}));
}

TEST_F(HeadlessStack, PlaceBelowCases) {
  struct Case {
    const char* name;
    // In order the indexes run from the top down, so 0, 2, 1 means a, c, b; an above of -1 is
    // passed on as window 0, which asks for the top.
    int win, above;  // indexes into the three windows, -1 = none
    std::vector<int> order;
    bool ok;
  };
  // Made a, b, c: the stack starts c, b, a.
  const Case cases[] = {
      {"bottom to top", 0, -1, {0, 2, 1}, true},
      {"below the top one", 0, 2, {2, 0, 1}, true},
      {"already there", 1, 2, {2, 1, 0}, true},
      {"below itself", 1, 1, {2, 1, 0}, false},
  };
  for (const Case& c : cases) {
    // Replacing the back end drops the last case's windows, so each case starts from c, b, a
    // again.
    p = MakeHeadlessPlatform();
    WinId w[3];
    for (WinId& id : w) id = Make(kWinDocument, {0, 0, 10, 10});
    EXPECT_EQ(p->PlaceBelow(w[c.win], c.above < 0 ? 0 : w[c.above]), c.ok) << c.name;
    std::vector<WinId> want;
    for (int i : c.order) want.push_back(w[i]);
    EXPECT_EQ(Stack(), want) << c.name;
  }
  EXPECT_FALSE(p->PlaceBelow(999, 0));
}

TEST_F(HeadlessStack, ActivationSkipsPopupsAndFollowsDestruction) {
  const WinId doc = Make(kWinDocument, {0, 0, 100, 100}, 0, true, true);
  const WinId popup = Make(kWinPopup, {0, 0, 10, 10}, doc);
  EXPECT_EQ(p->ActiveWin(), doc);
  EXPECT_FALSE(p->Activate(popup)) << "popups never take activation";
  EXPECT_EQ(p->ActiveWin(), doc);

  const WinId hidden = Make(kWinDocument, {0, 0, 10, 10}, 0, false);
  EXPECT_FALSE(p->Activate(hidden));

  const WinId doc2 = Make(kWinDocument, {0, 0, 100, 100}, 0, true, true);
  // Drained only now, so the list holds every activation since the start; the refused popup and
  // hidden window left no trace in it.
  auto ev = Drain();
  std::vector<std::pair<uint32_t, WinId>> acts;
  for (const Event& e : ev) {
    if (e.type == kEvActivate || e.type == kEvDeactivate) acts.emplace_back(e.type, e.win);
  }
  EXPECT_EQ(acts, (std::vector<std::pair<uint32_t, WinId>>{
                      {kEvActivate, doc}, {kEvDeactivate, doc}, {kEvActivate, doc2}}));

  p->DestroyWin(doc);
  // A hidden window keeps its place in the stack.
  EXPECT_EQ(Stack(), (std::vector<WinId>{doc2, hidden})) << "the owned popup goes with its owner";
  EXPECT_EQ(p->UserData(popup), 0u);
  p->DestroyWin(doc2);
  // The hidden window that remains does not inherit the activation.
  EXPECT_EQ(p->ActiveWin(), 0u);
}

}  // namespace

}  // namespace headless_stack_test
