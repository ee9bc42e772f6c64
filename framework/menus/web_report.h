// TQZWeb: a report turned into HTML pages. The host's output device lays a report out into the
// work table, one row per positioned item (a text, an image, a line, a box) in millimetres on a
// sheet of paper; Activate reads the table in page order and writes one page file per printed
// page, in which every item sits at its absolute position, and a navigator page per document
// that shows the pages one at a time (web_navigator.cpp). Then the pages go where the user says
// (the destination dialog, web_destination.h) or, in document mode, each document is mailed
// through the management panel's mail spool and erased once the panel has answered.
//
// Files, all in the work folder (CWEBPATHTMP() + "~HTML" + the user's code, made by New):
//   T<5-digit tick count>.Dbf/.Cdx       the work table (ASTRUQZWEB, tag "DbfHtml")
//   P<document, 2 digits><page, 5 digits>.HTM   a page (document mode: in its document's folder)
//   Navega<document, 2 digits>.htm       a document's navigator
//   ~<7-digit tick count>\               a document's folder (document mode)
//
// Every text of the report (data, title, font faces, image names) is written as text: markup in
// the data shows as its characters (web_text.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/file.h"
#include "platform/xbase/object.h"
#include "platform/xbase/program.h"
#include "platform/xbase/value.h"

namespace xb::db {
class WorkArea;
}
namespace xb::kit {
class ReportOutput;
class TFont;
class TPrinter;
class TReport;
}  // namespace xb::kit
namespace xb::ui {
class TDialog;
class TMeter;
}  // namespace xb::ui

namespace xb::framework {

// The work table's fields, in ASTRUQZWEB order (0-based positions).
enum WebField : int {
  kWebDocument = 0, kWebPage, kWebTData, kWebData, kWebRow, kWebCol, kWebTop, kWebLeft,
  kWebBottom, kWebRight, kWebHeight, kWebWidth, kWebAdjust, kWebNFont, kWebFont, kWebFontSize,
  kWebBold, kWebItalic, kWebColor, kWebGrosor, kWebEstilo, kWebFill, kWebMaxLength,
  kWebLineSpacing, kWebCharSpacing, kWebStretch, kWebFieldCount
};
// The handle of no file (hHTMLFile, hHTMLNavigator).
inline constexpr int kNoWebFile = -1;

// Item kinds (TDATA).
inline constexpr int kWebText = 1;
inline constexpr int kWebImage = 2;
inline constexpr int kWebLine = 3;
inline constexpr int kWebBox = 4;

// ASTRUQZWEB() and ASTRU2QZWEB(): the structures {name, type, width, decimals}.
Value ASTRUQZWEB();
Value ASTRU2QZWEB();

// The base of the work folders: a setting, with its trailing backslash (a Windows path). Unset,
// it is a folder of the user's that the program may write ($XDG_CACHE_HOME/ledgora, else
// ~/.cache/ledgora, else the temporary folder), never the program's own folder, which is
// read-only once installed. With a value, stores it first ("" goes back to the default).
std::string CWEBPATHTMP(std::optional<std::string> base = std::nullopt);

// One item as the device writes it (millimetres; colour a Windows RGB value).
struct WebItem {
  int document = 0;
  int page = 1;
  int kind = kWebText;
  std::string data;  // the text, or the image file for an image
  double row = 0, col = 0;
  double top = 0, left = 0, bottom = 0, right = 0;
  double height = 0, width = 0;
  int font = 0;      // NFONT
  int color = 0;
  int grosor = 0;
  bool fill = false;
};

// A font table entry: {1 id, 2 handle, 3 face, 4 size, 5 bold, 6 italic, 7 colour, 8 class}.
struct WebFont {
  int id = 0;
  Value handle;
  std::string face;
  int size = 10;
  bool bold = false;
  bool italic = false;
  Value color;
  std::string class_name;  // "FNT_" + id
  Value AsArray() const;
};

// A document of document mode. By name, aDocuments gives these as GETDOCUMENTSTRUCT records built
// afresh on every read (read-only: the documents mailed are these, never a copy written by name).
struct WebDocument {
  int nDocument = 0;
  int nPages = 0;
  std::string cTitle;
  Value aTo, aCc, aBcc;  // arrays of addresses
  std::string cTexto;
  std::string cDocument;  // 2-digit number
  std::string cNavega;    // navigator path (Windows)
  std::string cTempDir;   // its folder, with a trailing backslash
  std::vector<std::string> aImages;
  int64_t nIdMail = 0;
  std::string cDocName;
};

// GETDOCUMENTSTRUCT(): a document record "oStDocument" (a dynamic record) with its members at their
// defaults: nDocument, nPages 0; cTitle; aTo, aCc, aBcc; cTexto; cDocument; cNavega; cTempDir;
// aImages; nIdMail 0; cDocName. nullptr when the records' module is missing.
ObjectRef GETDOCUMENTSTRUCT();
// The document record holding `document`'s values.
Value DocumentRecord(const WebDocument& document);

class TQZWeb : public Object {
 public:
  // New(cTitle = "Título", lApaisado = .F., , lDocumentBased = .F.): the work folder and table.
  // lOk tells whether both are usable.
  static std::shared_ptr<TQZWeb> New(std::string_view title = "", bool landscape = false,
                                     bool document_based = false);
  const ClassInfo& Class() const override;

