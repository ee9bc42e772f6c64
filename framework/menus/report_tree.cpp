/*
 * The listings catalogue: a tree of listings grouped under NIVEL1 and NIVEL2 headings, from which
 * a listing is run through its FUNCION expression, plus the per-user access test on the ACCESOS
 * text. ARBOLDELISTADOS opens the catalogue through a view and hands it to a ReportTree, which
 * builds the tree when the dialog initialises and restores the view when it closes. USRLISTADOS
 * reads each listing's right through CACCESOLISTADO and shows them in a RightsDialog whose tree
 * uses the same Grouping rules. Its save goes through SaveListingRights and WriteLockedRecords.
 * LHAYLISTADOSENPANTALLA reports whether a listing or graph window is open, and
 * RegisterReportTreeFunctions exposes these functions by name.
 */
#include "framework/menus/report_tree.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <optional>
#include <memory>
#include <vector>

#include "framework/data/dialogs/by_name.h"
#include "framework/data/locks.h"
#include "framework/data/logged_user.h"
#include "framework/data/record_arrays.h"
#include "framework/data/startup.h"
#include "framework/data/views.h"
#include "framework/menus/main_menu.h"
#include "framework/menus/report_rights.h"
#include "framework/users/users_files.h"
#include "framework/users/users_tables.h"
#include "platform/db/workarea.h"
#include "platform/gui/dialog.h"
#include "platform/gui/image_list.h"
#include "platform/gui/message.h"
#include "platform/gui/message_ids.h"
#include "platform/gui/resource.h"
#include "platform/gui/window.h"
#include "platform/kit/font.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/expression.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/kit/menu.h"
#include "ui/look/btnbmp.h"
#include "ui/look/qz_treeview.h"
#include "ui/look/tree_builder.h"
#include "ui/window/dialog.h"
#include "ui/window/mdi_window.h"
#include "ui/window/message_boxes.h"

namespace xb::framework {

namespace access_text {

// Only spaces are removed, inner ones included: "01 02 " becomes "0102". Other whitespace stays.
std::string WithoutBlanks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c != ' ') out.push_back(c);
  }
  return out;
}

// Slots are read at 0, width, 2*width and so on, and each is compared by its first two characters,
// trimmed and upper-cased. For "0102" and user "02" with width 2, the slot at 0 reads "01" and the
// slot at 2 matches, so the result is 2. A single trailing character is never compared.
std::size_t FindSlot(std::string_view text, std::string_view user, std::size_t width) {
  const std::string wanted = ToUpper(TrimBlanks(user));
  for (std::size_t start = 0; start + 1 < text.size(); start += width) {
    if (ToUpper(TrimBlanks(text.substr(start, 2))) == wanted) return start;
  }
  return std::string_view::npos;
}

}  // namespace access_text

