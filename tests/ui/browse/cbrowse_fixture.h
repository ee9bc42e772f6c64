// A column browse on the browse fixture's dialog: TCBrowse's New by position, columns made with
// TCColumn's New, over an array of numbered rows or a table of numbered records.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/xbase/codeblock.h"
#include "tests/ui/browse/browse_fixture.h"
#include "ui/browse/cbrowse.h"

namespace xb::ui::test {

class ColumnBrowseTest : public BrowseTest {
 protected:
  // A column browse 400 x 300 at (5, 5) with `args` set over New's defaults (1-based), made on
  // `into` when given (a browse of a derived class).
  std::shared_ptr<TCBrowse> MakeColumnBrowse(std::initializer_list<std::pair<int, Value>> set,
                                             std::shared_ptr<TCBrowse> into = nullptr) {
    std::vector<Value> args = Positional(26, {{1, Value::Int(5)}, {2, Value::Int(5)},
                                              {3, Value::Int(400)}, {4, Value::Int(300)},
                                              {8, Value::FromObject(dialog_)},
                                              {22, Value::Logical(true)}});
    for (const auto& [index, value] : set) args.at(index - 1) = value;
    cbrowse_ = into != nullptr ? std::move(into) : std::make_shared<TCBrowse>();
    TCBrowse::New(Args(std::span<Value>(args)), cbrowse_);
    browse_ = cbrowse_;
    return cbrowse_;
  }

  // A column: heading, data block, width; the rest of New's arguments set by position.
  static std::shared_ptr<TCColumn> Col(const std::string& heading, Value data, int width,
                                       std::initializer_list<std::pair<int, Value>> set = {}) {
    std::vector<Value> args = Positional(16, {{1, Value::Text(heading)}, {2, data},
                                              {7, Value::Int(width)}});
    for (const auto& [index, value] : set) args.at(index - 1) = value;
    return TCColumn::New(Args(std::span<Value>(args)));
  }

  // A block reading element `n` of the browse's current array row.
  Value Element(int n) {
    std::weak_ptr<TCBrowse> weak = cbrowse_;
    return Value::FromBlock(MakeNativeBlock([weak, n](Args a) -> Value {
      auto self = weak.lock();
      if (self == nullptr || !self->aArray.IsArray() || self->nAt < 1) return Value();
      const auto& rows = self->aArray.array()->items;
      if (self->nAt > static_cast<int>(rows.size())) return Value();
      Value& cell = rows[self->nAt - 1].array()->items[n - 1];
      if (a.size() > 0 && !a[0].IsNil()) cell = a[0];
      return cell;
    }));
  }

  // An array browse of `rows` rows of `columns` columns ("r<i>c<j>"), each column `width`
  // pixels wide and headed "C<j>"; shown.
  std::shared_ptr<TCBrowse> ArrayColumnBrowse(int rows, int columns, int width,
                                              bool cell_mode = false, int freeze = 0) {
    std::vector<Value> data;
    for (int i = 1; i <= rows; ++i) {
      std::vector<Value> row;
      for (int j = 1; j <= columns; ++j) {
        row.push_back(Value::Text("r" + std::to_string(i) + "c" + std::to_string(j)));
      }
      data.push_back(Value::NewArray(std::move(row)));
    }
    auto b = MakeColumnBrowse({{26, Value::Logical(cell_mode)}});
    b->SetArray(Value::NewArray(std::move(data)));
    for (int j = 1; j <= columns; ++j) {
      b->AddColumn(Col("C" + std::to_string(j), Element(j), width));
    }
    b->nFreeze = freeze;
    Show();
    return b;
  }

  // An x inside the shown column `column`, right of its text (-1 when it is not shown).
  int CellX(int column) {
    for (const TCBrowse::Shown& s : cbrowse_->ShownColumns()) {
      if (s.column == column) return s.left + 70;
    }
    return -1;
  }

  // Saves the picture of `window` (the dialog when 0) as `name` in the test's folder (and, with XB_KEEP_PNG naming a
  // folder, there too, to be looked at).
  void SavePicture(const std::string& name, gui::Hwnd window = 0) {
    if (window == 0) window = dialog_->hWnd;
    EXPECT_EQ(driver_.SavePng(window, (dir_ / name).string()), "") << name;
    if (const char* keep = std::getenv("XB_KEEP_PNG")) {
      driver_.SavePng(window, (std::filesystem::path(keep) / name).string());
    }
  }

  std::shared_ptr<TCBrowse> cbrowse_;
};

}  // namespace xb::ui::test