  void SetCurDir(std::string dir) { cCurDir = std::move(dir); }
  const std::string& GetCurDir() const { return cCurDir; }

  // Generates the pages (oReport: a report of the kit's report class, nTipo 2, whose narrow flag
  // turns the sheet), then places them (SetUbication) or mails the documents.
  void Activate(const kit::TReport* report = nullptr);
  // Activate's first half: the page files and navigators in the work folder. False when there
  // was nothing to write or a page could not be written (the user is told; the pages are
  // erased).
  bool GeneratePages(const kit::TReport* report = nullptr);
  bool Preview() {
    Activate();
    return true;
  }
  // Closes and erases the work table, removes the work folder when empty, restores the folder
  // that was current at New.
  void End();
  // lOk, and the host's device (when one is set) has a device context.
  bool Ok() const;

  // The work table while it is open (nullptr otherwise).
  db::WorkArea* WorkTable() const;
  // Appends one item to the work table, as the host's device does. False when it is not open.
  bool AddItem(const WebItem& item);
  // Appends `items` in one write each batch, without telling the work table's index: a device
  // that writes many items calls IndexItems once it is done, before the pages are generated.
  // False when the table is not open or a value does not fit its field.
  bool AppendItems(const std::vector<WebItem>& items);
  // Builds the work table's index anew over every item.
  bool IndexItems();
  // A device for the kit's report engine that writes the report's pages into the work table
  // (nTipo 2): texts in the report's fonts, rules as lines. The output borrows this object.
  std::unique_ptr<kit::ReportOutput> MakeReportOutput();

  // Fonts.
  const WebFont& Select2Font(const kit::TFont& font, const Value& color);
  void SelectFont(std::string_view fonts_alias, int font, const Value& handle);
  // A copy of the last entry whose id is `id`, else of the first; nullopt with no entry.
  std::optional<WebFont> GetFont(int id) const;

  // Page writing (the page being written is buffered and written by FinishPage).
  void WH(std::string_view text, bool new_line = true);
  void WH_NAV(std::string_view text);
  void BeginPage(int document = 0, int page = 1);
  void FinishPage();
  std::string cPage(int document = 0, int page = 1, bool with_folder = false) const;
  void BeginHead(int page);
  void FinishHead();
  void BeginBody(std::string_view colour = "");
  void FinishBody();
  void WriteFontStyles();
  // One item's paragraph, for the work table's current record: BeginDato(kind) opens it (the
  // record's font class for a text, else "DEFAULT"), Estilo adds the style property name:value;
  // and EndDato(kind) closes it with the record's text (texts only). WriteItem writes each item
  // with them.
  void BeginDato(int kind);
  void Estilo(std::string_view name, std::string_view value);
  void EndDato(int kind);
  void PreparePages(int document);
  // Writes the navigator page of `document`; false when its file cannot be created.
  bool Navigation(int document);
  void Explore(std::string_view file);

