// The command wizard's choices and the expansion of its source templates,
// apart from the dialog so that the generated text can be checked alone.
#pragma once

#include <array>
#include <string>

namespace dlgpeer {

constexpr int32_t kWizStates = 15;

struct WizState {
  std::u16string name;    // empty: labelled by its number
  std::u16string prompt;  // may be empty
  int32_t request = 0;    // row of the request table, 0 for none
  int32_t cursor = 0;     // row of the cursor table, 0 for none
  bool rightClick = false;
};

struct WizChoices {
  std::u16string className;
  std::u16string comment;
  std::array<WizState, kWizStates> states;
};

// The request and cursor tables' sizes and the names their popups show.
int32_t WizRequestCount();
int32_t WizCursorCount();
const char16_t* WizRequestKeyword(int32_t row);
const char16_t* WizCursorName(int32_t row);
// The popup list of the requests ("keyword - comment", "-" for row 0) and
// of the cursors, as multi-strings.
std::u16string WizRequestList();
std::u16string WizCursorList();

// The generated source for the choices, and any template expanded with them.
std::u16string WizGenerate(const WizChoices& c);
std::u16string WizExpand(const WizChoices& c, const char16_t* tpl);

}  // namespace dlgpeer
