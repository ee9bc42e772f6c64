/*
 * Shows the About box and registers it with the product-key and text-encoding functions. ACERCADE
 * reads the host's _AINFO description, then gets the about page as a file, either from the host or
 * from a resource written into a private temporary folder. It reduces that page's HTML to plain
 * lines with PageText and binds its controls to the resource dialog. While the box is shown,
 * APPHWND points at the box; afterwards the old window is restored and the page file is erased.
 * The product name and key come from a table chosen by the host's __NPRODUCT number.
 */
#include "framework/services/about_box.h"

#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/data/dialogs/by_name.h"
#include "framework/services/multiget_ex.h"
#include "framework/services/panel_link.h"
#include "framework/users/link_controls.h"
#include "framework/users/product_info.h"
#include "platform/gui/gdi.h"
#include "platform/gui/resource.h"
#include "platform/kit/dll_call.h"
#include "platform/kit/font.h"
#include "platform/os/cp1252.h"
#include "platform/os/env.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"
#include "platform/os/shell_open.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"
#include "ui/kit/button.h"
#include "ui/kit/say.h"
#include "ui/window/dialog.h"

namespace xb::framework {
namespace {

// Control identifiers in the dialog resource: each ReDefine binds an object to the control with
// that id, so they must match the resource.
constexpr int kAboutProduct = 200, kAboutLineText = 201, kAboutNotice = 202;
constexpr int kAboutRules[] = {100, 102, 103, 105};
constexpr int kAboutPageText = 101, kAboutPageLink = 104, kAboutLicence = 520, kAboutClose = 500;
constexpr gui::ColorRef kAboutText = 8031102, kAboutPane = 16777215, kAboutRule = 6915072;
constexpr int kNoAssociation = 31;  // ShellExecute's SE_ERR_NOASSOC

// The product-identifier table: {product number, product GUID, application name}.
struct ProductIdentifier {
  int product;
  const char* guid;
  const char* application;
};
constexpr ProductIdentifier kProductIdentifiers[] = {
    {1, "{3F2A9C64-81D7-4E0B-9B52-6C1E7A4D2F90}", "Ledgora"},
    {2, "{A81C5E27-4B96-4D3F-8E10-2F7B9C6D5A43}", "Billvane"},
    {3, "{6D4B1F80-2C3E-4A97-B5D1-9E8F0A7C3B26}", "Talvane"},
    {4, "{C2E7A913-5F48-4B6D-A0C9-1D3E8B7F4A52}", "Nomivane"},
};

// Null when the host registers no __NPRODUCT, answers with something other than a number, or gives
// a number missing from the table; the two name and key functions then return empty text.
const ProductIdentifier* HostProductIdentifier() {
  const Value number = CallRegisteredOrNil("__NPRODUCT");
  if (!number.IsNumber()) return nullptr;
  for (const ProductIdentifier& row : kProductIdentifiers) {
    if (row.product == number.num()) return &row;
  }
  return nullptr;
}

// Loads the library anew on each call and frees it after the call. A handle of 32 or less counts
// as failure, and both that and an answer that is not text give empty text.
std::string EncDecCall(std::string_view entry, std::string_view text) {
  const int library = kit::LoadLibrary("EncDecFL.dll");
  if (library <= 32) return "";
  std::vector<Value> args = {Value::Text(text)};
  const Value answer =
      kit::CallDll(kit::GetProcAddress(library, entry), Args(std::span<Value>(args)));
  kit::FreeLibrary(library);
  return answer.IsText() ? std::string(answer.AsText()) : std::string();
}

// The box's horizontal rules: a line of one colour across the control (the host's THLINE, which
// this system does not have).
constexpr const char* kAboutRuleClass = "THLine";
class AboutRule : public ui::TControl {
 public:
  // The window class is registered before the control is defined, and the colour is stored before
  // DefControl hands the control to its owner under `id`, so the first Paint already has it.
  static std::shared_ptr<AboutRule> ReDefine(int id, ui::ControlOwner* owner,
                                             gui::ColorRef colour) {
    TControl::RegisterKitClass(kAboutRuleClass, gui::CS_VREDRAW | gui::CS_HREDRAW);
    auto rule = std::make_shared<AboutRule>();
    rule->nId = id;
    rule->oWnd = owner;
    rule->colour_ = colour;
    rule->nStyle = gui::WS_CHILD | gui::WS_VISIBLE;
    owner->DefControl(rule);
    return rule;
  }
  std::string_view WndClassName() const override { return kAboutRuleClass; }
  gui::LResult HandleEvent(uint32_t msg, gui::WParam w, gui::LParam l) override {
    // Answering 1 reports the background as erased, so nothing is cleared before Paint fills the
    // whole client rectangle with one brush.
    if (msg == gui::WM_ERASEBKGND) return 1;
    return TControl::HandleEvent(msg, w, l);
  }
  void Paint(gui::Dc& dc) override {
    gui::FillRect(dc, gui::GetClientRect(hWnd), *gui::CreateSolidBrush(colour_));
  }

