// A modeless dialog with a browse on it, made as the framework's screens make theirs (TWBrowse's
// New by position), over an array of numbered rows or a table of numbered records, with helpers
// to read the rows the browse shows off the off-screen display.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/db/dbf_table.h"
#include "platform/db/workarea.h"
#include "platform/gui/test_driver.h"
#include "platform/gui/window.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/sets.h"
#include "ui/browse/wbrowse.h"
#include "ui/kit/get.h"
#include "ui/window/dialog.h"

namespace xb::ui::test {

inline std::vector<Value> Positional(size_t size, std::initializer_list<std::pair<int, Value>> set) {
  std::vector<Value> args(size);
  for (const auto& [index, value] : set) args[index - 1] = value;  // 1-based as documented
  return args;
}

// Another process that holds the lock of record `recno` of the table at `path` until this object
// goes (held() says whether it got it).
class RecordLockInChild {
 public:
  RecordLockInChild(const std::string& path, uint32_t recno) {
    int to_child[2], to_parent[2];
    if (pipe(to_child) != 0 || pipe(to_parent) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(to_child[1]);
      close(to_parent[0]);
      auto t = db::DbfTable::Open(path);
      char c = t.ok() && (*t)->LockRecord(recno).ok() ? 'y' : 'n';
      (void)!write(to_parent[1], &c, 1);
      (void)!read(to_child[0], &c, 1);  // the parent's word, or its end
      _exit(0);
    }
    close(to_child[0]);
    close(to_parent[1]);
    to_child_ = to_child[1];
    from_child_ = to_parent[0];
    char c = 0;
    held_ = pid_ > 0 && read(from_child_, &c, 1) == 1 && c == 'y';
  }
  ~RecordLockInChild() {
    if (pid_ <= 0) return;
    close(to_child_);
    close(from_child_);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  RecordLockInChild(const RecordLockInChild&) = delete;
  RecordLockInChild& operator=(const RecordLockInChild&) = delete;
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int to_child_ = -1, from_child_ = -1;
  bool held_ = false;
};

// Another user's change: field `field` of record `recno` of the table at `path` set to `value`
// through an area of its own, opened shared, locked, committed and closed; area `back` is selected
// again.
inline void ChangeAsAnotherUser(const std::string& path, uint32_t recno, int field,
                                const Value& value, int back) {
  db::UseOptions o;
  o.new_area = true;
  o.shared = true;
  o.alias = "OTRO";
  ASSERT_TRUE(db::Areas().Use(path, o));
  db::WorkArea& other = *db::Areas().Current();
  other.GoTo(recno);
  ASSERT_TRUE(other.RLock());
  other.PutField(field, value);
  other.Commit();
  other.Unlock();
  db::Areas().CloseCurrent();
  db::Areas().Select(back);
}

// A get made as a row editor's build block makes its controls: on `owner` (the editor's dialog)
// at 0, 0 in pixels, over the get/set block `var`, with a valid block and a change block when
// given (nil: none).
inline Value RowEditorGet(const Value& owner, const Value& var, const Value& valid = {},
                          const Value& change = {}) {
  auto get = std::make_shared<TGet>();
  std::vector<Value> args = Positional(20, {{1, Value::Int(0)}, {2, Value::Int(0)}, {3, var},
                                            {4, owner}, {8, valid}, {14, Value::Logical(true)},
                                            {20, change}});
  get->New(Args(std::span<Value>(args)));
  return Value::FromObject(get);
}

class BrowseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Sets().deleted = true;
    MakeDialog();
    dir_ = std::filesystem::temp_directory_path() /
           ("browse_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    browse_.reset();
    gui::DestroyAllWindows();
    driver_.Pump();
    db::Areas().CloseAll();
    std::filesystem::remove_all(dir_);
  }

  // The dialog the browses go on (not shown yet).
  void MakeDialog() {
    TDialog::Options o;
    o.top = 10;
    o.left = 10;
    o.bottom = 330;
    o.right = 430;
    o.title = "Browse";
    o.pixel = true;
    dialog_ = TDialog::New(o);
  }

