/*
 * Turns report output into HTML pages in a per-user temporary folder. TQZWeb prepares that folder
 * and a DBF work table indexed on document, page, row and column. Report items reach the table
 * through WebReportOutput, the kit's ReportOutput adapter, which appends each page in one write
 * and rebuilds the index at End, or one at a time through AddItem. GeneratePages then walks the
 * table in runs of document and page. For each run it writes placeholder pages, navigation, a head
 * with font styles and one positioned paragraph per item, buffered and written when the page
 * finishes. Activate follows generation with mailing or SetUbication; End closes files, restores
 * the view and erases the table; Class and RegisterWebReportFunctions expose all of it by name.
 */
#include "framework/menus/web_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "framework/data/dialogs/by_name.h"
#include "framework/data/logged_user.h"
#include "framework/data/startup.h"
#include "framework/data/views.h"
#include "framework/menus/web_destination.h"
#include "framework/menus/web_text.h"
#include "platform/db/index_order.h"
#include "platform/db/table_commands.h"
#include "platform/db/workarea.h"
#include "platform/gui/message.h"
#include "platform/gui/resource.h"
#include "platform/gui/window.h"
#include "platform/kit/dll_call.h"
#include "platform/kit/font.h"
#include "platform/kit/lz_copy.h"
#include "platform/kit/print_device.h"
#include "platform/kit/printer.h"
#include "platform/kit/report.h"
#include "platform/os/env.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/number_format.h"
#include "platform/xbase/text.h"
#include "ui/kit/meter.h"
#include "ui/window/dialog.h"

namespace xb::framework {
namespace {

using namespace xb::literals;

// WH and WH_NAV end their lines with CR LF, so the pages get Windows line endings on any host.
constexpr const char* kCrLf = "\r\n";
// Tag and key of the work table's index: each number is turned into five characters, so text order
// matches numeric order for values of up to five digits, such as coordinates in tenths of a
// millimetre up to 2970.
constexpr const char* kWorkTableTag = "DbfHtml";
constexpr const char* kWorkTableKey =
    "Str(Document,5 ) + Str(Page,5 ) + Str(Row,5 ) + Str(Col,5 )";
// Resource name of the progress dialog, and the control id of the meter inside that dialog.
constexpr const char* kProgressTemplate = "HTMLGENERATION";
constexpr int kProgressMeter = 102;
// The report output's resolution: a unit is a tenth of a millimetre.
constexpr int kWebOutputDpi = 254;

// Holds the base folder set through CWEBPATHTMP in a function-local static; while it is empty, the
// default base is used.
std::string& WebBaseSetting() {
  static std::string base;
  return base;
}

// The tick count as `digits` digits: left-padded with zeros, or cut to its first digits.
std::string TickDigits(uint64_t tick, size_t digits) {
  // For example, tick 123 with 5 digits gives "00123", and tick 1234567 gives "12345", so ticks
  // close together can give the same text.
  std::string text = std::to_string(tick);
  if (text.size() < digits) text.insert(0, digits - text.size(), '0');
  return text.substr(0, digits);
}

// Zero-pads to `width` and keeps wider numbers whole: Padded(3, 2) is "03", Padded(12, 5) is
// "00012" and Padded(123, 2) is "123".
std::string Padded(int n, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*d", width, n);
  return buffer;
}

// A CSS length in millimetres with six decimals: 12.5 becomes "12.500000mm".
std::string Mm(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.6fmm", value);
  return buffer;
}

// Reads the colour with red in the low byte, then green, then blue: 0x0000FF gives "RGB( 255,0,0)"
// and 0xFF0000 gives "RGB( 0,0,255)".
std::string RgbText(int colour) {
  const auto c = static_cast<uint32_t>(colour);
  return "RGB( " + std::to_string(c & 0xFF) + "," + std::to_string((c >> 8) & 0xFF) + "," +
         std::to_string((c >> 16) & 0xFF) + ")";
}

// The logged user's code with blanks trimmed, or empty when the code is not text.
std::string UserCode() {
  const Value code = CCODUSER();
  return code.IsText() ? std::string(TrimBlanks(code.text())) : std::string();
}

// A path that cannot be resolved counts as missing.
bool WindowsFileExists(const std::string& windows_path) {
  const auto path = os::ResolvePath(windows_path);
  return path.ok() && os::CurrentEnv().FileExists(*path);
}

// Returns the resolve error when the path cannot be resolved, and otherwise the result of erasing
// the file.
os::Status EraseWindowsFile(const std::string& windows_path) {
  const auto path = os::ResolvePath(windows_path);
  if (!path.ok()) return path.status();
  return os::EraseFile(*path);
}

// A user folder the program may write, as a Windows path with its backslash.
std::string DefaultWebBase() {
  std::string folder = os::UserCacheFolder("ledgora");
  if (folder.empty()) {
    // TMPDIR is taken only when it holds an absolute path; anything else falls back to /tmp.
    const char* tmp = std::getenv("TMPDIR");
    folder = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
  }
  return WithTrailingBackslash(os::WindowsPathOf(folder));
}

// One row of a table structure array, in the order name, type, width, decimals, as ASTRUQZWEB and
// ASTRU2QZWEB list them.
Value FieldRow(const char* name, const char* type, int width, int decimals) {
  return Value::NewArray(
      {Value::Text(name), Value::Text(type), Value::Int(width), Value::Int(decimals)});
}

// Asks a registered TI_NSIZE for the size when one exists and answers with a number; otherwise the
// absolute height is rounded, so -9.6 gives 10.
int TiNSize(double height) {
  if (auto size = CallIfRegistered("TI_NSIZE", {Value::Num(height)}); size && size->IsNumber()) {
    return static_cast<int>(size->AsNumber());
  }
  return static_cast<int>(std::lround(std::fabs(height)));
}

// The report engine's pages written into the work table.
class WebReportOutput final : public kit::ReportOutput {
 public:
  // measure_ is a nameless print device at the same 254 dpi, used only to measure text and line
  // heights.
  explicit WebReportOutput(TQZWeb& web)
      : web_(web), measure_("", kWebOutputDpi) {}

  int Dpi() const override { return kWebOutputDpi; }
  // Sizes are in tenths of a millimetre: portrait A4 is 2100 wide and 2970 high, and landscape
  // swaps the two.
  int PageWidth() const override { return landscape_ ? kA4High : kA4Wide; }
  int PageHeight() const override { return landscape_ ? kA4Wide : kA4High; }
  bool Landscape() const override { return landscape_; }
  void SetLandscape(bool landscape) override { landscape_ = landscape; }
  int TextWidth(std::string_view text, const gui::Font& font) const override {
    return measure_.TextWidth(text, font);
  }
  int LineHeight(const gui::Font& font) const override { return measure_.TextHeight(font); }
  // Text and Rule stamp each item with web_.nPage, so the page number of an item is whatever value
  // the start of its page leaves there.
  void StartPage() override { web_._StartPage(); }
  // A page's items go in with one write; the index is built once, at the end.
  void EndPage() override {
    // Once any page fails to append, failed_ stays set until End reports it; items_ is cleared
    // either way, so a failed page is not written again.
    if (!web_.AppendItems(items_)) failed_ = true;
    items_.clear();
  }
  // Row and col keep the raw units (tenths of a millimetre), while top and left hold millimetres:
  // y = 455 gives row 455 and top 45.5.
  void Text(int x, int y, std::string_view text, const gui::Font& font) override {
    WebItem item;
    item.page = web_.nPage;
    item.kind = kWebText;
    item.data = std::string(text);
    item.row = y;
    item.col = x;
    item.top = y / 10.0;
    item.left = x / 10.0;
    item.font = FontId(font);
    items_.push_back(std::move(item));
  }
  // The rule lies at the middle of the font's line. For y = 100 and a line height of 45, the
  // integer half is 22, so both top and bottom are (100 + 22) / 10 = 12.2 mm.
  void Rule(int x1, int x2, int y, const gui::Font& font) override {
    WebItem item;
    item.page = web_.nPage;
    item.kind = kWebLine;
    item.row = y;
    item.col = x1;
    const double middle = (y + LineHeight(font) / 2) / 10.0;
    item.top = item.bottom = middle;
    item.left = x1 / 10.0;
    item.right = x2 / 10.0;
    item.grosor = 1;
    items_.push_back(std::move(item));
  }
  // Calling EndPage here flushes items drawn after the last EndPage; when there are none,
  // AppendItems sees an empty list and succeeds. Orientation is copied to web_, and the index is
  // rebuilt once over all pages.
  os::Status End() override {
    EndPage();
    web_.lApaisado = landscape_;
    if (failed_ || !web_.IndexItems()) {
      return os::Status::Error(os::OsError::kWriteFault, web_.cHTMLDir + web_.cHTMLDbf,
                               "the report's items could not be written into the work table");
    }
    return os::Status::Ok();
  }