 private:
  gui::ColorRef colour_ = 0;
};

// -- the page's text

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  // Only `s` is folded to lower case, so `prefix` must already be lower case, as the "</" + name
  // that PageText builds from a lower-cased name is.
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  }
  return true;
}

std::size_t FindNoCase(std::string_view s, std::string_view lower_needle, std::size_t from) {
  // The bound keeps the whole needle inside `s`; with `from` past the end the loop never runs and
  // npos comes back.
  for (std::size_t i = from; i + lower_needle.size() <= s.size(); ++i) {
    if (StartsWithNoCase(s.substr(i), lower_needle)) return i;
  }
  return std::string_view::npos;
}

// A code point as a Windows-1252 character, '?' when the code page lacks it (NUL too).
std::string CodePointText(unsigned long cp) {
  // NUL and values beyond the last Unicode code point are refused before the code-page lookup;
  // "&#65;" gives "A", "&#99999999;" gives "?".
  const int byte =
      cp == 0 || cp > 0x10FFFF ? -1 : os::Cp1252FromCodePoint(static_cast<char32_t>(cp));
  return std::string(1, byte < 0 ? '?' : static_cast<char>(byte));
}

// The character reference at the start of `s` ("&amp;..."): its text and length; nullopt when
// `s` starts with no reference this page reader knows.
struct Reference {
  std::string text;
  std::size_t length;
};
std::optional<Reference> ReadReference(std::string_view s) {
  // The semicolon must be within the first ten characters and leave at least one character of
  // name, so "&;" or a lone '&' far from any ';' is not a reference and PageText keeps the '&'.
  const std::size_t semicolon = s.find(';');
  if (semicolon == std::string_view::npos || semicolon < 2 || semicolon > 10) return std::nullopt;
  const std::string_view body = s.substr(1, semicolon - 1);
  if (body[0] == '#') {
    const bool hex = body.size() > 1 && (body[1] == 'x' || body[1] == 'X');
    const std::string digits(body.substr(hex ? 2 : 1));
    if (digits.empty()) return std::nullopt;
    char* end = nullptr;
    // Every digit must be consumed, so "&#12a;" is refused; an overflowing number becomes the
    // largest unsigned long, which is beyond 0x10FFFF and so gives "?".
    const unsigned long cp = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
    if (end == nullptr || *end != '\0') return std::nullopt;
    return Reference{CodePointText(cp), semicolon + 1};
  }
  // Only these eight names are known; any other named reference stays in the text as its own
  // characters.
  static constexpr struct {
    std::string_view name;
    unsigned long cp;
  } kNamed[] = {{"amp", '&'},   {"lt", '<'},    {"gt", '>'},    {"quot", '"'},
                {"apos", '\''}, {"nbsp", 0xA0}, {"copy", 0xA9}, {"reg", 0xAE}};
  for (const auto& named : kNamed) {
    if (body == named.name) return Reference{CodePointText(named.cp), semicolon + 1};
  }
  return std::nullopt;
}

