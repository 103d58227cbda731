// The window animator: plays one opening or closing animation of a popup or
// dialog window by drawing a picture of the window into its back buffer,
// one frame every 16 ms on the time manager, then tells a notify object.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnw/Control.h"
#include "tarnw/Export.h"

enum : MSGID {
  MSG_AniSetup = MSGC_ANI | 0x0A,      // 16138; also told to the notify object at the start
  MSG_AniStep = MSGC_ANI | 0x0B,       // 16139; the frame timer: 1 while running, 0 at the end
  MSG_AniDone = MSGC_ANI | 0x0C,       // 16140; told to the notify object at the end
  MSG_AniDoneLater = MSGC_ANI | 0x0D,  // 16141; const MSGS_AniDoneLater*
  MSG_AniStart = MSGC_ANI | 0x0E,      // 16142; const MSGS_AniStart*
};

// The effects: corners grow, edges slide in, the centre zooms, or a flip.
enum ANIEFFECT : int32_t {
  ANI_NONE = 0,
  ANI_GROW_TOPLEFT = 1,
  ANI_GROW_TOPRIGHT = 2,
  ANI_GROW_BOTTOMLEFT = 3,
  ANI_GROW_BOTTOMRIGHT = 4,
  ANI_SLIDE_FROMTOP = 5,
  ANI_SLIDE_FROMBOTTOM = 6,
  ANI_SLIDE_FROMLEFT = 7,
  ANI_SLIDE_FROMRIGHT = 8,
  ANI_ZOOM_CENTRE = 9,
  ANI_FLIP = 10,
};

constexpr uint32_t ANI_FRAME_MS = 16;
// The time manager's id of the delayed MSG_AniDone: a newer request replaces an older one.
constexpr uint32_t ANI_DONE_LATER_ID = 7;

struct MSGS_AniStart {
  int32_t effect;
  bool forward;  // opening
  IControl* window;
  IImage* picture;
  IImage* second;  // the flip's second picture; null otherwise
  IMObject* notify;
};
static_assert(sizeof(MSGS_AniStart) == 40 && offsetof(MSGS_AniStart, forward) == 4 &&
              offsetof(MSGS_AniStart, window) == 8 && offsetof(MSGS_AniStart, picture) == 16 &&
              offsetof(MSGS_AniStart, second) == 24 && offsetof(MSGS_AniStart, notify) == 32);

struct MSGS_AniDoneLater {
  IMObject* notify;
  int32_t delay;  // ms
};
static_assert(sizeof(MSGS_AniDoneLater) == 16 && offsetof(MSGS_AniDoneLater, delay) == 8);

class IAniMgr : public IMObject {};

// A new animator: count 1, no timer, not done; null when memory runs out.
TARNW_API IAniMgr* MakeWinAnimator();