namespace report_tree {

using namespace xb::literals;

constexpr int kTreeDialog = 20147, kEditorDialog = 20047;
constexpr int kTreeId = 100, kRun = 410, kLeave = 411;
constexpr int kEditorBrowse = 100, kEditorTitle = 101;
constexpr int kAllowAll = 400, kDenyAll = 401, kAllowOne = 402, kDenyOne = 403;
constexpr int kFont = 710, kSave = 510, kClose = 520, kHelp = 540;
constexpr int kImageClosed = 0, kImageOpened = 1, kImageListing = 2;
constexpr std::string_view kSecondLevel = "\n\r";

// The field's text exactly as stored, with blanks included; Key and Prompt trim it.
std::string ListingField(db::WorkArea& area, std::string_view name) {
  return std::string(FieldNamed(area, name).AsText());
}

// The form used to compare codes and heading texts: trimmed and upper-cased.
std::string Key(std::string_view text) { return ToUpper(TrimBlanks(text)); }
// A field's text as a tree shows it: without the blanks around it.
std::string Prompt(db::WorkArea& area, std::string_view name) {
  return std::string(TrimBlanks(ListingField(area, name)));
}

// The runtime's non-exact rule: `prefix` is a leading part of `text` (an empty one of any).
bool LeadingPart(std::string_view prefix, std::string_view text) {
  // For example, "VEN" is a leading part of "VENTAS", while "VENTAS" is not a leading part of
  // "VEN".
  return text.substr(0, std::min(prefix.size(), text.size())) == prefix &&
         prefix.size() <= text.size();
}

// A blank VISIBLE field shows the record. Anything else is evaluated as an expression by
// ConditionHolds.
bool Visible(db::WorkArea& area) { return ConditionHolds(ListingField(area, "VISIBLE")); }

// One record's place in the tree, as the grouping rules decide it.
struct Placement {
  // new_first starts a first-level heading and new_second a second-level one. under_second places
  // the listing under the current second-level heading rather than directly under the first.
  bool new_first = false, new_second = false;
  bool under_second = false;
};

// The grouping of the catalogue's records into headings, shared by the tree and the editor.
class Grouping {
 public:
  // The test asks whether the new key is a leading part of the remembered one, and the remembered
  // key is only replaced when a new heading starts. After "VENTAS", a record with "VENT" or an
  // empty NIVEL1 stays under VENTAS, while "COMPRAS" opens a new heading. A new first heading
  // forgets the second one, so second headings never carry across first headings.
  Placement Next(db::WorkArea& area) {
    Placement p;
    const std::string first = Key(ListingField(area, "NIVEL1"));
    const std::string second = Key(ListingField(area, "NIVEL2"));
    if (!started_ || !LeadingPart(first, first_)) {
      started_ = true;
      first_ = first;
      second_.reset();
      p.new_first = true;
    }
    // An empty NIVEL2 never opens a heading. Its listing still goes under the current second
    // heading when the same first heading has one, so records A/X and then A/"" both land under X.
    if (!second.empty() && (!second_ || !LeadingPart(second, *second_))) {
      second_ = second;
      p.new_second = true;
    }
    p.under_second = second_.has_value();
    return p;
  }

 private:
  bool started_ = false;
  std::string first_;
  std::optional<std::string> second_;
};

gui::BitmapPtr Picture(std::string_view name) { return gui::LoadBitmap(gui::ResourceName(name)); }

// VIEWADD fills in the alias. A view number of 0 means the table did not open, and a nullptr is
// returned. The area is left on order 1, the grouping order. The caller restores the view returned
// through `view`.
db::WorkArea* OpenCatalogue(std::string_view table, bool exclusive, int* view) {
  std::string alias;
  VIEWBEGIN();
  VIEWADD(table, &alias, {}, exclusive ? "EXCLUSIVE" : "", InFolder(CPATHSTART()));
  *view = NOPENVIEW();
  if (*view == 0) return nullptr;
  db::WorkArea* area = AreaNamed(alias);
  if (area != nullptr) area->SetOrder(1);
  return area;
}

// ---- the report tree dialog

class ReportTree {
 public:
  // area_ refers to an area inside view_, so it is valid only until Closing restores that view.
  ReportTree(ReportTreeOptions options, db::WorkArea& area, int view, int menu_position)
      : options_(std::move(options)), area_(area), view_(view), menu_position_(menu_position) {}

