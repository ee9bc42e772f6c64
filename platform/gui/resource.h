// Resources: dialog templates, bitmaps, icons, menus and string tables, written in our resource
// script (a text close to Windows' .rc; grammar in README.md, "Resource scripts") and compiled
// into the program: the build embeds the script and the files it names as byte arrays
// (resources.cmake, xb_embed_resources), and the program hands them to SetExecutableResources at
// start-up, where they are parsed and every picture decoded once.
//
// As on Windows, resources are found in the current resource module: the executable's own, unless
// a resource library has been set (SetResourceLibrary). Names compare without regard to case; a
// name "#123" is the number 123.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gui/bitmap.h"
#include "platform/gui/geometry.h"

namespace xb::gui {

// A resource's name: a number (id >= 0) or a text.
struct ResourceName {
  int id = -1;
  std::string name;  // upper case, Windows-1252; empty for a number

  ResourceName() = default;
  ResourceName(int number) : id(number) {}                  // NOLINT: implicit on purpose
  ResourceName(std::string_view text);                      // NOLINT: "#12" is the number 12
  ResourceName(const char* text) : ResourceName(std::string_view(text)) {}  // NOLINT
  bool is_number() const { return id >= 0; }
  std::string ToString() const;  // "12" or the name
  auto operator<=>(const ResourceName&) const = default;
};

struct DialogItem {
  std::string class_name;   // as written: "Button", "Static", "Edit", "TBitmap"... (upper-cased
                            // for the standard classes: BUTTON, STATIC, EDIT, COMBOBOX, LISTBOX,
                            // SCROLLBAR)
  int id = 0;
  std::string caption;      // Windows-1252
  std::uint32_t style = 0;  // WS_CHILD | WS_VISIBLE always included, as for Windows templates
  std::uint32_t ex_style = 0;
  Rect rect;                // dialog units: {x, y, x + cx, y + cy}
};

struct DialogTemplate {
  ResourceName name;
  std::string caption;          // Windows-1252
  std::string font_face;        // empty: the system font
  int font_points = 0;
  int font_weight = 400;
  bool font_italic = false;
  std::uint32_t style = 0;
  std::uint32_t ex_style = 0;
  std::string class_name;
  ResourceName menu;            // id -1 and empty name: none
  Rect rect;                    // dialog units
  std::vector<DialogItem> items;

  // The font height in pixels that Windows gives the template's font: -(points x 96 / 72).
  int FontHeight() const;
  // Horizontal and vertical base units of the template's font (the system font's 8 x 16 when it
  // names none).
  Size BaseUnits() const;
  // Dialog units to pixels with the template's base units (Windows MapDialogRect).
  Rect ToPixels(const Rect& dialog_units) const;
};

// Rounds as Windows' MulDiv: a x b / c to the nearest integer.
int MulDiv(int a, int b, int c);
// Dialog units to pixels for base units `base`: x by base.cx / 4, y by base.cy / 8.
Rect MapDialogRect(const Rect& dialog_units, Size base);

// Menu flags, Windows numbers (MF_*).
constexpr unsigned kMfGrayed = 0x1;
constexpr unsigned kMfDisabled = 0x2;
constexpr unsigned kMfChecked = 0x8;
constexpr unsigned kMfPopup = 0x10;
constexpr unsigned kMfMenuBarBreak = 0x20;
constexpr unsigned kMfMenuBreak = 0x40;
constexpr unsigned kMfSeparator = 0x800;
constexpr unsigned kMfHelp = 0x4000;

struct MenuItemTemplate {
  std::string text;  // Windows-1252; "&" marks the accelerator
  int id = 0;
  unsigned flags = 0;
  std::vector<MenuItemTemplate> items;  // a popup's items
};

struct MenuTemplate {
  ResourceName name;
  std::vector<MenuItemTemplate> items;
};

// A file that a script names, as the build embedded it.
struct EmbeddedFile {
  const char* name;
  const unsigned char* bytes;
  std::size_t size;
};
// What xb_embed_resources generates: the script and its files.
struct EmbeddedResources {
  const char* module_name;
  const unsigned char* script;
  std::size_t script_size;
  const EmbeddedFile* files;
  std::size_t file_count;
};

class ResourceModule {
 public:
  // Parses a script; `read_file` gives the bytes of a file the script names (nullopt: missing).
  // Fails with "name:line: what is wrong" for a script error, a missing or damaged picture.
  using FileReader = std::function<std::optional<std::string>(std::string_view file)>;
  struct ParseResult;
  static ParseResult Parse(std::string module_name, std::string_view script_utf8,
                           const FileReader& read_file);
  static ParseResult FromEmbedded(const EmbeddedResources& embedded);
  // A resource library on disk: the script file; the files it names are relative to its folder.
  static ParseResult LoadLibrary(const std::string& script_path);
  // One module holding the resources of several (each area of a program keeps its own script).
  // Fails with "name: dialog 20013 in both a and b" when two modules hold one resource.
  static ParseResult Merge(std::string module_name,
                           const std::vector<std::shared_ptr<const ResourceModule>>& modules);

  const std::string& name() const { return name_; }

  // nullptr when absent.
  const DialogTemplate* FindDialog(const ResourceName& name) const;
  // Every dialog template of the module, in name order.
  std::vector<const DialogTemplate*> Dialogs() const;
  const MenuTemplate* FindMenu(const ResourceName& name) const;
  // A new bitmap (the caller may draw into it); nullptr when absent.
  BitmapPtr LoadBitmap(const ResourceName& name) const;
  IconPtr LoadIcon(const ResourceName& name) const;
  // The string of that id; nullopt when absent.
  std::optional<std::string> LoadString(int id) const;
  // The bytes of a resource of a type of the program's own ("HTML": `19999 HTML "page.htm"`),
  // the type compared without regard to case; nullopt when absent.
  std::optional<std::string> LoadData(std::string_view type, const ResourceName& name) const;

 private:
  friend class ScriptParser;
  std::string name_;
  std::map<ResourceName, DialogTemplate> dialogs_;
  std::map<ResourceName, MenuTemplate> menus_;
  std::map<ResourceName, BitmapPtr> bitmaps_;
  std::map<ResourceName, IconPtr> icons_;
  std::map<int, std::string> strings_;
  std::map<std::pair<std::string, ResourceName>, std::string> data_;  // {upper-case type, name}
};

struct ResourceModule::ParseResult {
  std::shared_ptr<const ResourceModule> module;
  std::string error;
  bool ok() const { return module != nullptr; }
};

// The executable's resources (set once at start-up) and the resource library (nullptr: none).
void SetExecutableResources(std::shared_ptr<const ResourceModule> module);
// Returns the library that was set before.
std::shared_ptr<const ResourceModule> SetResourceLibrary(std::shared_ptr<const ResourceModule> lib);
// The library when one is set, else the executable's module (an empty module when none).
const ResourceModule& CurrentResourceModule();

// Lookups in the current resource module.
const DialogTemplate* FindDialogTemplate(const ResourceName& name);
BitmapPtr LoadBitmap(const ResourceName& name);
IconPtr LoadIcon(const ResourceName& name);
std::optional<std::string> LoadString(int id);
const MenuTemplate* FindMenuTemplate(const ResourceName& name);
std::optional<std::string> LoadResourceData(std::string_view type, const ResourceName& name);

}  // namespace xb::gui