// Collects the page's text line by line.
class PageLines {
 public:
  // A pending paragraph adds an empty line only once some line exists, so the first block starts
  // at the top. A pending blank becomes one space and only inside a line, so whitespace runs
  // collapse and leading whitespace vanishes.
  void Text(std::string_view text) {
    if (paragraph_ && !lines_.empty()) lines_.emplace_back();
    paragraph_ = false;
    if (blank_ && !line_.empty()) line_ += ' ';
    blank_ = false;
    line_ += text;
  }
  void Blank() { blank_ = true; }
  void Break() { EndLine(); }
  void Paragraph() {
    EndLine();
    paragraph_ = true;
  }
  // Lines are joined with CR LF: "<p>a</p><p>b</p>" gives lines "a", "", "b", and so "a\r\n\r\nb".
  std::string Join() {
    EndLine();
    std::string out;
    for (const std::string& line : lines_) out += (out.empty() ? "" : "\r\n") + line;
    return out;
  }

 private:
  // Empty lines are never pushed, so several breaks in a row end only one line; the only empty
  // lines are the paragraph separators that Text inserts.
  void EndLine() {
    if (!line_.empty()) lines_.push_back(std::move(line_));
    line_.clear();
    blank_ = false;
  }
  std::vector<std::string> lines_;
  std::string line_;
  bool blank_ = false, paragraph_ = false;
};

// -- the page's file

struct AboutPage {
  std::string path;    // Linux path; empty when there is no page
  std::string folder;  // our own temporary folder, erased with the page
};

// When the host supplies the file, the folder stays empty, so afterwards only that file is erased.
// If the path cannot be resolved, the path is empty and the page is treated as absent.
AboutPage ExtractAboutPage() {
  AboutPage page;
  // A host that extracts the page gives its file; the neutral answer ("", no file) leaves the
  // program's own page.
  const Value host =
      CallRegisteredOrNil("CEXTRACTFILETMP", {Value::Int(kAboutPage), Value::Text(kAboutPageType)});
  if (host.IsText() && !host.AsText().empty()) {
    auto path = os::ResolvePath(host.AsText());
    if (path.ok()) page.path = *path;
    return page;
  }
  // Otherwise the page resource is written into a fresh private folder. Any failure leaves the
  // path empty, which hides the browser link and leaves the text pane blank.
  const std::optional<std::string> html = gui::LoadResourceData(kAboutPageType, kAboutPage);
  if (!html) return page;
  auto folder = os::MakePrivateTempFolder("ledgora_acercade_");
  if (!folder.ok()) return page;
  page.folder = *folder;
  const std::string path = *folder + "/acercade.htm";
  if (os::WriteFileAtomically(path, *html).ok()) page.path = path;
  return page;
}

void EraseAboutPage(const AboutPage& page) {
  // Errors are ignored: the box has already closed and nothing depends on the result.
  if (!page.path.empty()) (void)os::CurrentEnv().Erase(page.path);
  if (!page.folder.empty()) (void)os::CurrentEnv().RemoveFolder(page.folder);
}

// The licence agreement: the PDF document, or the RTF one when no program opens PDF documents
// (the desktop's answer through FINDEXECUTABLE, when the program has it).
void OpenLicence() {
  // Without a registered FINDEXECUTABLE the result is nullopt and the PDF is opened; only the
  // answer kNoAssociation switches to the RTF.
  const std::optional<Value> found =
      CallIfRegistered("FINDEXECUTABLE", {Value::Text(".\\licencia.pdf"), Value::Text("")});
  const bool no_program = found && found->IsNumber() && found->num() == kNoAssociation;
  auto path = os::ResolvePath(no_program ? ".\\licencia.rtf" : ".\\licencia.pdf");
  if (path.ok()) (void)os::ShellOpen(*path);
}

std::string LegalNotice() {
  return std::string(
      "Copyright © Ledgora. Todos los derechos reservados. Este programa está protegido por las "
      "leyes de propiedad intelectual y los tratados internacionales. Su reproducción o "
      "distribución no autorizadas, totales o parciales, pueden dar lugar a responsabilidades "
      "civiles y penales."_w);
}

}  // namespace

// The edition and its blank are left out when the edition is empty: caption product "P", no
// edition and version "2.1" give "P 2.1".
AboutTexts AboutLine(std::string product, std::string edition, std::string_view version) {
  CaptionTexts caption = ProductCaption(std::move(product), std::move(edition));
  AboutTexts texts;
  texts.line = caption.product + " " + (caption.edition.empty() ? "" : caption.edition + " ") +
               std::string(version);
  texts.product = std::move(caption.product);
  return texts;
}