  void Show(std::shared_ptr<ReportTree> self) {
    ui::TDialog::Options o;
    o.resource = gui::ResourceName(kTreeDialog);
    o.title = options_.title;
    o.owner = MainWindow().get();
    o.font = kit::TFont::New(CFONTNAME(), NFONTVSIZE(), NFONTHSIZE() + 2);
    // The help topic depends only on whether the table is LISTADOS.
    o.help_id = Key(options_.table) == "LISTADOS" ? 990909090 : 700022223;
    dialog_ = ui::TDialog::New(o);
    ui::TDialog* dlg = dialog_.get();

    // The controls' blocks hold the tree weakly: the caller (or keep_alive_, for a modeless
    // dialog) owns it.
    const std::weak_ptr<ReportTree> weak = self;
    tree_ = ui::TQZTreeView::ReDefine(kTreeId, dlg);
    tree_->nDlgCode = gui::DLGC_WANTALLKEYS;
    tree_->bKeyChar = Value::FromBlock(MakeNativeBlock([weak](Args a) {
      const auto tree = weak.lock();
      if (tree == nullptr) return Value();
      const int key = ToUpper(static_cast<char>(a[0].AsNumber(0)));
      // J or Return runs the selected listing but leaves the dialog open, whereas a double click
      // or the Run button closes it after Run answers true. S ends the dialog with 2. Handled keys
      // return false, and other keys return nil.
      if (key == 'J' || key == gui::VK_RETURN) {
        tree->Run();
        return Value::Logical(false);
      }
      if (key == 'S') {
        tree->dialog_->End(2);
        return Value::Logical(false);
      }
      return Value();
    }));
    tree_->bLDblClick = Value::FromBlock(MakeNativeBlock([weak](Args) {
      if (const auto tree = weak.lock(); tree != nullptr && tree->Run()) tree->dialog_->End(1);
      return Value();
    }));
    run_ = Button(kRun, "TI_RunInforme", "Ejecutar", [weak] {
      if (const auto tree = weak.lock(); tree != nullptr && tree->Run()) tree->dialog_->End(1);
    });
    leave_ = Button(kLeave, "PBMPEND1", "Salir", [weak] {
      if (const auto tree = weak.lock()) tree->dialog_->End(2);
    });

    ui::TDialog::ActivateOptions a;
    a.modal = !options_.modeless;
    a.centered = true;
    // The controls are built and the tree filled only when the dialog initialises, so the tree is
    // populated before it gets the focus. Returning false follows the dialog convention for having
    // set the focus itself.
    a.init = [weak](ui::TDialog& d) {
      const auto tree = weak.lock();
      if (tree == nullptr) return true;
      // These template controls are hidden when the template has them; ids the template lacks are
      // skipped.
      for (const int id : {412, 413, 414, 415, 416, 417, 418, 400, 91, 92, 93, 94}) {
        if (const gui::Hwnd h = gui::GetDlgItem(d.hWnd, id); h != 0) gui::ShowWindow(h, gui::SW_HIDE);
      }
      tree->Build();
      CallIfRegistered("TI_LGRAFICOFROMDICT",
                       {Value::Logical(false), Value::FromObject(d.shared_from_this())});
      tree->tree_->SetFocus();
      return false;
    };
    // Closing runs on every way the dialog closes, and returning true always allows the close.
    a.valid = [weak] {
      if (const auto tree = weak.lock()) tree->Closing();
      return true;
    };
    // A modeless dialog returns from Activate at once, so the object owns itself until Closing
    // drops that reference.
    if (options_.modeless) keep_alive_ = self;
    dialog_->Activate(a);
  }

 private:
  std::shared_ptr<ui::TBtnBmp> Button(int id, std::string_view picture, std::string_view text,
                                      std::function<void()> action) {
    auto button = std::make_shared<ui::TBtnBmp>();
    // Slot 0 holds the id, 1 the picture, 5 and 11 the text, 6 the action block and 7 the owning
    // dialog; the other slots stay empty.
    std::vector<Value> args(17);
    args[0] = Value::Int(id);
    args[1] = Value::Text(std::string(picture));
    args[5] = Value::Text(std::string(text));
    args[6] = Value::FromBlock(MakeNativeBlock([action = std::move(action)](Args) {
      action();
      return Value();
    }));
    args[7] = Value::FromObject(dialog_);
    args[11] = Value::Text(std::string(text));
    button->ReDefine(Args(std::span<Value>(args)));
    return button;
  }

