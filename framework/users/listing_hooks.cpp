/*
 * Implements the neutral listing hooks. SELLISTAR drives the kit's report engine over a work area
 * through one column, and both the heading and each record's text come from running the script's
 * bLines block. LINEALISTADO is how that block hands its lines back. The lines collect in a
 * per-context vector that LinesOf clears before each event and empties afterwards, so a block only
 * ever returns the lines of the event it was run for. IMPCAB and COMPRESSED only return nil.
 */
#include "framework/users/listing_hooks.h"

#include <memory>

#include "framework/data/dialogs/listing_destination.h"
#include "platform/db/workarea.h"
#include "platform/kit/font.h"
#include "platform/kit/report.h"
#include "platform/xbase/codeblock.h"
#include "platform/xbase/context.h"
#include "platform/xbase/function_table.h"
#include "platform/xbase/text.h"

namespace xb::framework {
namespace {

// The lines LINEALISTADO wrote since the listing engine last asked.
struct ListingState {
  std::vector<std::string> lines;
};
// One buffer per context, reached through WrittenLines, so LINEALISTADO and LinesOf in the same
// context share it.
constinit ContextSlot<ListingState> kListingState("listing engine");
std::vector<std::string>& WrittenLines() { return CurrentContext().Get(kListingState).lines; }

// Cuts text to the width, then pads it with blanks on the side the alignment asks for. A negative
// width counts as 0 and gives an empty string. "ab" at width 5 with "C" has room 3, giving 1 blank
// before and 2 after: " ab  ". Any alignment other than "R" or "C" pads on the right.
std::string Aligned(std::string_view text, int width, std::string_view align) {
  const std::size_t w = width < 0 ? 0 : static_cast<std::size_t>(width);
  std::string t(text.substr(0, std::min(text.size(), w)));
  const std::size_t room = w - t.size();
  if (align == "R") return std::string(room, ' ') + t;
  if (align == "C") return std::string(room / 2, ' ') + t + std::string(room - room / 2, ' ');
  return t + std::string(room, ' ');
}

// Runs bLines for `event` and returns the lines it wrote.
std::vector<std::string> LinesOf(const Value& block, int event) {
  // Clearing first keeps lines written outside an event from being mixed into this event's result.
  WrittenLines().clear();
  // Passes nEvent, then 0 as nRow and 1 as nPage, in the order the header gives for bLines.
  EvalValue(block, {Value::Int(event), Value::Int(0), Value::Int(1)});
  // The exchange returns the lines and leaves the shared buffer empty for the next event.
  return std::exchange(WrittenLines(), {});
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  // Separates the lines with newlines and adds none after the last: {"a", "b"} gives "a\nb".
  for (const std::string& l : lines) out += (out.empty() ? "" : "\n") + l;
  return out;
}

void SelListar(const std::string& alias, const std::string& title, const Value& block) {
  // An alias that names no open area ends the call before any destination is asked for.
  db::WorkArea* area = db::Areas().At(db::Areas().AreaOf(alias));
  if (area == nullptr) return;
  const ListingDestination to = ChooseListingDestination({Value::Text(title)}, "Listado.txt");
  if (!to.ok) return;
  // Event 17 runs only for what the block does; any lines it writes are dropped.
  LinesOf(block, 17);
  const std::vector<std::string> heading = LinesOf(block, 4);
  auto engine = std::make_shared<kit::TReport>();
  engine->aTitle = {Value::Text(title)};
  auto column = std::make_shared<kit::TRColumn>();
  for (const std::string& line : heading) column->aTitle.push_back(Value::Text(line));
  // The engine evaluates this block for each record; it reruns bLines with event 5 and joins that
  // record's lines into one cell.
  column->aData = {Value::FromBlock(MakeNativeBlock(
      [block](Args) { return Value::Text(Joined(LinesOf(block, 5))); }))};
  std::size_t width = 0;
  // The column is as wide as the longest heading line.
  for (const std::string& line : heading) width = std::max(width, line.size());
  column->nWidth = static_cast<int>(width);
  engine->aColumns = {column};
  ListingPlay play;
  play.job = title;
  play.caption = title;
  play.print_failed = "No se ha podido imprimir el listado.";
  // Courier of 8 points keeps the columns of the lines under each other.
  play.fonts = [&engine](int dpi) {
    // Converts 8 points to pixels, rounding to the nearest pixel: at 96 dpi, (768 + 36) / 72 = 11,
    // so the height passed is -11.
    engine->aFont = {kit::TFont::New("Courier New", 0, -(8 * dpi + 36) / 72)};
  };
  // The fonts callback holds engine by reference, which is valid because engine outlives this
  // call.
  PlayListing(*engine, *area, to, play);
}

}  // namespace

// A non-array `columns` gives an empty line, and entries that are not arrays of at least two items
// are skipped. For {{"Nombre", 8, "L"}, {"12", 4, "R"}} the result is "Nombre  " + " " + "  12".
// With kind 2 each column becomes as many dashes as its width, with a negative width giving none.
std::string ListingLineText(int kind, const Value& columns) {
  std::string line;
  if (!columns.IsArray()) return line;
  for (const Value& c : columns.array()->items) {
    if (!c.IsArray() || c.array()->items.size() < 2) continue;
    const std::vector<Value>& d = c.array()->items;
    const int width = static_cast<int>(d[1].AsNumber());
    // A column without a third item is left-aligned.
    const std::string_view align = d.size() > 2 ? d[2].AsText() : "L";
    if (!line.empty()) line += ' ';
    if (kind == 2) {
      line += std::string(static_cast<std::size_t>(std::max(width, 0)), '-');
    } else {
      // A non-text value in the first item becomes blanks of the column's width.
      line += Aligned(d[0].IsText() ? std::string_view(d[0].text()) : "", width, align);
    }
  }
  return line;
}

void RegisterListingHookFunctions(FunctionTable& table) {
  table.Register("SELLISTAR", [](Args a) {
    // The alias is trimmed of blanks before lookup; the title is passed as given.
    SelListar(std::string(TrimBlanks(a[0].AsText())), std::string(a[1].AsText()), a[2]);
    return Value();
  });
  table.Register("LINEALISTADO", [](Args a) {
    WrittenLines().push_back(ListingLineText(static_cast<int>(a[0].AsNumber()), a[1]));
    return Value();
  });
  // Both are registered so scripts can call them; they return nil.
  table.Register("IMPCAB", [](Args) { return Value(); });
  table.Register("COMPRESSED", [](Args) { return Value(); });
}

}  // namespace xb::framework
