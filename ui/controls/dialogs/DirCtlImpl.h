// The directory controls of the file-name dialog. Invariants: the folder and
// path each hold at most DLG_PATH_MAX - 1 units (a longer one is refused,
// never cut); list entries are laid out only while the list is shown and
// located, and their rectangles are those of the last layout; the list's
// selection is an index into its entries or -1, and a new folder or filter
// clears it.
#pragma once

#include <string>
#include <vector>

#include "tarnw/Button.h"
#include "tarnw/Dialog.h"
#include "tarnw/ScrollBar.h"

class IImage;
class IDraw;

constexpr uint32_t DIRLIST_OTYPE = 0x30020;
constexpr uint32_t DIRPATH_OTYPE = 0x30021;
// The list's column table holds this many columns; further entries are not
// laid out.
constexpr size_t DIRLIST_MAX_COLUMNS = 4096;

class CDirListCtl final : public CControl {
 public:
  CDirListCtl(IControl* parent, uint32_t id);
  ~CDirListCtl() override;
  void* Msg(MSGDISPATCH) override;

  struct Entry {
    std::u16string name;
    IImage* icon = nullptr;  // a resource image, not owned
    RECT rc{};
    bool readOnly = false, folder = false, hidden = false;
  };
  const std::vector<Entry>& Entries() const noexcept { return m_entries; }
  size_t Columns() const noexcept { return m_columns.size(); }

 private:
  void* OnListFolder(const char16_t* folder);
  void* OnFile(const MSGS_SysOnFile* f);
  void* OnDrive(const MSGS_SysOnDrive* d);
  void* OnSetFilter(const char16_t* masks);
  void* OnResizeList(RECT* r);
  void* OnMouseList(const MOUSEPKT* p);
  void* OnKeyList(uint32_t key);
  void* OnDrawList();
  void* OnScroll();
  void Layout(IDraw* d);
  // The entries shown, in the order they are laid out: folders, then files.
  std::vector<int32_t> ShownOrder() const;
  // Brings the selection's column into view.
  void ShowSelection();
  // Tells the dialog the entry was chosen, as a click on it does.
  void Pick(const Entry& e);

  std::u16string m_folder;
  std::u16string m_masks = u"*";
  std::vector<Entry> m_entries;
  std::vector<int32_t> m_columns;  // x offset of each column from the first
  int32_t m_nFirstCol = 1;
  int32_t m_sel = -1;
  IScrollBarCtl* m_pBar = nullptr;  // a child: the list's sub-list owns it
};

class CDirPathCtl final : public CControl {
 public:
  CDirPathCtl(IControl* parent, uint32_t id);
  void* Msg(MSGDISPATCH) override;

 private:
  void* OnDrawPath();
  void* OnUp(const MSGS_BtnNotify* r);

  std::u16string m_path;
};

// The folder above a path: cut after the last '/' that is not the last unit
// ("/a/b/" gives "/a/", "/a" gives "/", "/" gives "", the drive list).
std::u16string DirParent(const std::u16string& path);

IControl* MakeDirListFromTemplate(const char16_t** cursor, IControl** parent);
IControl* MakeDirPathFromTemplate(const char16_t** cursor, IControl** parent);