  void Build() {
    // The three pictures must be added in the order of kImageClosed, kImageOpened and
    // kImageListing (0, 1, 2), because tree nodes refer to them by those indexes.
    images_ = gui::ImageList_Create(16, 13, gui::ILC_MASK, 3, 0);
    for (const char* name : {"TRI_CERRADO", "TRI_ABIERTO", "TRI_INFORME"}) {
      gui::ImageList_AddMasked(images_, Picture(name), 16777215);
    }
    tree_->SetImageList(images_);
    area_.SetOrder(1);
    area_.GoTop();
    if (area_.Eof()) {
      ui::MSGSTOP(Value::Text("No existen listados."), Value::Text("Atención"_w));
      return;
    }
    Grouping grouping;
    std::shared_ptr<ui::TTVItemQZ> first, second;
    for (; !area_.Eof(); area_.Skip(1)) {
      // Hidden records are skipped before Grouping sees them, so they neither start headings nor
      // count as codes.
      if (!Visible(area_)) continue;
      const Placement p = grouping.Next(area_);
      const std::string code = ListingField(area_, "CODIGO");
      if (p.new_first) {
        first = tree_->Add(Prompt(area_, "NIVEL1"), kImageClosed, kImageClosed, kImageOpened);
        second.reset();
      }
      if (p.new_second && first != nullptr) {
        second = first->Add(Prompt(area_, "NIVEL2"), kImageClosed, kImageClosed, kImageOpened);
        second->Cargo = Value::Text(std::string(kSecondLevel));
      }
      // The first visible record always sets new_first, so `first` exists for every listing. A
      // listing goes under the second heading only when one is open below the current first
      // heading.
      const auto& parent = p.under_second && second != nullptr ? second : first;
      if (parent != nullptr) {
        auto listing = parent->Add(Prompt(area_, "TITULO"), kImageListing, kImageListing,
                                   kImageListing);
        listing->Cargo = Value::Text(code);
      }
      // codes_ lists the keys of every visible listing. Run accepts only a node whose Cargo key is
      // among them, so headings are never run.
      codes_.push_back(Key(code));
    }
  }

  // Runs the selected listing; false when nothing ran the way the caller may close on.
  bool Run() {
    // The on-screen check happens only for a modeless tree whose options ask for it.
    if (options_.modeless && options_.check_screen && LHAYLISTADOSENPANTALLA()) {
      ui::MSGALERT(Value::Text("Cierre el listado en pantalla o el gráfico antes de continuar"_w),
                   Value::Text("Atención"_w));
      return false;
    }
    const auto selected = tree_->GetSelected();
    const std::string code =
        selected != nullptr && selected->Cargo.IsText() ? Key(selected->Cargo.AsText()) : "";
    if (code.empty() ||
        std::find(codes_.begin(), codes_.end(), code) == codes_.end()) {
      tree_->Refresh();
      return false;
    }
    // The area's state is saved, and Seek changes the order to 2, the code order. Both are
    // restored by GETSTATUS before returning, whatever happened.
    const Value place = ASETSTATUS(area_.alias());
    area_.SetOrder(2);
    if (area_.Seek(Value::Text(code), /*soft=*/false) &&
        CACCESOLISTADO(area_.alias())) {
      const std::string action(TrimBlanks(ListingField(area_, "FUNCION")));
      if (action.empty()) {
        ui::MSGINFO(Value::Text("Empty"));
      } else if (BlockRef block = expr::CompileBlock("{ || " + action + "}")) {
        block->Eval({});
      }
    } else if (area_.Found()) {
      ui::MSGSTOP(Value::Text("No dispone de permisos para ejecutar este listado."),
                  Value::Text(" Atención"_w));
    }
    GETSTATUS(area_.alias(), place);
    // The result is true whenever a known code was looked up, whether the listing ran, was denied
    // or was not found, so the double-click and Run paths then close the dialog.
    return true;
  }

  void Closing() {
    // Closing can be reached more than once through `valid`, and the flag makes only the first
    // call act.
    if (closed_) return;
    closed_ = true;
    if (ui::TMenuItem* item = MenuItemAt(menu_position_)) item->SetCheck(false);
    RESTOREVIEW(view_);
    CallIfRegistered("TI_LGRAFICOFROMDICT", {Value::Logical(true)});
    if (options_.end_objects) {
      run_->End();
      leave_->End();
      tree_->DeleteAll();
      gui::ImageList_Destroy(images_);
    }
    // This can drop the last reference to a modeless tree. The blocks that call Closing hold a
    // locked reference, so the object survives until they return.
    keep_alive_.reset();
  }

  ReportTreeOptions options_;
  db::WorkArea& area_;
  int view_ = 0;
  int menu_position_ = 0;
  std::shared_ptr<ui::TDialog> dialog_;
  std::shared_ptr<ui::TQZTreeView> tree_;
  std::shared_ptr<ui::TBtnBmp> run_, leave_;
  gui::HImageList images_ = 0;
  std::vector<std::string> codes_;
  bool closed_ = false;
  std::shared_ptr<ReportTree> keep_alive_;  // a modeless dialog outlives the call
};

}  // namespace report_tree