 private:
  // A4 in tenths of a millimetre.
  static constexpr int kA4Wide = 2100;
  static constexpr int kA4High = 2970;

  // Fonts are matched by a text key of face, height, weight and italic. A new font gets id count +
  // 1 and class FNT_<id>, and its size in points is |height| × 72 / 254: height 35 gives 9.92,
  // rounded to 10. The colour is 0.
  int FontId(const gui::Font& font) {
    const gui::LogFont& lf = font.log_font();
    for (const WebFont& f : web_.acFonts) {
      if (f.handle.IsText() && f.handle.text() == Key(lf)) return f.id;
    }
    WebFont entry;
    entry.id = static_cast<int>(web_.acFonts.size()) + 1;
    entry.handle = Value::Text(Key(lf));
    entry.face = lf.face;
    entry.size = static_cast<int>(std::lround(std::abs(lf.height) * 72.0 / kWebOutputDpi));
    entry.bold = lf.weight > 400;
    entry.italic = lf.italic;
    entry.color = Value::Int(0);
    entry.class_name = "FNT_" + std::to_string(entry.id);
    web_.acFonts.push_back(entry);
    return entry.id;
  }
  // For example "Arial|35|700|i", or "Arial|35|400|" when not italic. These text handles never
  // match the numeric handles that Select2Font stores.
  static std::string Key(const gui::LogFont& lf) {
    return lf.face + "|" + std::to_string(lf.height) + "|" + std::to_string(lf.weight) + "|" +
           (lf.italic ? "i" : "");
  }

