// The object inspector and the runner of a block behind a hidden dialog.
#include <algorithm>
#include <memory>

#include "platform/gui/message.h"
#include "platform/os/clock.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/text.h"
#include "platform/xbase/value_helpers.h"
#include "ui/kit/listbox.h"
#include "ui/kit/say.h"
#include "ui/window/dialog.h"
#include "ui/window/window.h"

namespace xb::ui {
namespace {

std::string PadTo(std::string s, size_t width) {
  // Longer strings are kept whole, so a name over 17 characters pushes its tab column to the right
  // in InspectorLines.
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

std::string ShownText(const Value& v) {
  if (v.IsObject() && v.object() != nullptr) return "Object of " + std::string(v.object()->ClassName());
  // An array whose items pointer is null shows "Array (0)".
  if (v.IsArray()) return "Array (" + std::to_string(v.array() ? v.array()->items.size() : 0) + ")";
  if (v.IsBlock()) return "{|| ... }";
  return CVALTOCHAR(v);
}

// The values an inspector lists, beside its lines.
std::vector<Value> InspectedValues(const Value& what) {
  // Values are gathered in the same order as InspectorLines builds its lines, so value n belongs
  // to line n. The block at index 13 relies on this.
  std::vector<Value> values;
  if (what.IsObject() && what.object() != nullptr) {
    Object& object = *what.object();
    for (const std::string& name : object.Class().DataNames()) values.push_back(object.GetData(name));
  } else if (what.IsArray() && what.array() != nullptr) {
    values = what.array()->items;
  }
  return values;
}

void InspectNow(const Value& what) {
  // Objects with a null pointer and values that are neither objects nor arrays open nothing. An
  // array with a null items pointer passes this check but lists nothing.
  if (!(what.IsObject() && what.object() != nullptr) && !what.IsArray()) return;
  const std::vector<std::string> lines = InspectorLines(what);
  const std::vector<Value> values = InspectedValues(what);
  TDialog::Options o;
  o.top = 10, o.left = 10, o.bottom = 400, o.right = 400;
  o.pixel = true;
  o.title = what.IsObject() ? std::string(what.object()->ClassName()) : "Array";
  auto dialog = TDialog::New(o);
  dialog->lLog = false;
  TSay::NewOptions label;
  label.row = 10, label.col = 10, label.width = 150, label.height = 22, label.pixel = true;
  auto say = TSay::New(dialog.get(), label);
  // This shared 1-based index is read and written by all three blocks. It starts at 1 so the first
  // line is chosen, or at 0 when there are no lines.
  auto chosen = std::make_shared<int>(lines.empty() ? 0 : 1);
  auto list = std::make_shared<TListBox>();
  std::vector<Value> items;
  for (const std::string& line : lines) items.push_back(Value::Text(line));
  // The list's New takes 22 positional arguments; the slots not set below stay nil.
  std::vector<Value> args(22);
  args[0] = Value::Int(58);
  args[1] = Value::Int(10);
  args[2] = Value::FromBlock(MakeNativeBlock([chosen](Args a) -> Value {
    // Called with a number, the block stores it as the chosen index. In every case it returns the
    // current index.
    if (a.size() > 0 && a[0].IsNumber()) *chosen = static_cast<int>(a[0].num());
    return Value::Int(*chosen);
  }));
  args[3] = Value::NewArray(std::move(items));
  args[4] = Value::Int(150);
  args[5] = Value::Int(90);
  std::weak_ptr<TSay> weak_say = say;
  // The label is held weakly so the block does not keep it alive. Indexes outside 1..lines.size()
  // leave the label unchanged.
  args[6] = Value::FromBlock(MakeNativeBlock([weak_say, chosen, lines](Args) -> Value {
    if (auto s = weak_say.lock(); s && *chosen >= 1 && *chosen <= static_cast<int>(lines.size())) {
      s->SetText(Value::Text(lines[static_cast<size_t>(*chosen - 1)]));
    }
    return Value();
  }));
  args[7] = Value::FromObject(dialog);
  args[11] = Value::Logical(true);
  args[13] = Value::FromBlock(MakeNativeBlock([chosen, values](Args) -> Value {
    if (*chosen >= 1 && *chosen <= static_cast<int>(values.size())) {
      // The chosen value is inspected in a new dialog, so nested objects and arrays can be opened
      // level by level. Other values stop at InspectNow's check.
      InspectNow(values[static_cast<size_t>(*chosen - 1)]);
    }
    return Value();
  }));
  list->New(Args(std::span<Value>(args)));
  dialog->Activate({});
}

}  // namespace

std::vector<std::string> InspectorLines(const Value& what) {
  std::vector<std::string> lines;
  if (what.IsObject() && what.object() != nullptr) {
    Object& object = *what.object();
    for (const std::string& name : object.Class().DataNames()) {
      const Value v = object.GetData(name);
      // Each line has the name padded to 17, a tab, the type letter, a space, and the shown text.
      lines.push_back(PadTo(name, 17) + "\t" + std::string(1, v.TypeLetter()) + " " + ShownText(v));
    }
  } else if (what.IsArray() && what.array() != nullptr) {
    for (const Value& v : what.array()->items) lines.push_back(ShownText(v));
  }
  return lines;
}

void OINSPECT(const Value& what) {
  // GetKeyState is negative only while the key is down, so inspection happens only with Control
  // held.
  if (gui::GetKeyState(gui::VK_CONTROL) >= 0) return;
  InspectNow(what);
}

void OINSPECT2(const Value& what) { OINSPECT(what); }

void MSGRUNHIDE(std::string_view message, std::string_view title,
                std::function<void(TWindow&)> block) {
  // With no block given, the dialog simply stays for one second.
  if (!block) block = [](TWindow&) { os::CurrentClock().Sleep(1000); };
  TDialog::Options o;
  o.top = 5000;
  o.left = 0;
  // The dialog is 3 rows high, or 4 when there is a title to make room for the caption. Its width
  // is the message length plus 4.
  o.bottom = 5000 + (title.empty() ? 3 : 4);
  o.right = static_cast<int>(message.size()) + 4;
  o.title = std::string(title);
  o.style = gui::WS_POPUP | (title.empty() ? 0u : gui::WS_CAPTION);
  auto dialog = TDialog::New(o);
  dialog->lLog = false;
  TDialog* d = dialog.get();
  const std::string text(message);
  // When the dialog starts, bStart runs the block, ends the dialog with IDOK and processes pending
  // messages, so Activate returns once the block has finished.
  dialog->bStart = [d, block] {
    block(*d);
    d->End(gui::IDOK);
    gui::ProcessPendingMessages();
  };
  TDialog::ActivateOptions a;
  // The message is drawn centred on one line over the whole client area.
  a.painted = [d, text](gui::Dc& dc, const gui::PaintStruct&) -> gui::LResult {
    gui::Rect r = gui::GetClientRect(d->hWnd);
    dc.SetBkMode(gui::kTransparent);
    gui::DrawText(dc, text, r, gui::kDtCenter | gui::kDtVCenter | gui::kDtSingleLine);
    return 0;
  };
  dialog->Activate(a);
}

void MSGWAITHIDE(std::string_view message, std::string_view title, double seconds) {
  // Negative times become 0; for example, 1.5 seconds gives 1500 milliseconds.
  const auto millis = static_cast<uint64_t>(std::max(0.0, seconds) * 1000);
  MSGRUNHIDE(message, title, [millis](TWindow&) { os::CurrentClock().Sleep(millis); });
}

}  // namespace xb::ui