bool ARBOLDELISTADOS(const ReportTreeOptions& options) {
  using namespace report_tree;
  int position = 0;
  // When LCHKMENU refuses, nothing is opened. The function answers true on every path.
  if (!LCHKMENU(options.menu_name, &position)) return true;
  int view = 0;
  db::WorkArea* area = OpenCatalogue(options.table, /*exclusive=*/false, &view);
  if (area == nullptr) return true;
  // The menu item stays checked while the tree is open, and Closing unchecks it.
  if (ui::TMenuItem* item = MenuItemAt(position)) item->SetCheck(true);
  auto tree = std::make_shared<ReportTree>(options, *area, view, position);
  tree->Show(tree);
  return true;
}

bool CACCESOLISTADO(std::string_view alias, const Value& code, bool given_user, bool seek,
                    const Value& user) {
  using namespace report_tree;
  // The user is the one given, or otherwise the logged-in one. Both the supervisor and a true
  // LKUDREL are allowed without looking at the record.
  const std::string who = Key(given_user ? user.AsText() : CCODUSER().AsText());
  if (who == kSupervisorCode || LKUDREL().AsLogical(false)) return true;
  db::WorkArea* area = AreaNamed(alias);
  if (area == nullptr) return false;
  // Whatever the seek and field read do, the area's place is kept for the caller.
  KeepPlace kept(*area);
  if (seek) {
    // Without a code argument, the current record's CODIGO is sought. The sought text is trimmed
    // but not upper-cased.
    const Value wanted = code.IsText() ? code : FieldNamed(*area, "CODIGO");
    area->SetOrder(2);
    if (!area->Seek(Value::Text(std::string(TrimBlanks(wanted.AsText()))), /*soft=*/false)) {
      return false;
    }
  }
  // ACCESOS holds bare two-character user codes with no level; being present means allowed.
  // ACCESOS "01 05" becomes "0105", and user "05" is found at 2, so the answer is true.
  const std::string access = access_text::WithoutBlanks(ListingField(*area, "ACCESOS"));
  return access_text::FindSlot(access, who, 2) != std::string_view::npos;
}