// A small tag scanner. Comments and whole head, script and style elements are skipped, and br ends
// a line. Block tags and headings h1 to h6 start a paragraph, li also adds "- ", and every other
// tag vanishes. Whitespace collapses and known references are decoded. A '<' with no closing '>'
// ends the text.
std::string PageText(std::string_view html) {
  PageLines lines;
  std::size_t i = 0;
  while (i < html.size()) {
    const char c = html[i];
    if (c == '<') {
      if (html.substr(i).starts_with("<!--")) {
        const std::size_t end = html.find("-->", i + 4);
        i = end == std::string_view::npos ? html.size() : end + 3;
        continue;
      }
      const std::size_t end = html.find('>', i);
      if (end == std::string_view::npos) break;
      std::string_view tag = html.substr(i + 1, end - i - 1);
      i = end + 1;
      const bool closing = !tag.empty() && tag[0] == '/';
      if (closing) tag.remove_prefix(1);
      // The name is the tag's leading letters and digits, lower-cased: "<BR/>" gives "br", "<h2
      // class=x>" gives "h2".
      std::string name;
      for (const char t : tag) {
        if (!std::isalnum(static_cast<unsigned char>(t))) break;
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(t)));
      }
      // Jumps past the element's closing tag; when no closing tag follows, the rest of the page is
      // dropped.
      if (!closing && (name == "head" || name == "script" || name == "style")) {
        const std::size_t close = FindNoCase(html, "</" + name, i);
        const std::size_t after = close == std::string_view::npos ? close : html.find('>', close);
        i = after == std::string_view::npos ? html.size() : after + 1;
        continue;
      }
      if (name == "br") {
        lines.Break();
      } else if (name == "p" || name == "div" || name == "ul" || name == "ol" || name == "table" ||
                 name == "tr" || name == "li" ||
                 (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6')) {
        lines.Paragraph();
        // Only an opening li gets the dash; the closing tag just ends the paragraph.
        if (name == "li" && !closing) lines.Text("- ");
      }
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      lines.Blank();
      ++i;
      continue;
    }
    if (c == '&') {
      if (const std::optional<Reference> ref = ReadReference(html.substr(i))) {
        lines.Text(ref->text);
        i += ref->length;
        continue;
      }
    }
    // Any other character, including an '&' that starts no known reference, is kept as one
    // character.
    lines.Text(std::string_view(&html[i], 1));
    ++i;
  }
  return lines.Join();
}

