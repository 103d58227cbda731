// The trust gate: what a drawing carries (an action, a link, a dropped URL,
// an imported field) may want to start a program, open a target with the
// desktop's opener or run script text. Before any of that happens the gate
// shows the user the exact target or text and asks once per document and
// session: Allow once, Allow for this document, Refuse. A run without a
// display refuses without asking.
//
// The question is answered later (its dialog runs no loop of its own), so the
// caller hands the gate a receiver: when the user allows, the receiver gets
// MSG_TrustAllowed with the request, and it then does the work with the
// texts of the request, which are the ones the user saw. The gate holds a
// reference to the receiver until then.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tarnc.h"
#include "tarne/Export.h"

enum TRUSTKIND : int32_t {
  TRUST_RUN_PROGRAM = 1,  // a command line started as a program
  TRUST_SHELL_OPEN = 2,   // a path or URL handed to the desktop's opener
  TRUST_RUN_SCRIPT = 3,   // script text or object commands run
};

enum TRUSTANSWER : int32_t {
  TRUST_REFUSED = 0,
  TRUST_ALLOWED = 1,  // allowed already: the caller goes on at once
  TRUST_ASKING = 2,   // the user is asked; the receiver hears MSG_TrustAllowed
};

// The user's choice.
enum TRUSTCHOICE : int32_t {
  TRUSTCHOICE_REFUSE = 0,
  TRUSTCHOICE_ONCE = 1,
  TRUSTCHOICE_DOCUMENT = 2,
};

enum : MSGID {
  // To the receiver when the user allowed: const TRUSTREQ*. The texts are
  // valid during the message only.
  MSG_TrustAllowed = MSGC_ATR | 0xF0,
  // To an asker (TrustGateSetAsker): const TRUSTASK*; the asker answers
  // TRUST_ASKING and later calls TrustGateAnswer, or answers a TRUSTCHOICE
  // plus 16 at once.
  MSG_TrustAsk = MSGC_ATR | 0xF1,
};

// What the receiver is told: kind, the document, the targets (one per
// entry, the same count and order as asked) and the caller's value.
struct TRUSTREQ {
  int32_t kind;  // TRUSTKIND
  IMObject* document;
  const char16_t* const* targets;
  uint32_t count;
  void* user;
};
static_assert(sizeof(TRUSTREQ) == 40 && offsetof(TRUSTREQ, document) == 8 &&
              offsetof(TRUSTREQ, targets) == 16 && offsetof(TRUSTREQ, count) == 24 &&
              offsetof(TRUSTREQ, user) == 32);

// What an asker is given: the question's title and text (the targets
// listed in it) and the ticket to answer with.
struct TRUSTASK {
  const char16_t* title;
  const char16_t* text;
  uint32_t ticket;
};
static_assert(sizeof(TRUSTASK) == 24 && offsetof(TRUSTASK, text) == 8 && offsetof(TRUSTASK, ticket) == 16);

// Asks for one target.
TARNE_API TRUSTANSWER TrustGateCheck(int32_t kind, IMObject* document, const char16_t* target,
                                     IMObject* receiver, void* user);
// Asks once for several targets (each listed); count 0 answers refused.
TARNE_API TRUSTANSWER TrustGateCheckAll(int32_t kind, IMObject* document, const char16_t* const* targets,
                                        uint32_t count, IMObject* receiver, void* user);
// The answer to an asked question; an unknown ticket is ignored.
TARNE_API void TrustGateAnswer(uint32_t ticket, int32_t choice);
// Forgets the trust given to a document (it closes) and drops its pending
// questions.
TARNE_API void TrustGateForget(IMObject* document);
// Who asks the user: null restores the framework's ask dialog. For tests
// and for programs with their own question window.
TARNE_API void TrustGateSetAsker(IMObject* asker);
// Forgets everything: trusted documents and pending questions.
TARNE_API void TrustGateReset();