  // Destination dialog and placing (web_destination.cpp).
  void SetUbication();
  bool SendDocumentsViaEmail();

  int CountPagesForDocument(std::optional<int> document = std::nullopt);
  int CountDocuments();
  bool BeginDocument(std::string_view title, const Value& to, const Value& cc, const Value& bcc,
                     std::string_view text, std::string_view doc_name);
  bool EndDocument() { return true; }
  // Copies the image `source` as `name` into the work folder (document mode: the current
  // document's folder) and lists it. False when the copy failed.
  bool AddImage(std::string_view source, std::string_view name);

  void _StartPage() { ++nPage; }
  void _EndPage() {}

  // The document whose mail id is `id`, nullptr when none.
  WebDocument* DocumentOfMail(int64_t id);
  // Erases a document's navigator, pages and images and removes its folder (unless lDebug).
  void EraseDocument(WebDocument& document);

  // Data.
  int nTipo = 2;
  std::shared_ptr<kit::TPrinter> oDevice;
  bool lOk = false;
  std::string cHTMLDir;
  std::string cTitle;
  std::string cHTMLDirDestino;
  std::string cHTMLFile = "P";
  // The page file being written and the navigator while it is written, as handles of the kit's
  // file table (platform/kit/dll_call.h); kNoWebFile (-1, what CreateFile gives for no file)
  // when none is open.
  int hHTMLFile = kNoWebFile;
  std::string cHTMLNavigator;
  int hHTMLNavigator = kNoWebFile;
  std::string cHTMLDbf;
  std::string aHTMLDbfs;  // the work table's alias
  int nHTMLView = 0;
  std::vector<std::string> aImages;
  bool lCreated = false;
  bool lApaisado = false;
  int nPage = 0;
  int nTotalPages = 0;
  int nStyleID = 0;
  int nSavTipoFont = 0;
  std::vector<WebFont> acFonts;
  bool lDebug = false;
  bool lDocumentBased = false;
  int nDocument = 0;
  int nTotalDocuments = 0;
  int nPagesForThisDocument = 0;
  std::vector<WebDocument> aDocuments;
  std::string cCurDir;

 private:
  bool Setup(std::string_view title, bool landscape, bool document_based);
  bool CreateWorkTable();
  // The folder (Windows, trailing backslash) of document `document`'s files.
  std::string FolderOf(int document) const;
  void WriteItem(db::WorkArea& table);
  bool WritePageFile(const std::string& windows_path, std::string_view contents);
  // Tells the user that page files could not be written and erases what was written.
  void ReportUnwrittenPages();
  // Erases the navigator (at `navigator`), the page files and the images of a report outside
  // document mode from `folder`.
  void EraseReportFiles(const std::string& folder, const std::string& navigator);

  // The navigator file of `windows_path` created for writing (hHTMLNavigator), and the buffer
  // written into it and the file closed. False when it cannot be created or written.
  bool OpenNavigator(const std::string& windows_path);
  bool CloseNavigator();

  std::string page_buffer_;
  std::string navigator_buffer_;
  int device_font_ = 0;
  int unwritten_pages_ = 0;
};

// HTMLGENERATION([nTotal = 100]): the caption-less progress popup "Generando páginas..." with a
// meter of total nTotal, shown modeless and centred.
struct WebProgress {
  std::shared_ptr<ui::TDialog> dialog;
  std::shared_ptr<ui::TMeter> meter;
};
WebProgress HTMLGENERATION(int total = 100);

// The navigator's link to the maker: a setting of this program.
std::string_view MakerWebAddress();

// Helpers the output's files share: a Windows folder with its trailing backslash, and a list of
// texts as an array value.
std::string WithTrailingBackslash(std::string folder);
Value TextList(const std::vector<std::string>& items);
// The lines of the pages' button class `name` (.ButtonStyle, .ButtonStyle2) with `padding`.
std::vector<std::string> WebButtonStyle(std::string_view name, std::string_view padding);

void RegisterWebReportFunctions(FunctionTable& table);

}  // namespace xb::framework