namespace report_tree {

// The listing rights of one user: the catalogue's codes in code order with "2" or "0".
struct ListingRight {
  std::string code;
  char level = '0';
  // The record the right came from, which the save goes back to.
  uint32_t recno = 0;
};

// The catalogue's tree for the editor, by the tree's grouping rules: headings without value,
// listings with their code and the picture of their level.
std::shared_ptr<ui::TLinkList> EditorTree(db::WorkArea& area,
                                          const std::vector<ListingRight>& rights) {
  auto root = ui::TREEBEGIN();
  // depth counts the open TREEBEGIN levels, with the root at 1. close_to ends levels until only
  // `wanted` remain.
  int depth = 1;
  const auto close_to = [&depth](int wanted) {
    for (; depth > wanted; --depth) ui::TREEEND();
  };
  Grouping grouping;
  area.SetOrder(1);
  for (area.GoTop(); !area.Eof(); area.Skip(1)) {
    if (!Visible(area)) continue;
    const Placement p = grouping.Next(area);
    // Records A/X/L1, A/X/L2, B//L3 build like this. L1 opens A at depth 1, then level 2 with X,
    // then level 3 with L1. L2 adds only L2. L3 closes back to 1, adds B, and opens level 2 for
    // L3.
    if (p.new_first) {
      close_to(1);
      ui::_TREEITEM(Prompt(area, "NIVEL1"), kHeadingOpened, kHeadingClosed);
    }
    if (p.new_second) {
      close_to(2);
      if (depth < 2) {
        ui::TREEBEGIN();
        depth = 2;
      }
      ui::_TREEITEM(Prompt(area, "NIVEL2"), kHeadingOpened, kHeadingClosed);
    }
    const int level = p.under_second ? 3 : 2;
    if (depth < level) {
      ui::TREEBEGIN();
      ++depth;
    }
    const std::string code = Key(ListingField(area, "CODIGO"));
    char right = '0';
    // A code missing from rights shows '0'. When a code occurs twice, the last entry wins.
    for (const ListingRight& r : rights) {
      if (r.code == code) right = r.level;
    }
    auto node = ui::_TREEITEM(Prompt(area, "TITULO"));
    node->Cargo = Value::Text(code);
    ShowLevel(*node, right);
  }
  // The levels are closed back to the root, and the last TREEEND closes the root itself.
  close_to(1);
  ui::TREEEND();
  return root;
}

void SetRight(std::vector<ListingRight>& rights, ui::TTreeItem& node, char level) {
  // Headings carry no text Cargo and are left alone. Every right with the node's code is updated,
  // and the node's picture changes with it.
  if (!node.Cargo.IsText()) return;
  const std::string code(node.Cargo.AsText());
  for (ListingRight& r : rights) {
    if (r.code == code) {
      r.level = level;
      ShowLevel(node, level);
    }
  }
}

// Writes the user's rights into ACCESOS: a code added where the user is allowed and missing, his
// two characters taken out where he is denied and present, the blanks gone. Nothing is written
// when a text would not fit its field or a record cannot be locked.
bool SaveListingRights(db::WorkArea& area, const std::string& user,
                       const std::vector<ListingRight>& rights) {
  struct Change {
    uint32_t recno;
    std::string text;
  };
  std::vector<Change> changes;
  // All rights are checked and all new texts computed before anything is locked, so one listing
  // that overflows refuses the whole save with nothing written.
  const std::size_t room = FieldRoom(area, "ACCESOS");
  KeepPlace kept(area);
  for (const ListingRight& r : rights) {
    area.GoTo(r.recno);
    const std::string stored = ListingField(area, "ACCESOS");
    std::string text = access_text::WithoutBlanks(stored);
    const std::size_t slot = access_text::FindSlot(text, user, 2);
    // A level other than '2' or '0' leaves the text as it is. With user "03", room 4 and stored
    // "0102", allowing gives "010203" of 6 characters, and the save is refused.
    if (r.level == '2' && slot == std::string::npos) text += user;
    if (r.level == '0' && slot != std::string::npos) text.erase(slot, 2);
    if (text.size() > room) {
      ui::MSGSTOP(Value::Text(std::string("No caben más usuarios en los accesos del listado "_w) +
                              std::string(TrimBlanks(ListingField(area, "CODIGO"))) + " (" +
                              std::string(TrimBlanks(ListingField(area, "TITULO"))) +
                              std::string("). No se ha guardado ningún cambio."_w)),
                  Value::Text(" Atención"_w));
      return false;
    }
    // Only texts that differ from the stored one, trimmed, are written. A stored text with inner
    // blanks is therefore rewritten without them even when the rights are the same.
    if (text != TrimBlanks(stored)) changes.push_back({r.recno, std::move(text)});
  }
  std::vector<uint32_t> records;
  for (const Change& c : changes) records.push_back(c.recno);
  return WriteLockedRecords(area, records, [&](std::size_t i) {
    PutNamed(area, "ACCESOS", Value::Text(changes[i].text));
  });
}

}  // namespace report_tree

bool USRLISTADOS(const Value& users_browse, std::string_view users_alias, std::string_view table,
                 std::string_view title) {
  using namespace report_tree;
  const std::string user = ConfigurableUser(users_alias);
  if (user.empty()) return false;
  int view = 0;
  // The catalogue is opened exclusive for editing, and the view is restored on every path after it
  // opened.
  db::WorkArea* area = OpenCatalogue(table, /*exclusive=*/true, &view);
  if (area == nullptr) return false;
  std::vector<ListingRight> rights;
  // The rights list every record in code order, hidden listings included. Because the tree shows
  // only visible ones, hidden listings keep the level read here, even through allow-all or
  // deny-all.
  area->SetOrder(2);
  for (area->GoTop(); !area->Eof(); area->Skip(1)) {
    // The user is passed explicitly and the area is not moved, so each record's right is read
    // where it stands. A true LKUDREL makes every listing '2'.
    const bool allowed = CACCESOLISTADO(area->alias(), {}, true, false, Value::Text(user));
    rights.push_back({Key(ListingField(*area, "CODIGO")), allowed ? '2' : '0', area->RecNo()});
  }
  if (rights.empty()) {
    ui::MSGSTOP(Value::Text("No existen listados."), Value::Text(" Atención"_w));
    RESTOREVIEW(view);
    return false;
  }
  RightsDialog d;
  d.resource = kEditorDialog;
  d.title = title.empty() ? "Listados" : std::string(title);
  d.label = d.title;
  d.header = "Arbol desglose de listados";
  d.tree = EditorTree(*area, rights);
  // The all-listings buttons walk every tree node, and the single buttons change only the selected
  // node. Both capture rights and d by reference, which holds because Run is modal and returns
  // before they go out of scope.
  const auto every = [&rights, &d](char level) {
    return [&rights, &d, level](ui::TTreeItem*) {
      d.tree->Eval([&](ui::TTreeItem& node) { SetRight(rights, node, level); });
    };
  };
  const auto one = [&rights](char level) {
    return [&rights, level](ui::TTreeItem* node) {
      if (node != nullptr) SetRight(rights, *node, level);
    };
  };
  d.buttons = {{kAllowAll, every('2')}, {kDenyAll, every('0')},
               {kAllowOne, one('2')},   {kDenyOne, one('0')}};
  d.save = [&] { return SaveListingRights(*area, user, rights); };
  d.Run(users_browse);
  RESTOREVIEW(view);
  return true;
}