  TQZWeb& web_;
  kit::PrintDevice measure_;
  bool landscape_ = false;
  std::vector<WebItem> items_;
  bool failed_ = false;
};

}  // namespace

// Structure of the work table: 26 fields. Coordinates carry six decimals; DATA holds up to 200
// characters of text, or an image name.
Value ASTRUQZWEB() {
  return Value::NewArray({
      FieldRow("DOCUMENT", "N", 16, 0),    FieldRow("PAGE", "N", 16, 0),
      FieldRow("TDATA", "N", 2, 0),        FieldRow("DATA", "C", 200, 0),
      FieldRow("ROW", "N", 16, 6),         FieldRow("COL", "N", 16, 6),
      FieldRow("TOP", "N", 16, 6),         FieldRow("LEFT", "N", 16, 6),
      FieldRow("BOTTOM", "N", 16, 6),      FieldRow("RIGHT", "N", 16, 6),
      FieldRow("HEIGHT", "N", 16, 6),      FieldRow("WIDTH", "N", 16, 6),
      FieldRow("ADJUST", "C", 1, 0),       FieldRow("NFONT", "N", 3, 0),
      FieldRow("FONT", "C", 100, 0),       FieldRow("FONTSIZE", "N", 3, 0),
      FieldRow("BOLD", "L", 1, 0),         FieldRow("ITALIC", "L", 1, 0),
      FieldRow("COLOR", "N", 10, 0),       FieldRow("GROSOR", "N", 3, 0),
      FieldRow("ESTILO", "N", 3, 0),       FieldRow("FILL", "L", 1, 0),
      FieldRow("MAXLENGTH", "N", 16, 6),   FieldRow("LINESPACING", "N", 16, 6),
      FieldRow("CHARSPACING", "N", 16, 6), FieldRow("STRETCH", "L", 1, 0),
  });
}

// A second structure of eight fields: page, row and column as five-digit numbers, a 255-character
// value, and class, alignment and colour texts.
Value ASTRU2QZWEB() {
  return Value::NewArray({FieldRow("PAGE", "N", 5, 0), FieldRow("ROW", "N", 5, 0),
                          FieldRow("COL", "N", 5, 0), FieldRow("VALUE", "C", 255, 0),
                          FieldRow("CLASS", "C", 15, 0), FieldRow("ALIGN", "C", 10, 0),
                          FieldRow("CLRTEXT", "C", 10, 0), FieldRow("CLRBACK", "C", 10, 0)});
}

// A given base replaces the stored one: an empty text clears it, so the default base is used
// again, and any other text gains a trailing backslash. Passing "C:\Out" stores "C:\Out\". Without
// an argument the stored base is only read.
std::string CWEBPATHTMP(std::optional<std::string> base) {
  if (base) WebBaseSetting() = base->empty() ? std::string() : WithTrailingBackslash(*base);
  return WebBaseSetting().empty() ? DefaultWebBase() : WebBaseSetting();
}

std::string_view MakerWebAddress() { return "https://www.ledgora.es"; }

// Either slash counts as an ending: "C:\A" becomes "C:\A\", "C:/A/" is unchanged, and an empty
// folder becomes "\".
std::string WithTrailingBackslash(std::string folder) {
  if (folder.empty() || (folder.back() != '\\' && folder.back() != '/')) folder += '\\';
  return folder;
}

// CSS rule lines for a button class with the given padding, one element per line, as BeginHead
// writes them through WH.
std::vector<std::string> WebButtonStyle(std::string_view name, std::string_view padding) {
  return {" ." + std::string(name) + " ",
          " { ",
          " font-family: 'MS Sans Serif'; ",
          " font-size: xx-small; ",
          " font-weight: lighter; ",
          " color: black; ",
          " background: #D7D3CA; ",
          " cursor: hand; ",
          " border: 1px double; ",
          " padding: " + std::string(padding) + "; ",
          " } "};
}

// Wraps each string as a text value, keeping their order.
Value TextList(const std::vector<std::string>& items) {
  std::vector<Value> values;
  values.reserve(items.size());
  for (const std::string& s : items) values.push_back(Value::Text(s));
  return Value::NewArray(std::move(values));
}

// The order is id, handle, face, size, bold, italic, color, class, which is how acFonts reads by
// name.
Value WebFont::AsArray() const {
  return Value::NewArray({Value::Int(id), handle, Value::Text(face), Value::Int(size),
                          Value::Logical(bold), Value::Logical(italic), color,
                          Value::Text(class_name)});
}

// The result of Setup is not returned, so callers learn of a failure through Ok() or lOk.
std::shared_ptr<TQZWeb> TQZWeb::New(std::string_view title, bool landscape, bool document_based) {
  auto web = std::make_shared<TQZWeb>();
  web->Setup(title, landscape, document_based);
  return web;
}

// Resets the object's state, builds the output folder, checks that a file can be created and
// erased there, and only then creates the work table. lOk is left false if any of these steps
// fails.
bool TQZWeb::Setup(std::string_view title, bool landscape, bool document_based) {
  cHTMLFile = "P";
  cTitle = title.empty() ? std::string("Título"_w) : std::string(title);
  lApaisado = landscape;
  aImages.clear();
  nPage = 0;
  nDocument = 0;
  lDocumentBased = document_based;
  lOk = false;
  const std::string user = UserCode();
  // A user code that cannot be part of a folder's name leaves the output unusable.
  if (user.empty() || os::IsPlainName(user)) {
    // For a base of "C:\Tmp\" and user code "U1", the folder is "C:\Tmp\~HTMLU1\".
    cHTMLDir = CWEBPATHTMP() + "~HTML" + user + "\\";
    const auto folder = os::ResolvePath(cHTMLDir);
    if (folder.ok() && os::CreateFolders(*folder).ok()) {
      const std::string probe = cHTMLDir + "~Test.HTM";
      // The probe creates an empty ~Test.HTM and erases it, so lOk needs both creating and erasing
      // to work.
      lOk = WritePageFile(probe, "") && EraseWindowsFile(probe).ok();
    }
  }
  if (lOk) lOk = CreateWorkTable();
  std::string current;
  // A first call with size 0 only shows whether there is a current directory. The second call
  // fills a 1024-character buffer, and a length outside that buffer leaves the text empty. End
  // restores this directory.
  if (GETCURRENTDIRECTORY(0, current) > 0) {
    current.assign(1024, '\0');
    const int length = GETCURRENTDIRECTORY(static_cast<int>(current.size()), current);
    current.resize(length > 0 && length < static_cast<int>(current.size()) ? length : 0);
  }
  cCurDir = current;
  return lOk;
}

// The table's name is "T" plus five tick digits. The table is created from ASTRUQZWEB, opened
// exclusively as a view whose number goes into nHTMLView, and indexed on the document, page, row
// and column key. Any failure returns false.
bool TQZWeb::CreateWorkTable() {
  // A free name: the tick count, then the numbers after it (a still clock draws the same
  // count again).
  uint64_t tick = os::CurrentClock().TickMillis();
  for (;; ++tick) {
    cHTMLDbf = "T" + TickDigits(tick, 5);
    if (!WindowsFileExists(cHTMLDir + cHTMLDbf + ".Dbf")) break;
  }
  std::vector<db::FieldSpec> fields;
  if (!db::StructureFromArray(ASTRUQZWEB(), fields) ||
      !db::Areas().Create(cHTMLDir + cHTMLDbf + ".Dbf", fields)) {
    return false;
  }
  VIEWBEGIN();
  ViewAddOptions where;
  where.path = cHTMLDir;
  // VIEWADD fills aHTMLDbfs with the alias that WorkTable later looks up.
  VIEWADD(cHTMLDbf, &aHTMLDbfs, {}, "EXCLUSIVE", where);
  nHTMLView = NOPENVIEW();
  if (nHTMLView == 0) return false;
  db::WorkArea* table = WorkTable();
  if (table == nullptr) return false;
  db::IndexOnSpec index;
  index.tag = kWorkTableTag;
  index.key = kWorkTableKey;
  return db::IndexOn(*table, index).ok();
}

// Null until a view is open and its alias is known, or when no area has that alias; every caller
// checks for null.
db::WorkArea* TQZWeb::WorkTable() const {
  if (nHTMLView == 0 || aHTMLDbfs.empty()) return nullptr;
  const int area = db::Areas().AreaOf(aHTMLDbfs);
  return area > 0 ? db::Areas().At(area) : nullptr;
}

namespace {

// The fields of an item as the work table stores them.
std::vector<std::pair<int, Value>> ItemFields(const WebItem& item) {
  return {
      {kWebDocument, Value::Int(item.document)}, {kWebPage, Value::Int(item.page)},
      {kWebTData, Value::Int(item.kind)},        {kWebData, Value::Text(item.data)},
      {kWebRow, Value::Num(item.row)},           {kWebCol, Value::Num(item.col)},
      {kWebTop, Value::Num(item.top)},           {kWebLeft, Value::Num(item.left)},
      {kWebBottom, Value::Num(item.bottom)},     {kWebRight, Value::Num(item.right)},
      {kWebHeight, Value::Num(item.height)},     {kWebWidth, Value::Num(item.width)},
      {kWebNFont, Value::Int(item.font)},        {kWebColor, Value::Int(item.color)},
      {kWebGrosor, Value::Int(item.grosor)},     {kWebFill, Value::Logical(item.fill)},
  };
}

}  // namespace

// Appends a blank record and then writes every field, going on after a failed write, so the record
// gets all the fields it can. Returns false if any write failed.
bool TQZWeb::AddItem(const WebItem& item) {
  db::WorkArea* table = WorkTable();
  if (table == nullptr || !table->Append()) return false;
  bool stored = true;
  for (const auto& [field, value] : ItemFields(item)) {
    stored = table->PutField(field, value) && stored;
  }
  return stored;
}

// Each record is built in memory from the table's blank record image, and all of them are appended
// in one call. A field that cannot be set stops the method before anything is appended, and an
// empty list returns true without writing.
bool TQZWeb::AppendItems(const std::vector<WebItem>& items) {
  db::WorkArea* table = WorkTable();
  if (table == nullptr) return false;
  const std::string blank = table->table().BlankRecord();
  std::string records;
  records.reserve(blank.size() * items.size());
  for (const WebItem& item : items) {
    std::string record = blank;
    for (const auto& [field, value] : ItemFields(item)) {
      if (!table->table().SetValue(field, value, record).ok()) return false;
    }
    records += record;
  }
  return records.empty() || table->AppendRecords(records);
}

// Rebuilds the table's orders after the bulk appends, which AppendItems does not index.
bool TQZWeb::IndexItems() {
  db::WorkArea* table = WorkTable();
  return table != nullptr && table->RebuildOrders();
}

// nTipo 2 makes GeneratePages take the orientation from the report and use nPage as the page
// total. The output keeps a reference to this object, which must outlive it.
std::unique_ptr<kit::ReportOutput> TQZWeb::MakeReportOutput() {
  nTipo = 2;
  return std::make_unique<WebReportOutput>(*this);
}

// When a device is set, it must also have a device context.
bool TQZWeb::Ok() const { return lOk && (oDevice == nullptr || oDevice->hDC() != 0); }

// Closes both file handles and marks them as closed. Restores the view and erases the table's DBF
// and CDX unless lDebug is set, then removes the folder and goes back to the directory saved by
// Setup.
void TQZWeb::End() {
  for (int* handle : {&hHTMLFile, &hHTMLNavigator}) {
    if (*handle != kNoWebFile) kit::CloseFileHandle(*handle);
    *handle = kNoWebFile;
  }
  lCreated = false;
  if (nHTMLView != 0) {
    RESTOREVIEW(nHTMLView);
    nHTMLView = 0;
    if (!lDebug) {
      EraseWindowsFile(cHTMLDir + cHTMLDbf + ".Dbf");
      EraseWindowsFile(cHTMLDir + cHTMLDbf + ".Cdx");
    }
  }
  if (!cHTMLDir.empty()) {
    if (const auto folder = os::ResolvePath(cHTMLDir); folder.ok()) {
      os::CurrentEnv().RemoveFolder(*folder);  // only when empty
    }
  }
  if (!cCurDir.empty()) SETCURRENTDIRECTORY(cCurDir);
}

// ---- Fonts ------------------------------------------------------------------------------------

const WebFont& TQZWeb::Select2Font(const kit::TFont& font, const Value& color) {
  const Value handle = Value::Int(reinterpret_cast<intptr_t>(font.hFont().get()));
  for (const WebFont& f : acFonts) {
    if (f.handle.IsNumber() && f.handle.AsNumber() == handle.AsNumber()) return f;
  }
  const double per_point =
      oDevice != nullptr && oDevice->nLogPixelY() > 0 ? oDevice->nLogPixelY() / 72.0 : 1.0;
  WebFont entry;
  entry.id = static_cast<int>(acFonts.size()) + 1;
  entry.handle = handle;
  entry.face = font.cFaceName();
  entry.size = TiNSize(font.nHeight() / per_point);
  entry.bold = font.lBold();
  entry.italic = font.hFont() != nullptr && font.hFont()->log_font().italic;
  entry.color = color;
  entry.class_name = "FNT_" + std::to_string(entry.id);
  acFonts.push_back(entry);
  return acFonts.back();
}

// Font ids are the font number + 6. The face, size, style and colour default to Arial at size 10
// and are read from the fonts table's record when a seek on the number finds it; the table's
// position is restored afterwards. The previous device font is kept in nSavTipoFont.
void TQZWeb::SelectFont(std::string_view fonts_alias, int font, const Value& handle) {
  WebFont entry;
  entry.id = font + 6;
  entry.handle = handle;
  entry.face = "Arial";
  entry.size = TiNSize(10);
  entry.color = Value::Logical(false);
  const int area = db::Areas().AreaOf(fonts_alias);
  if (db::WorkArea* fonts = area > 0 ? db::Areas().At(area) : nullptr; fonts != nullptr) {
    const auto position = fonts->Save();
    if (fonts->Seek(Value::Int(font), false)) {
      auto field = [fonts](std::string_view name) {
        const int i = fonts->FieldIndex(name);
        return i >= 0 ? fonts->GetField(i) : Value();
      };
      entry.face = std::string(TrimBlanks(field("CFACENAME").AsText()));
      entry.size = TiNSize(field("NHEIGHT").AsNumber(10));
      entry.bold = field("LBOLD").AsLogical(false);
      entry.italic = field("LITALIC").AsLogical(false);
      entry.color = field("NCOLOR");
    }
    fonts->Restore(position);
  }
  entry.class_name = "FNT_" + std::to_string(entry.id);
  // The duplicate check skips the first six entries, so only ids added after them are compared.
  const bool known = std::any_of(acFonts.begin() + std::min<size_t>(6, acFonts.size()),
                                 acFonts.end(), [&](const WebFont& f) { return f.id == entry.id; });
  if (!known) acFonts.push_back(entry);
  nSavTipoFont = device_font_;
  device_font_ = entry.id;
}

// Searches from the end, so the latest entry with an id wins. An unknown id falls back to the
// first font, and an empty list gives nullopt.
std::optional<WebFont> TQZWeb::GetFont(int id) const {
  for (auto it = acFonts.rbegin(); it != acFonts.rend(); ++it) {
    if (it->id == id) return *it;
  }
  if (acFonts.empty()) return std::nullopt;
  return acFonts.front();
}

// ---- Page files -------------------------------------------------------------------------------

bool TQZWeb::WritePageFile(const std::string& windows_path, std::string_view contents) {
  const auto path = os::ResolvePath(windows_path);
  if (!path.ok()) return false;
  os::OpenOptions options;
  options.access = os::Access::kReadWrite;
  options.share = os::Share::kExclusive;
  options.disposition = os::Disposition::kCreateAlways;
  auto file = os::CurrentEnv().Open(*path, options);
  if (!file.ok()) return false;
  return contents.empty() || (*file)->Write(contents).ok();
}

// In document mode, a document number from 1 to the count uses that document's own folder;
// anything else uses cHTMLDir.
std::string TQZWeb::FolderOf(int document) const {
  if (lDocumentBased && document >= 1 && document <= static_cast<int>(aDocuments.size())) {
    return aDocuments[document - 1].cTempDir;
  }
  return cHTMLDir;
}

// With cHTMLFile "P", document 1 and page 3, the name is "P0100003.HTM".
std::string TQZWeb::cPage(int document, int page, bool with_folder) const {
  std::string name = cHTMLFile + Padded(document, 2) + Padded(page, 5) + ".HTM";
  return with_folder ? FolderOf(document) + name : name;
}

// Text goes to the page buffer only while a page file is open, and is dropped otherwise;
// FinishPage writes the buffer.
void TQZWeb::WH(std::string_view text, bool new_line) {
  if (!lCreated) return;
  page_buffer_ += text;
  if (new_line) page_buffer_ += kCrLf;
}

// Each call adds one line; the text is dropped while no navigator file is open.
void TQZWeb::WH_NAV(std::string_view text) {
  if (hHTMLNavigator == kNoWebFile) return;
  navigator_buffer_ += text;
  navigator_buffer_ += kCrLf;
}

namespace {

// Creates (or empties) a page or navigator file for writing and takes it into the kit's file
// handles; -1 when it cannot be created.
int CreateHtmlFile(const std::string& windows_path) {
  const auto path = os::ResolvePath(windows_path);
  if (!path.ok()) return kNoWebFile;
  os::OpenOptions options;
  options.share = os::Share::kExclusive;
  options.disposition = os::Disposition::kCreateAlways;
  auto file = os::CurrentEnv().Open(*path, options);
  return file.ok() ? kit::AdoptFileHandle(std::move(*file)) : kNoWebFile;
}

// Writes `contents` into the file of `handle`, closes it and sets the handle to -1. False when
// the file was not open or the write failed.
bool WriteAndCloseHtmlFile(int& handle, std::string& contents) {
  os::File* file = handle != kNoWebFile ? kit::FileOfHandle(handle) : nullptr;
  const bool written = file != nullptr && file->Write(contents).ok() && file->Close().ok();
  // The handle is closed even when the write fails, and the buffer is cleared either way.
  if (handle != kNoWebFile) kit::CloseFileHandle(handle);
  handle = kNoWebFile;
  contents.clear();
  return written;
}

}  // namespace

// An open page file is closed without writing its buffer. A file that cannot be created adds to
// unwritten_pages_ and leaves lCreated false, so WH drops the whole page. nTipo 1 resets the
// device font to 1.
void TQZWeb::BeginPage(int document, int page) {
  nPage = page;
  page_buffer_.clear();
  if (hHTMLFile != kNoWebFile) kit::CloseFileHandle(hHTMLFile);
  hHTMLFile = CreateHtmlFile(cPage(document, page, true));
  lCreated = hHTMLFile != kNoWebFile;
  if (!lCreated) ++unwritten_pages_;
  WH("<HTML>");
  if (nTipo == 1) device_font_ = 1;
}

// The page is written in one write when the file was created; a failed write adds to
// unwritten_pages_.
void TQZWeb::FinishPage() {
  WH("</HTML>");
  if (lCreated && !WriteAndCloseHtmlFile(hHTMLFile, page_buffer_)) ++unwritten_pages_;
  page_buffer_.clear();
  lCreated = false;
}

// Clears the navigator buffer and replaces any open navigator file; returns whether the new file
// was created.
bool TQZWeb::OpenNavigator(const std::string& windows_path) {
  navigator_buffer_.clear();
  if (hHTMLNavigator != kNoWebFile) kit::CloseFileHandle(hHTMLNavigator);
  hHTMLNavigator = CreateHtmlFile(windows_path);
  return hHTMLNavigator != kNoWebFile;
}

// Writes the buffered navigator lines, closes the file and reports whether both worked.
bool TQZWeb::CloseNavigator() { return WriteAndCloseHtmlFile(hHTMLNavigator, navigator_buffer_); }

// Inside a frame, the script sizes the top window's DATOS element to the page's CUADRO box; opened
// on its own, the page drops the border, prints and closes. The page box is 19.75 × 28.70 cm,
// swapped for landscape. STYLE is left open so that WriteFontStyles can add to it before
// FinishHead closes it.
void TQZWeb::BeginHead(int page) {
  WH(" <HEAD> ");
  WH(" <TITLE>" + HtmlEscape(cTitle) + "</TITLE> ");
  WH(" <script LANGUAGE='JavaScript'> ");
  WH(" var nPagina = " + std::to_string(page) + " ; ");
  WH(" function MovePage( cPage ) { window.location.href = cPage; } ");
  WH(" window.onload = function() { ");
  WH("   var oCuadro = document.getElementById('CUADRO'); ");
  WH("   if ( window.top !== window.self ) { ");
  WH("     try { ");
  WH("       var oDatos = window.top.document.getElementById('DATOS'); ");
  WH("       if ( oDatos ) { oDatos.style.width = oCuadro.offsetWidth + 'px'; "
     "oDatos.style.height = oCuadro.offsetHeight + 'px'; } ");
  WH("     } catch ( e ) { } ");
  WH("   } else { ");
  WH("     oCuadro.style.borderWidth = '0px'; ");
  WH("     window.print(); ");
  WH("     window.close(); ");
  WH("   } ");
  WH(" } ");
  WH(" </script> ");
  WH(" <STYLE TYPE='text/css'> ");
  for (const std::string& line : WebButtonStyle("ButtonStyle", "4px 4px 4px 4px")) WH(line);
  WH(" .DEFAULT ");
  WH(" { ");
  WH(" font-family: MS Sans Serif; ");
  WH(" font-size: 9; ");
  WH(" font-weight: normal; ");
  WH(" font-style: normal; ");
  WH(" position: absolute; ");
  WH(" } ");
  WH(" .CUADRO ");
  WH(" { ");
  WH(" color: white; ");
  WH(" background-color: white; ");
  WH(lApaisado ? " Width : 28.70cm; " : " Width : 19.75cm; ");
  WH(lApaisado ? " height: 19.75cm; " : " height: 28.70cm; ");
  WH(" position: absolute; ");
  WH(" top: 0px; ");
  WH(" left: 0px; ");
  WH(" } ");
}

// Writes one CSS class per entry of acFonts, named by its class_name, with the face, size in
// points, weight and style.
void TQZWeb::WriteFontStyles() {
  for (const WebFont& f : acFonts) {
    WH(" ." + f.class_name);
    WH(" { ");
    WH(" font-family:" + CssName(f.face) + ";");
    WH(" font-size:" + StrOf(f.size, 10, 0) + "pt;");
    WH(std::string(" font-weight:") + (f.bold ? "bold;" : "normal;"));
    WH(std::string(" font-style:") + (f.italic ? "italic;" : "normal;"));
    WH(" position:absolute; ");
    WH(" } ");
  }
}

void TQZWeb::FinishHead() {
  WH(" </STYLE>");
  WH("</HEAD>");
}

// The CUADRO paragraph opened here holds every item of the page and is closed by FinishBody.
void TQZWeb::BeginBody(std::string_view colour) {
  std::string body = " <BODY";
  if (!colour.empty()) body += " BGCOLOR='" + HtmlEscape(colour) + "'";
  WH(body + " style='border: 0 0;margin: 0 0 0 0;overflow-x: hidden;'> "
            "<P CLASS='CUADRO' ID='CUADRO'>");
}

void TQZWeb::FinishBody() {
  WH(" </P>");
  WH(" </BODY>");
}

// A paragraph of the current item: BeginDato opens it with its class and the start of its style,
// Estilo adds one property, EndDato closes the style and writes the item's text. The class and
// the text come from the work table's current record: its font's class and its trimmed DATA
// (blanks as &nbsp;) for a text, "DEFAULT" and nothing for the other kinds.
void TQZWeb::BeginDato(int kind) {
  // Text items use the class of their NFONT font, which GetFont may replace with the first font
  // when the id is unknown; other kinds, or a missing table, keep DEFAULT.
  std::string cls = "DEFAULT";
  if (db::WorkArea* table = WorkTable(); kind == kWebText && table != nullptr) {
    if (const auto font = GetFont(static_cast<int>(table->GetField(kWebNFont).AsNumber()))) {
      cls = font->class_name;
    }
  }
  WH("<P CLASS=\"" + HtmlEscape(cls) + "\" style=\"", false);
}

// Both the name and the value are escaped before they are added to the open style attribute.
void TQZWeb::Estilo(std::string_view name, std::string_view value) {
  WH(HtmlEscape(name) + ":" + HtmlEscape(value) + ";", false);
}

void TQZWeb::EndDato(int kind) {
  std::string text;
  if (db::WorkArea* table = WorkTable(); kind == kWebText && table != nullptr) {
    text = HtmlEscapeBlanks(TrimBlanks(table->GetField(kWebData).AsText()));
  }
  WH("\">" + text + "</P>");
}

// Reads the item from the table's current record. Kinds outside kWebText..kWebBox are skipped, and
// the border is at least 1px, so GROSOR 0 gives "1px".
void TQZWeb::WriteItem(db::WorkArea& table) {
  const int kind = static_cast<int>(table.GetField(kWebTData).AsNumber());
  if (kind < kWebText || kind > kWebBox) return;
  const double top = table.GetField(kWebTop).AsNumber();
  const double left = table.GetField(kWebLeft).AsNumber();
  const double bottom = table.GetField(kWebBottom).AsNumber();
  const double right = table.GetField(kWebRight).AsNumber();
  const int colour = static_cast<int>(table.GetField(kWebColor).AsNumber());
  const std::string border_width =
      std::to_string(std::max(1, static_cast<int>(table.GetField(kWebGrosor).AsNumber()))) + "px";
  BeginDato(kind);
  switch (kind) {
    case kWebText:
      Estilo("color", RgbText(colour));
      Estilo("top", Mm(top));
      Estilo("left", Mm(left));
      Estilo("text-align", "left");
      Estilo("width", "500mm");
      break;
    case kWebLine:
      // A line is shifted down 1 mm. It is vertical when left equals right and horizontal when top
      // equals bottom: top = bottom = 12, left 20 and right 80 give top 13 mm and width 60 mm. Any
      // other line gets neither height nor width.
      Estilo("top", Mm(top + 1));
      Estilo("left", Mm(left));
      Estilo("border-color", RgbText(colour));
      Estilo("color", "RGB( 255, 255, 255 )");
      if (left == right) {
        Estilo("height", Mm(bottom - top));
        Estilo("width", "1mm");
        Estilo("border-left-style", "solid");
      } else if (top == bottom) {
        Estilo("height", "0mm");
        Estilo("width", Mm(right - left));
        Estilo("border-top-style", "solid");
      }
      Estilo("border-width", border_width);
      Estilo("padding", "3px");
      break;
    case kWebBox:
      Estilo("top", Mm(top));
      Estilo("left", Mm(left));
      Estilo("height", Mm(bottom - top));
      Estilo("width", Mm(right - left));
      Estilo("color", RgbText(colour));
      // A box is filled with its own colour only when FILL is true.
      if (table.GetField(kWebFill).AsLogical(false)) Estilo("background-color", RgbText(colour));
      Estilo("border-color", RgbText(colour));
      Estilo("border", "solid");
      Estilo("border-width", border_width);
      break;
    case kWebImage:
      Estilo("top", Mm(top));
      Estilo("left", Mm(left));
      Estilo("height", Mm(table.GetField(kWebHeight).AsNumber()));
      Estilo("width", Mm(table.GetField(kWebWidth).AsNumber()));
      // The image name from DATA is quoted as a CSS string for the background URL.
      Estilo("background-image",
             "Url('" + CssString(TrimBlanks(table.GetField(kWebData).AsText())) + "')");
      Estilo("background-repeat", "no-repeat");
      break;
  }
  EndDato(kind);
}

// Writes one placeholder file for each page of the document, which FinishPage later overwrites.
// The placeholder asks the browser to reload every 5 seconds and is converted to CP1252 once. The
// count comes from nPagesForThisDocument, which GeneratePages sets just before the call.
void TQZWeb::PreparePages(int document) {
  static constexpr std::string_view kPlaceholder =
      "<HTML> \r\n <META HTTP-EQUIV='Refresh' CONTENT='5'> \r\n <HEAD> \r\n"
      " <TITLE>Talvane QZ</TITLE> \r\n </HEAD> \r\n <BODY> \r\n <FONT NAME='Arial'> \r\n"
      " Generando página... \r\n </FONT> \r\n </BODY> \r\n</HTML> ";
  static const std::string placeholder = Cp1252FromUtf8(kPlaceholder);
  const int pages = lDocumentBased || document != 0 ? nPagesForThisDocument
                                                     : std::max(nPagesForThisDocument, 0);
  for (int page = 1; page <= pages; ++page) WritePageFile(cPage(document, page, true), placeholder);
}

// Hands the file to a registered QZCCWEBBROWSE function, with false as its second argument.
void TQZWeb::Explore(std::string_view file) {
  CallIfRegistered("QZCCWEBBROWSE", {Value::Text(std::string(file)), Value::Logical(false)});
}

// ---- Counting ---------------------------------------------------------------------------------

int TQZWeb::CountPagesForDocument(std::optional<int> document) {
  db::WorkArea* table = WorkTable();
  if (table == nullptr) return 0;
  const auto position = table->Save();
  if (document) {
    table->Seek(Value::Text(StrOf(*document, 5, 0)), /*soft=*/true);
  } else {
    table->GoTop();
  }
  int pages = 0;
  if (!table->Eof()) {
    const double first_document = table->GetField(kWebDocument).AsNumber();
    double page = 0;
    bool first = true;
    while (!table->Eof() && table->GetField(kWebDocument).AsNumber() == first_document) {
      const double this_page = table->GetField(kWebPage).AsNumber();
      if (first || this_page != page) ++pages;
      page = this_page;
      first = false;
      table->Skip(1);
    }
  }
  table->Restore(position);
  return pages;
}

// Counts runs of equal DOCUMENT values from the current record to the end without going to the top
// first, then restores the position.
int TQZWeb::CountDocuments() {
  db::WorkArea* table = WorkTable();
  if (table == nullptr) return 0;
  const auto position = table->Save();
  int documents = 0;
  double document = 0;
  bool first = true;
  for (; !table->Eof(); table->Skip(1)) {
    const double this_document = table->GetField(kWebDocument).AsNumber();
    if (first || this_document != document) ++documents;
    document = this_document;
    first = false;
  }
  table->Restore(position);
  return documents;
}

// ---- Documents and images ---------------------------------------------------------------------

bool TQZWeb::BeginDocument(std::string_view title, const Value& to, const Value& cc,
                           const Value& bcc, std::string_view text, std::string_view doc_name) {
  // The folder is "~" plus seven tick digits under cHTMLDir, trying up to 100000 successive ticks.
  // If none can be created, the method returns false and nDocument is unchanged.
  uint64_t tick = os::CurrentClock().TickMillis();
  std::string folder;
  for (int attempt = 0; attempt < 100000; ++attempt, ++tick) {
    const std::string candidate = cHTMLDir + "~" + TickDigits(tick, 7);
    const auto path = os::ResolvePath(candidate);
    if (path.ok() && os::CurrentEnv().CreateFolder(*path).ok()) {
      folder = candidate + "\\";
      break;
    }
  }
  if (folder.empty()) return false;
  ++nDocument;
  WebDocument d;
  d.nDocument = nDocument;
  d.cTitle = std::string(title);
  // Recipients that are not arrays become empty arrays.
  d.aTo = to.IsArray() ? to : Value::NewArray();
  d.aCc = cc.IsArray() ? cc : Value::NewArray();
  d.aBcc = bcc.IsArray() ? bcc : Value::NewArray();
  d.cTexto = std::string(text);
  // The number is padded to two digits, so document 1 gets cDocument "01" and navigator
  // "Navega01.htm" in its folder.
  d.cDocument = Padded(nDocument, 2);
  d.cTempDir = folder;
  d.cNavega = folder + "Navega" + d.cDocument + ".htm";
  d.cDocName = CVALIDNAME(doc_name);
  aDocuments.push_back(std::move(d));
  return true;
}

namespace {

// Copies the image `from` to `to` (Linux paths), expanding a compressed one (the kit's
// LZCOPYFILE). A copy that fails leaves no target behind.
bool CopyImage(const std::string& from, const std::string& to) {
  os::OpenOptions reading;
  reading.access = os::Access::kRead;
  reading.share = os::Share::kDenyWrite;
  auto source = os::CurrentEnv().Open(from, reading);
  if (!source.ok()) return false;
  os::OpenOptions writing;
  writing.access = os::Access::kReadWrite;
  writing.share = os::Share::kExclusive;
  writing.disposition = os::Disposition::kCreateAlways;
  auto target = os::CurrentEnv().Open(to, writing);
  if (!target.ok()) return false;
  const bool copied = kit::LzCopy(**source, **target) >= 0 && (*target)->Close().ok();
  if (!copied) {
    // Closing the target before erasing it leaves no partial copy behind.
    target->reset();
    (void)os::EraseFile(to);
  }
  return copied;
}

}  // namespace

// In document mode the image goes to the latest document's folder, otherwise to cHTMLDir. Its name
// is recorded only after the copy succeeds.
bool TQZWeb::AddImage(std::string_view source, std::string_view name) {
  const std::string folder = lDocumentBased && !aDocuments.empty() ? aDocuments.back().cTempDir
                                                                   : cHTMLDir;
  const auto from = os::ResolvePath(source);
  const auto to = os::ResolvePath(folder + std::string(name));
  if (!from.ok() || !to.ok() || !CopyImage(*from, *to)) return false;
  if (lDocumentBased && !aDocuments.empty()) {
    aDocuments.back().aImages.emplace_back(name);
  } else {
    aImages.emplace_back(name);
  }
  return true;
}

// Declares the record type with its 13 fields; the numeric fields default to 0.
ObjectRef GETDOCUMENTSTRUCT() {
  return DeclareRecord("oStDocument", {{"nDocument", "NUMERIC", Value::Int(0)},
                                       {"nPages", "NUMERIC", Value::Int(0)},
                                       {"cTitle", "CHARACTER", {}},
                                       {"aTo", "ARRAY", {}},
                                       {"aCc", "ARRAY", {}},
                                       {"aBcc", "ARRAY", {}},
                                       {"cTexto", "CHARACTER", {}},
                                       {"cDocument", "CHARACTER", {}},
                                       {"cNavega", "CHARACTER", {}},
                                       {"cTempDir", "CHARACTER", {}},
                                       {"aImages", "ARRAY", {}},
                                       {"nIdMail", "NUMERIC", Value::Int(0)},
                                       {"cDocName", "CHARACTER", {}}});
}

// Copies every field of a WebDocument into a new record; when the record cannot be made, an empty
// value is returned.
Value DocumentRecord(const WebDocument& d) {
  const ObjectRef record = GETDOCUMENTSTRUCT();
  if (record == nullptr) return Value();
  RecordSet(record, "nDocument", Value::Int(d.nDocument));
  RecordSet(record, "nPages", Value::Int(d.nPages));
  RecordSet(record, "cTitle", Value::Text(d.cTitle));
  RecordSet(record, "aTo", d.aTo);
  RecordSet(record, "aCc", d.aCc);
  RecordSet(record, "aBcc", d.aBcc);
  RecordSet(record, "cTexto", Value::Text(d.cTexto));
  RecordSet(record, "cDocument", Value::Text(d.cDocument));
  RecordSet(record, "cNavega", Value::Text(d.cNavega));
  RecordSet(record, "cTempDir", Value::Text(d.cTempDir));
  RecordSet(record, "aImages", TextList(d.aImages));
  RecordSet(record, "nIdMail", Value::Int(d.nIdMail));
  RecordSet(record, "cDocName", Value::Text(d.cDocName));
  return Value::FromObject(record);
}

// Returns the first document with that mail id; id 0 matches none.
WebDocument* TQZWeb::DocumentOfMail(int64_t id) {
  for (WebDocument& d : aDocuments) {
    if (d.nIdMail == id && id != 0) return &d;
  }
  return nullptr;
}

// ---- Generating -------------------------------------------------------------------------------

void TQZWeb::Activate(const kit::TReport* report) {
  // Nothing else runs when generation fails or the table is empty.
  if (!GeneratePages(report)) return;
  if (lDocumentBased) {
    SendDocumentsViaEmail();
  } else {
    SetUbication();
  }
}

// The page total comes from the first document's page count in document mode, from NPAGINAL for
// nTipo 1, or from nPage otherwise, and falls back to document 0's count. The walk starts each
// document with its page count, placeholders and navigation, and starts each page with its head
// and body.
bool TQZWeb::GeneratePages(const kit::TReport* report) {
  if (nTipo == 2 && report != nullptr) lApaisado = report->lNarrow;
  db::WorkArea* table = WorkTable();
  if (table == nullptr) return false;
  if (lDocumentBased) {
    nTotalPages = CountPagesForDocument();
  } else if (nTipo == 1) {
    nTotalPages = static_cast<int>(CallIfRegistered("NPAGINAL").value_or(Value()).AsNumber(0));
  } else {
    nTotalPages = nPage;
  }
  if (nTotalPages <= 0) nTotalPages = CountPagesForDocument(0);
  // The meter's maximum is at least 1, so a total of 0 still gives a valid meter.
  WebProgress progress = HTMLGENERATION(std::max(nTotalPages, 1));
  unwritten_pages_ = 0;
  table->GoTop();
  bool first = true;
  double document = 0;
  double page = 0;
  int counter = 0;
  while (!table->Eof()) {
    const double this_document = table->GetField(kWebDocument).AsNumber();
    const double this_page = table->GetField(kWebPage).AsNumber();
    if (first || this_document != document) {
      const int number = static_cast<int>(this_document);
      nPagesForThisDocument = CountPagesForDocument(number);
      if (lDocumentBased && number >= 1 && number <= static_cast<int>(aDocuments.size())) {
        aDocuments[number - 1].nPages = nPagesForThisDocument;
      }
      PreparePages(number);
      Navigation(number);
      counter = 0;
    }
    if (first || this_document != document || this_page != page) {
      ++counter;
      // Pages are numbered by a counter that restarts with each document, so files are named 1, 2,
      // 3 whatever PAGE values the table holds.
      BeginPage(static_cast<int>(this_document), counter);
      BeginHead(counter);
      WriteFontStyles();
      FinishHead();
      BeginBody();
    }
    first = false;
    document = this_document;
    page = this_page;
    WriteItem(*table);
    table->Skip(1);
    // Looks at the next record after the skip; end of table, a new page or a new document closes
    // the current page.
    const bool page_ends = table->Eof() ||
                           table->GetField(kWebPage).AsNumber() != page ||
                           table->GetField(kWebDocument).AsNumber() != document;
    if (page_ends) {
      FinishBody();
      FinishPage();
      // The meter shows the PAGE value of the page just finished, not the running count.
      if (progress.meter) progress.meter->Set(static_cast<int64_t>(page));
      gui::ProcessPendingMessages();
    }
  }
  if (progress.dialog) progress.dialog->End(1);
  // The dialog is closed before this return, so an empty table does not leave it open.
  if (first) return false;  // an empty report has no page to place
  if (unwritten_pages_ > 0) {
    ReportUnwrittenPages();
    return false;
  }
  return true;
}

// ---- The progress popup -----------------------------------------------------------------------

WebProgress HTMLGENERATION(int total) {
  WebProgress progress;
  if (gui::FindDialogTemplate(gui::ResourceName(kProgressTemplate)) == nullptr) return progress;
  ui::TDialog::Options o;
  o.resource = gui::ResourceName(kProgressTemplate);
  o.font = DialogFont();
  progress.dialog = ui::TDialog::New(o);
  progress.meter = ui::TMeter::ReDefine(kProgressMeter, progress.dialog.get(), "", total,
                                        ui::TMeter::Colors{}, /*percentage=*/false);
  ui::TDialog::ActivateOptions show;
  show.centered = true;
  show.modal = false;
  progress.dialog->Activate(show);
  return progress;
}

// ---- By name ----------------------------------------------------------------------------------

namespace {

// The methods and data of TQZWeb::Class are given TQZWeb objects, which this cast relies on.
TQZWeb& Web(Object& self) { return static_cast<TQZWeb&>(self); }

// Non-numeric arguments take the fallback, and numbers are truncated toward zero.
int IntArg(const Value& v, int fallback) { return v.IsNumber() ? static_cast<int>(v.AsNumber()) : fallback; }

}  // namespace

// Built once and shared. Bind exposes a field by name, while Data builds a fresh value from the
// object on each read.
const ClassInfo& TQZWeb::Class() const {
  static const ClassInfo info =
      ClassInfo("TQZWEB")
          .Bind<&TQZWeb::nTipo>("nTipo")
          .Bind<&TQZWeb::lOk>("lOk")
          .Bind<&TQZWeb::cHTMLDir>("cHTMLDir")
          .Bind<&TQZWeb::cTitle>("cTitle")
          .Bind<&TQZWeb::cHTMLDirDestino>("cHTMLDirDestino")
          .Bind<&TQZWeb::cHTMLFile>("cHTMLFile")
          .Data("hHTMLFile", [](Object& self) { return Value::Int(Web(self).hHTMLFile); })
          .Bind<&TQZWeb::cHTMLNavigator>("cHTMLNavigator")
          .Data("hHTMLNavigator",
                [](Object& self) { return Value::Int(Web(self).hHTMLNavigator); })
          .Bind<&TQZWeb::cHTMLDbf>("cHTMLDbf")
          .Data("aHTMLDbfs",
                [](Object& self) { return Value::NewArray({Value::Text(Web(self).aHTMLDbfs)}); })
          .Bind<&TQZWeb::nHTMLView>("nHTMLView")
          .Data("aImages", [](Object& self) { return TextList(Web(self).aImages); })
          .Bind<&TQZWeb::lCreated>("lCreated")
          .Bind<&TQZWeb::lApaisado>("lApaisado")
          .Bind<&TQZWeb::nPage>("nPage")
          .Bind<&TQZWeb::nTotalPages>("nTotalPages")
          .Bind<&TQZWeb::nStyleID>("nStyleID")
          .Bind<&TQZWeb::nSavTipoFont>("nSavTipoFont")
          .Data("acFonts",
                [](Object& self) {
                  std::vector<Value> fonts;
                  for (const WebFont& f : Web(self).acFonts) fonts.push_back(f.AsArray());
                  return Value::NewArray(std::move(fonts));
                })
          .Bind<&TQZWeb::lDebug>("lDebug")
          .Bind<&TQZWeb::lDocumentBased>("lDocumentBased")
          .Bind<&TQZWeb::nDocument>("nDocument")
          .Bind<&TQZWeb::nTotalDocuments>("nTotalDocuments")
          .Bind<&TQZWeb::nPagesForThisDocument>("nPagesForThisDocument")
          .Data("aDocuments",
                [](Object& self) {
                  std::vector<Value> documents;
                  for (const WebDocument& d : Web(self).aDocuments) {
                    documents.push_back(DocumentRecord(d));
                  }
                  return Value::NewArray(std::move(documents));
                })
          .Bind<&TQZWeb::cCurDir>("cCurDir")
          .Method("New",
                  [](Object& self, Args a) {
                    // Takes the title from position 0, landscape from 1 and document mode from 3,
                    // and returns the object itself.
                    Web(self).Setup(a[0].IsText() ? a[0].text() : "", a[1].AsLogical(false),
                                    a[3].AsLogical(false));
                    return Value::FromObject(self.shared_from_this());
                  })
          .Method("SetCurDir",
                  [](Object& self, Args a) {
                    Web(self).SetCurDir(std::string(a[0].AsText()));
                    return Value();
                  })
          .Method("GetCurDir", [](Object& self, Args) { return Value::Text(Web(self).GetCurDir()); })
          .Method("Activate",
                  [](Object& self, Args a) {
                    const kit::TReport* report =
                        a[0].IsObject() ? dynamic_cast<const kit::TReport*>(a[0].object().get())
                                        : nullptr;
                    Web(self).Activate(report);
                    return Value();
                  })
          .Method("Preview", [](Object& self, Args) { return Value::Logical(Web(self).Preview()); })
          .Method("End",
                  [](Object& self, Args) {
                    Web(self).End();
                    return Value();
                  })
          .Method("Ok", [](Object& self, Args) { return Value::Logical(Web(self).Ok()); })
          .Method("WriteFontStyles",
                  [](Object& self, Args) {
                    Web(self).WriteFontStyles();
                    return Value();
                  })
          .Method("Select2Font",
                  [](Object& self, Args a) {
                    // An argument that is not a TFont object gives an empty value.
                    auto font = a[0].IsObject() ? std::dynamic_pointer_cast<kit::TFont>(a[0].object())
                                                : nullptr;
                    if (font == nullptr) return Value();
                    return Web(self).Select2Font(*font, a[1]).AsArray();
                  })
          .Method("SelectFont",
                  [](Object& self, Args a) {
                    Web(self).SelectFont(a[0].AsText(), IntArg(a[1], 0), a[2]);
                    return Value();
                  })
          .Method("GetFont",
                  [](Object& self, Args a) {
                    const auto font = Web(self).GetFont(IntArg(a[0], 0));
                    return font ? font->AsArray() : Value();
                  })
          .Method("WH",
                  [](Object& self, Args a) {
                    Web(self).WH(a[0].AsText(), a[1].AsLogical(true));
                    return Value();
                  })
          .Method("WH_NAV",
                  [](Object& self, Args a) {
                    Web(self).WH_NAV(a[0].AsText());
                    return Value();
                  })
          .Method("BeginPage",
                  [](Object& self, Args a) {
                    Web(self).BeginPage(IntArg(a[0], 0), IntArg(a[1], 1));
                    return Value();
                  })
          .Method("FinishPage",
                  [](Object& self, Args) {
                    Web(self).FinishPage();
                    return Value();
                  })
          .Method("cPage",
                  [](Object& self, Args a) {
                    return Value::Text(
                        Web(self).cPage(IntArg(a[0], 0), IntArg(a[1], 1), a[2].AsLogical(false)));
                  })
          .Method("BeginDato",
                  [](Object& self, Args a) {
                    Web(self).BeginDato(IntArg(a[0], 0));
                    return Value();
                  })
          .Method("EndDato",
                  [](Object& self, Args a) {
                    Web(self).EndDato(IntArg(a[0], 0));
                    return Value();
                  })
          .Method("Estilo",
                  [](Object& self, Args a) {
                    Web(self).Estilo(a[0].AsText(), a[1].AsText());
                    return Value();
                  })
          .Method("PreparePages",
                  [](Object& self, Args a) {
                    Web(self).PreparePages(IntArg(a[0], 0));
                    return Value();
                  })
          .Method("Navigation",
                  [](Object& self, Args a) {
                    return Value::Logical(Web(self).Navigation(IntArg(a[0], 0)));
                  })
          .Method("Explore",
                  [](Object& self, Args a) {
                    Web(self).Explore(a[0].AsText());
                    return Value();
                  })
          .Method("SetUbication",
                  [](Object& self, Args) {
                    Web(self).SetUbication();
                    return Value();
                  })
          .Method("SendDocumentsViaEmail",
                  [](Object& self, Args) {
                    return Value::Logical(Web(self).SendDocumentsViaEmail());
                  })
          .Method("CountPagesForDocument",
                  [](Object& self, Args a) {
                    // A number counts that document's pages; anything else counts from the top.
                    return Value::Int(Web(self).CountPagesForDocument(
                        a[0].IsNumber() ? std::optional<int>(IntArg(a[0], 0)) : std::nullopt));
                  })
          .Method("CountDocuments",
                  [](Object& self, Args) { return Value::Int(Web(self).CountDocuments()); })
          .Method("BeginDocument",
                  [](Object& self, Args a) {
                    return Value::Logical(Web(self).BeginDocument(a[0].AsText(), a[1], a[2], a[3],
                                                                  a[4].AsText(), a[5].AsText()));
                  })
          .Method("EndDocument",
                  [](Object& self, Args) { return Value::Logical(Web(self).EndDocument()); })
          .Method("AddImage",
                  [](Object& self, Args a) {
                    return Value::Logical(Web(self).AddImage(a[0].AsText(), a[1].AsText()));
                  })
          .Method("_StartPage",
                  [](Object& self, Args) {
                    Web(self)._StartPage();
                    return Value();
                  })
          .Method("_EndPage", [](Object&, Args) { return Value(); });
  return info;
}

void RegisterWebReportFunctions(FunctionTable& table) {
  // TQZWEB returns an object that is not set up yet; its New method runs Setup.
  table.Register("TQZWEB", [](Args) { return Value::FromObject(std::make_shared<TQZWeb>()); });
  table.Register("GETDOCUMENTSTRUCT", [](Args) {
    const ObjectRef record = GETDOCUMENTSTRUCT();
    return record != nullptr ? Value::FromObject(record) : Value();
  });
  table.Register("ASTRUQZWEB", [](Args) { return ASTRUQZWEB(); });
  table.Register("ASTRU2QZWEB", [](Args) { return ASTRU2QZWEB(); });
  table.Register("CWEBPATHTMP", [](Args a) {
    // A non-text argument only reads the base without changing it.
    return Value::Text(CWEBPATHTMP(a[0].IsText() ? std::optional<std::string>(std::string(a[0].text()))
                                                 : std::nullopt));
  });
  table.Register("HTMLGENERATION", [](Args a) {
    // The meter's total defaults to 100 when the argument is not a number.
    WebProgress p = HTMLGENERATION(IntArg(a[0], 100));
    return Value::NewArray({p.dialog ? Value::FromObject(p.dialog) : Value(),
                            p.meter ? Value::FromObject(p.meter) : Value()});
  });
  RegisterWebDestinationFunctions(table);
}

}  // namespace xb::framework