void ACERCADE() {
  const Value info = CallRegisteredOrNil("_AINFO");
  // A missing or short _AINFO array leaves the remaining parts empty, and AboutLine then works
  // with empty product, edition or version.
  std::string description[3];
  if (info.IsArray()) {
    const auto& items = info.array()->items;
    for (std::size_t k = 0; k < 3 && k < items.size(); ++k) description[k] = items[k].AsText();
  }
  const AboutTexts texts = AboutLine(description[0], description[1], description[2]);
  const AboutPage page = ExtractAboutPage();
  std::string page_text;
  if (!page.path.empty()) {
    auto html = os::ReadWholeFile(page.path);
    if (html.ok()) page_text = PageText(*html);
  }

  const auto product_font = kit::TFont::New("Arial", 0, 19);
  const auto line_font = kit::TFont::New("Arial", 0, 16, /*bold=*/true);
  ui::TDialog::Options options;
  options.resource = gui::ResourceName(kAboutDialog);
  options.clr_text = kAboutText;
  options.clr_pane = kAboutPane;
  auto dialog = ui::TDialog::New(options);
  ui::TDialog* dlg = dialog.get();
  dlg->lHelpIcon = false;
  // The dialog as a value, the form in which TMultiGetEx's ReDefine takes its owner.
  const Value owner = Value::FromObject(dialog);

  // Holds a reference to every control object until ACERCADE returns, which is after the dialog
  // has ended.
  std::vector<std::shared_ptr<ui::TControl>> controls;
  // The texts are copied into the say blocks' captures, so each block returns its own copy
  // whenever the control asks for it.
  const std::string product = texts.product, line = texts.line, notice = LegalNotice();
  controls.push_back(ui::TSay::ReDefine(
      kAboutProduct, [product] { return Value::Text(product); }, dlg, {},
      static_cast<gui::ColorRef>(NCLRTEXTPRODUCT(product)), {}, false, product_font));
  controls.push_back(ui::TSay::ReDefine(
      kAboutLineText, [line] { return Value::Text(line); }, dlg, {}, kAboutText, {}, false,
      line_font));
  controls.push_back(ui::TSay::ReDefine(
      kAboutNotice, [notice] { return Value::Text(notice); }, dlg, {}, kAboutText));
  for (const int rule : kAboutRules) controls.push_back(AboutRule::ReDefine(rule, dlg, kAboutRule));
  auto page_view = std::make_shared<TMultiGetEx>();
  {
    // Only the id, the text block and the owner are set; the other nine arguments keep Value's
    // default.
    std::vector<Value> args(12);
    args[0] = Value::Int(kAboutPageText);
    args[1] =
        Value::FromBlock(MakeNativeBlock([page_text](Args) { return Value::Text(page_text); }));
    args[2] = owner;
    page_view->ReDefine(Args(std::span<Value>(args)));
  }
  controls.push_back(page_view);
  TURLLink::Options link_options;
  link_options.caption = std::string("Ver la página en el navegador"_w);
  const std::string page_path = page.path;
  // The link captures a copy of the path and does nothing when it is empty, though init hides it
  // in that case anyway.
  link_options.action = [page_path](TURLLink&) {
    if (!page_path.empty()) (void)os::ShellOpen(page_path);
    return Value();
  };
  auto link = TURLLink::ReDefine(kAboutPageLink, dlg, std::move(link_options));
  controls.push_back(link);
  controls.push_back(ActionButton(*dlg, kAboutLicence, [] { OpenLicence(); }));
  // The Close button ends the dialog with 1 and also serves as the dialog's cancel action.
  controls.push_back(ActionButton(
      *dlg, kAboutClose, [dlg] { dlg->End(1); }, /*cancels=*/true));

  // The window that received the panel's answers before the box opened; init replaces it with the
  // box's window once that window exists.
  const gui::Hwnd reply_before = APPHWND();
  ui::TDialog::ActivateOptions activate;
  activate.centered = true;
  activate.init = [&](ui::TDialog& self) {
    // With no page file there is nothing to open in the browser, so the link is hidden before the
    // box is shown.
    if (page.path.empty()) link->Hide();
    APPHWND(self.hWnd);
    return true;
  };
  dialog->Activate(activate);
  // The box's window is gone: the panel's answers go where they went before.
  APPHWND(reply_before);
  // Erased only after Activate returns, because the link can still open the page while the box is
  // shown.
  EraseAboutPage(page);
}

// Empty text when the host's product number is not in the table.
std::string GETTALVANEAPPLICATIONNAME() {
  const ProductIdentifier* row = HostProductIdentifier();
  return row != nullptr ? row->application : "";
}

std::string GETTALVANEAPPLICATIONKEY() {
  const ProductIdentifier* row = HostProductIdentifier();
  return row != nullptr ? row->guid : "";
}

std::string ENCRIPTAFL(std::string_view text) { return EncDecCall("Encripta", text); }
std::string DESENCRIPTAFL(std::string_view text) { return EncDecCall("Desencripta", text); }

// Also registers TMultiGetEx's functions, since the about box's page pane is a TMultiGetEx.
void RegisterAboutBoxFunctions(FunctionTable& table) {
  table.Register("ACERCADE", [](Args) {
    ACERCADE();
    return Value();
  });
  table.Register("GETTALVANEAPPLICATIONNAME",
                 [](Args) { return Value::Text(GETTALVANEAPPLICATIONNAME()); });
  table.Register("GETTALVANEAPPLICATIONKEY",
                 [](Args) { return Value::Text(GETTALVANEAPPLICATIONKEY()); });
  table.Register("ENCRIPTAFL", [](Args a) { return Value::Text(ENCRIPTAFL(a[0].AsText())); });
  table.Register("DESENCRIPTAFL", [](Args a) { return Value::Text(DESENCRIPTAFL(a[0].AsText())); });
  RegisterMultiGetExFunctions(table);
}

}  // namespace xb::framework