bool LHAYLISTADOSENPANTALLA() {
  const std::optional<Value> look = CallIfRegistered("LLOOK10");
  // Without a registered LLOOK10 answering true, no listing counts as shown.
  if (!look || !look->IsLogical() || !look->logical()) return false;
  const std::shared_ptr<ui::TWindow> main = MainWindow();
  if (main == nullptr) return false;
  // A non-empty tool list on the main window counts as a listing on screen.
  if (main->aTools.IsArray() && !main->aTools.array()->items.empty()) return true;
  auto* frame = dynamic_cast<ui::TMdiFrame*>(main.get());
  if (frame == nullptr || frame->oWndClient == nullptr) return false;
  bool shown = false;
  for (const gui::Hwnd child : frame->oWndClient->Children()) {
    // Every descendant of each MDI child is searched for a TWINOWN or TGRAPH class. Returning
    // !shown stops the enumeration at the first match.
    gui::EnumChildWindows(child, [&](gui::Hwnd h) {
      const std::string cls = ToUpper(gui::GetClassName(h));
      if (cls == "TWINOWN" || cls == "TGRAPH") shown = true;
      return !shown;
    });
    if (shown) break;
  }
  return shown;
}

void RegisterReportTreeFunctions(FunctionTable& table) {
  // Arguments: modeless, table (trimmed), menu name, title, whether to end the objects on close,
  // and whether to check for a listing on screen. Missing logicals default to false.
  table.Register("ARBOLDELISTADOS", [](Args a) {
    ReportTreeOptions o;
    o.modeless = a[0].AsLogical(false);
    if (a[1].IsText()) o.table = std::string(TrimBlanks(a[1].AsText()));
    if (a[2].IsText()) o.menu_name = std::string(a[2].AsText());
    if (a[3].IsText()) o.title = std::string(a[3].AsText());
    o.end_objects = a[4].AsLogical(false);
    o.check_screen = a[5].AsLogical(false);
    return Value::Logical(ARBOLDELISTADOS(o));
  });
  table.Register("CACCESOLISTADO", [](Args a) {
    return Value::Logical(CACCESOLISTADO(TrimBlanks(a[0].AsText()), a[1], a[2].AsLogical(false),
                                         a[3].AsLogical(false), a[4]));
  });
  table.Register("USRLISTADOS", [](Args a) {
    // The table defaults to "Listados" when it is not text. The title stays empty when not given,
    // and USRLISTADOS then uses "Listados".
    return Value::Logical(USRLISTADOS(a[0], TrimBlanks(a[1].AsText()),
                                      a[2].IsText() ? TrimBlanks(a[2].AsText()) : "Listados",
                                      a[3].IsText() ? a[3].AsText() : std::string_view()));
  });
  table.Register("LHAYLISTADOSENPANTALLA",
                 [](Args) { return Value::Logical(LHAYLISTADOSENPANTALLA()); });
  // Shows a[0] in an information box titled a[1] and returns nil.
  table.Register("M", [](Args a) {
    ui::MSGINFO(a[0], a[1]);
    return Value();
  });
}

}  // namespace xb::framework