  // Arms the next window that opens holding an "Edit" control: `seen` runs while it is open,
  // then its text is replaced by `text` and Enter pressed. The flag tells whether it opened.
  std::shared_ptr<bool> TypeInNextEditor(const std::string& text,
                                         std::function<void()> seen = {}) {
    auto opened = std::make_shared<bool>(false);
    driver_.WhenWindowOpens([this, opened, text, seen](gui::Hwnd editor) {
      const gui::Hwnd get = driver_.FindByClass(editor, "Edit");
      if (get == 0) return;
      *opened = true;
      if (seen) seen();
      gui::SendMessage(get, gui::EM_SETSEL, 0, -1);
      driver_.PressKey(gui::VK_DELETE);
      driver_.Type(get, text);
      driver_.PressKey(gui::VK_RETURN);
    });
    return opened;
  }

  // In an editor's dialog: types `text` at the end of its multi-line field.
  void TypeAtEnd(gui::Hwnd editor, std::string_view text) {
    const gui::Hwnd field = driver_.FindByClass(editor, "Edit");
    gui::SetFocus(field);
    driver_.PressKey(gui::VK_END, false, true);
    driver_.Type(field, text);
  }

  void Show() {
    TDialog::ActivateOptions a;
    a.modal = false;
    dialog_->Activate(a);
    driver_.Pump();
    ASSERT_NE(dialog_->hWnd, 0u);
  }

  // A browse 400 x 300 at (5, 5) with `args` set over New's defaults (1-based positions).
  std::shared_ptr<TWBrowse> MakeBrowse(std::initializer_list<std::pair<int, Value>> set) {
    std::vector<Value> args = Positional(30, {{1, Value::Int(5)}, {2, Value::Int(5)},
                                              {3, Value::Int(400)}, {4, Value::Int(300)},
                                              {8, Value::FromObject(dialog_)},
                                              {22, Value::Logical(true)}});
    for (const auto& [index, value] : set) args[index - 1] = value;
    browse_ = std::make_shared<TWBrowse>();
    TWBrowse::New(Args(std::span<Value>(args)), browse_);
    return browse_;
  }

  // An array browse of `n` rows {"Fila i", i, "x"} with three columns of 100 pixels.
  std::shared_ptr<TWBrowse> ArrayBrowse(int n) {
    std::vector<Value> rows;
    rows.reserve(n);
    for (int i = 1; i <= n; ++i) {
      rows.push_back(Value::NewArray(
          {Value::Text("Fila " + std::to_string(i)), Value::Int(i), Value::Text("x")}));
    }
    array_ = Value::NewArray(std::move(rows));
    auto b = MakeBrowse({{7, Widths({100, 100, 100})},
                         {6, Value::NewArray({Value::Text("Nombre"), Value::Text("Numero"),
                                              Value::Text("Marca")})}});
    b->SetArray(array_);
    std::weak_ptr<TWBrowse> weak = b;
    Value array = array_;
    b->bLine = Value::FromBlock(MakeNativeBlock([weak, array](Args) -> Value {
      auto self = weak.lock();
      if (self == nullptr || self->nAt < 1) return Value::NewArray();
      return array.array()->items[self->nAt - 1];
    }));
    Show();
    return b;
  }

  static Value Widths(std::vector<int> widths) {
    std::vector<Value> v;
    for (int w : widths) v.push_back(Value::Int(w));
    return Value::NewArray(std::move(v));
  }

  // The middle y of data row n (1-based) of the browse.
  int RowY(int n) { return n * browse_->nHRow() + browse_->nHRow() / 2; }

  // With XB_LOOK_PNG naming a folder, the window's picture goes there as `name`.png, to be
  // looked at.
  void KeepPng(gui::Hwnd hwnd, const std::string& name) {
    if (const char* folder = std::getenv("XB_LOOK_PNG")) {
      EXPECT_EQ(driver_.SavePng(hwnd, std::string(folder) + "/" + name + ".png"), "");
    }
  }

  // Puts the keyboard focus on the browse as a click on its current row would.
  void Focus() {
    gui::SetFocus(browse_->hWnd);
    driver_.Pump();
  }

  gui::TestDriver driver_;
  std::shared_ptr<TDialog> dialog_;
  std::shared_ptr<TWBrowse> browse_;
  Value array_;
  std::filesystem::path dir_;
};

}  // namespace xb::ui::test
