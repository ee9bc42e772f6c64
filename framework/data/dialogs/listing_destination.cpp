/*
 * Decides where a listing goes and plays it there. ChooseListingDestination first calls the host's
 * TI_SELDESTINO by name and reads lOk, lPreview and cFileDst from the object it answers. With no
 * chooser, or no object, it runs DefaultListingDestination's modal dialog, whose radio menu and
 * file entry are bound to Cells. PlayListing then points the report engine at a text file when a
 * file was chosen, else at a printer, and plays it with the work area selected and at its top.
 * Failures are shown with MSGALERT and answered with false.
 */
#include "framework/data/dialogs/listing_destination.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>

#include "framework/data/message_hook.h"
#include "platform/db/workarea.h"
#include "platform/kit/printer.h"
#include "platform/kit/report.h"
#include "platform/os/paths.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/object.h"
#include "platform/xbase/text.h"
#include "ui/kit/button.h"
#include "ui/kit/get.h"
#include "ui/kit/say.h"
#include "ui/window/dialog.h"

namespace xb::framework {
namespace listing_destination {

using namespace xb::literals;

// Option numbers as TRadMenu's nOption returns them, in the order of the three prompts.
enum Choice { kScreen = 1, kPrinter = 2, kFile = 3 };

// The file entry's width in characters, as the framework's destination fields have.
constexpr size_t kFileFieldWidth = 150;

Value NativeBlock(std::function<Value(Args)> fn) {
  return Value::FromBlock(MakeNativeBlock(std::move(fn)));
}

// A control made with its New by position (1-based), as the framework's code makes them.
template <class T>
std::shared_ptr<T> ByPosition(size_t size, std::initializer_list<std::pair<int, Value>> set) {
  std::vector<Value> args(size);
  // Indexes are 1-based and must lie in 1..size; positions left out of `set` stay nil. For
  // example, {4, block} fills args[3].
  for (const auto& [index, value] : set) args[static_cast<size_t>(index) - 1] = value;
  auto control = std::make_shared<T>();
  control->New(Args(std::span<Value>(args)));
  return control;
}

// A variable with its get/set block.
struct Cell {
  // Shared with the block, so the control's writes and the caller's later reads see one value,
  // which lives as long as the block.
  std::shared_ptr<Value> value;
  Value block;
  explicit Cell(Value initial) : value(std::make_shared<Value>(std::move(initial))) {
    block = NativeBlock([v = value](Args a) {
      // A non-nil argument assigns and returns the new value, so block(5) yields 5; a call with no
      // argument, or nil, only reads.
      if (a.size() > 0 && !a[0].IsNil()) *v = a[0];
      return *v;
    });
  }
};

}  // namespace listing_destination

ListingDestination DefaultListingDestination(const std::string& default_file, ui::TWindow* owner) {
  using namespace listing_destination;
  ui::TDialog::Options o;
  o.top = 0;
  o.left = 0;
  o.bottom = 186;
  o.right = 372;
  // Coordinates are in pixels: the dialog is 372 wide and 186 high.
  o.pixel = true;
  o.owner = owner;
  o.title = "Destino del listado";
  auto dialog = ui::TDialog::New(o);
  ui::TDialog* self = dialog.get();
  const Value parent = Value::FromObject(dialog);

  auto heading = std::make_shared<ui::TSay>();
  heading->oWnd = self;
  heading->bGet = [] { return Value::Text("Enviar el listado a:"); };
  // The caption is computed once from bGet.
  heading->cCaption = heading->TextOf(heading->bGet());
  heading->nTop = 12;
  heading->nLeft = 12;
  // Bottom and right are inclusive, so the 16-by-200 label at (12, 12) ends at 27 and 211.
  heading->nBottom = 12 + 16 - 1;
  heading->nRight = 12 + 200 - 1;
  heading->nStyle = gui::WS_CHILD | gui::WS_VISIBLE | gui::SS_LEFT;
  heading->Register(heading);

  // A preview is drawn for the machine's printer: without one the file comes first.
  Cell choice(Value::Int(kit::DefaultPrinter().has_value() ? kScreen : kFile));
  std::string padded = default_file;
  // Padded to 150 so the entry has room to type; a longer default is kept whole.
  if (padded.size() < kFileFieldWidth) padded.resize(kFileFieldWidth, ' ');
  Cell file(Value::Text(padded));
  // The choice block sets the starting option; the pick is read back from nOption after the dialog
  // closes.
  const auto options = ByPosition<ui::TRadMenu>(
      18, {{1, Value::Int(36)},
           {2, Value::Int(24)},
           {3, Value::NewArray({Value::Text("&Pantalla"), Value::Text("&Impresora"),
                                Value::Text("&Fichero:")})},
           {4, choice.block},
           {5, parent},
           {13, Value::Int(90)},
           {14, Value::Int(26)},
           {18, Value::Logical(true)}});
  // Row 36 + 2 * 26 = 88, two 26-pixel steps below the menu's first row.
  ByPosition<ui::TGet>(20, {{1, Value::Int(36 + 2 * 26)},
                            {2, Value::Int(118)},
                            {3, file.block},
                            {4, parent},
                            {5, Value::Int(236)},
                            {6, Value::Int(24)},
                            {14, Value::Logical(true)}});
  // Only the Accept action sets this. Any other way of closing the dialog returns a cancelled
  // destination.
  bool accepted = false;
  // The actions capture locals by reference. They run only inside the modal Activate below, while
  // those locals exist.
  auto button = [&](int col, const char* caption, std::function<void()> action, bool is_default,
                    bool cancel) {
    // Each button is 86 by 26 on row 140 at column `col`; positions 10 and 17 carry is_default and
    // cancel.
    ByPosition<ui::TButton>(17, {{1, Value::Int(140)},
                                 {2, Value::Int(col)},
                                 {3, Value::Text(caption)},
                                 {4, parent},
                                 {5, NativeBlock([action = std::move(action)](Args) {
                                    action();
                                    return Value();
                                  })},
                                 {6, Value::Int(86)},
                                 {7, Value::Int(26)},
                                 {10, Value::Logical(is_default)},
                                 {11, Value::Logical(true)},
                                 {17, Value::Logical(cancel)}});
  };
  button(
      174, "&Aceptar",
      [&] {
        // A file choice whose name is blank after trimming keeps the dialog open; screen and
        // printer need no name.
        if (options->nOption() == kFile && TrimBlanks(file.value->AsText()).empty()) {
          MSGALERT("Indique el nombre del fichero.", "Destino del listado");
          return;
        }
        accepted = true;
        self->End(1);
      },
      /*is_default=*/true, /*cancel=*/false);
  // Ends with 2 and leaves accepted false.
  button(268, "&Cancelar", [self] { self->End(2); }, false, /*cancel=*/true);
  ui::TDialog::ActivateOptions a;
  a.centered = true;
  a.modal = true;
  dialog->Activate(a);

  ListingDestination chosen;
  // Cancelled: ok and preview are false and the file is "".
  if (!accepted) return chosen;
  chosen.ok = true;
  chosen.preview = options->nOption() == kScreen;
  // The printer choice leaves preview false and file empty, which PlayListing reads as the
  // printer.
  if (options->nOption() == kFile) chosen.file = std::string(TrimBlanks(file.value->AsText()));
  return chosen;
}

bool PlayListing(kit::TReport& engine, db::WorkArea& area, const ListingDestination& to,
                 const ListingPlay& play) {
  // Shared by the path failure and the failed play on a file.
  const std::string cannot_write = "No se puede escribir " + to.file;
  // The printer lives until the engine has played on it.
  std::shared_ptr<kit::TPrinter> printer;
  if (!to.file.empty()) {
    // An unresolvable path fails before fonts or output are touched.
    const auto path = os::ResolvePath(to.file);
    if (!path.ok()) {
      MSGALERT(cannot_write, play.caption);
      return false;
    }
    // A text file gets fonts for 72 dpi; a printer gets its own vertical resolution.
    if (play.fonts) play.fonts(72);
    engine.SetOutput(kit::MakeTextFileOutput(path.value()));
  } else {
    printer = kit::TPrinter::New(play.job, /*user=*/false, to.preview);
    // A device context of 0 is reported as no printer installed, and nothing is played.
    if (printer->hDC() == 0) {
      MSGALERT("No hay impresora instalada.", play.caption);
      return false;
    }
    if (play.fonts) play.fonts(printer->nLogPixelY());
    engine.SetOutput(kit::MakePrinterOutput(*printer));
  }
  bool played = false;
  {
    // The area is current only inside this block.
    db::ScopedCurrent selected(area.number());
    // The play always starts from the first record.
    area.GoTop();
    played = engine.Play();
  }
  // A printer failure shows play.print_failed and a file failure shows the cannot-write text.
  if (!played) MSGALERT(to.file.empty() ? play.print_failed : cannot_write, play.caption);
  return played;
}

ListingDestination ChooseListingDestination(const std::vector<Value>& chooser_args,
                                            const std::string& default_file, ui::TWindow* owner) {
  // Empty when TI_SELDESTINO is not registered.
  const std::optional<Value> answer = CallIfRegistered("TI_SELDESTINO", chooser_args);
  // A non-object or null answer also falls back to the framework's dialog.
  if (!answer || !answer->IsObject() || answer->object() == nullptr) {
    return DefaultListingDestination(default_file, owner);
  }
  Object& choice = *answer->object();
  ListingDestination chosen;
  // lOk and lPreview count as false unless they are logical.
  chosen.ok = choice.GetData("lOk").AsLogical(false);
  chosen.preview = choice.GetData("lPreview").AsLogical(false);
  chosen.file = std::string(choice.GetData("cFileDst").AsText());
  return chosen;
}

}  // namespace xb::framework
