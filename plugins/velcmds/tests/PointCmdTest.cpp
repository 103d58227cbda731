// Point entities, one undo step each, and the sound commands with and
// without a sound service in its slot.
#include "tests/ShapeCmdTestUtil.h"

namespace point_cmd_test {

using namespace vctest;

namespace {

// Types point and sound commands through the shared fixture and reads the results back from the
// drawing and from a recording object. The sound keywords run twice, first with the service slot
// empty and then with the recorder in it, so the empty-slot checks have to come first.
class PointCmdTest : public ShapeCmdTest {};

TEST_F(PointCmdTest, EachClickIsAPointAndAnUndoStep) {
  // The bar is Esc: it ends the request for more points, and the three already placed stay.
  Type(u"POINT;1,1;2,2;3,3;|");
  std::vector<Ent> ents = Entities();
  ASSERT_EQ(ents.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(ents[i].code, veldb::kClassPoint2);
    ExpectPt(P2(ents[i].obj, u"pt"), 1.0 + i, 1.0 + i);
  }
  Undo();
  ents = Entities();
  ASSERT_EQ(ents.size(), 2u) << "one undo removes the last point only";
  ExpectPt(P2(ents[1].obj, u"pt"), 2, 2);
}

// A sound service that records what it is asked.
class SoundSvc : public IMObject {
 public:
  void* Msg(MSGDISPATCH) override {
    got.push_back(idMsg);
    // Only the play message has its parameter read as a string; the copy outlives the caller's
    // buffer.
    if (idMsg == velcmds::MSG_SndPlay) names.emplace_back(MPARMPTR(const char16_t*));
    return nullptr;
  }
  void Release() override {}
  std::vector<MSGID> got;
  std::vector<std::u16string> names;
};

TEST_F(PointCmdTest, SoundCommandsNeedTheService) {
  ASSERT_EQ(pgp[velcmds::hSoundSvc], nullptr) << "nothing in the system fills the slot";
  for (const char16_t* k : {u"PLAYSOUND", u"STOPSOUND", u"RECORDSOUND"})
    EXPECT_EQ(reinterpret_cast<uintptr_t>(CmdMgrRunCmd(k)), CMDRUN_NOSVC) << "a service is missing";
  EXPECT_TRUE(AtRoot()) << "no file name is asked";

  SoundSvc svc;
  pgp[velcmds::hSoundSvc] = &svc;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CmdMgrRunCmd(u"STOPSOUND")), CMDRUN_DONE);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CmdMgrRunCmd(u"RECORDSOUND")), CMDRUN_DONE);
  Type(u"PLAYSOUND;bell.wav;");
  EXPECT_TRUE(AtRoot());
  // The slot must not keep a pointer to the local object once the test returns.
  pgp[velcmds::hSoundSvc] = nullptr;
  // Comparing the whole list also fails on a repeated or extra message.
  EXPECT_EQ(svc.got,
            (std::vector<MSGID>{velcmds::MSG_SndStop, velcmds::MSG_SndRecord, velcmds::MSG_SndPlay}));
  EXPECT_EQ(svc.names, std::vector<std::u16string>{u"bell.wav"});
}

}  // namespace

}  // namespace point_cmd_test
