// Where a listing of the framework goes (the self-check's report): the host's destination chooser
// TI_SELDESTINO when the program has one, else the framework's own dialog "Destino del listado",
// which offers the screen (a preview), the printer or a text file:
//
//   Enviar el listado a:
//     ( ) Pantalla
//     ( ) Impresora
//     ( ) Fichero:  [C:\LEDGORA\Autochequeo.txt          ]
//                                   [ Aceptar ] [ Cancelar ]
//
// The screen is chosen at first when the machine has a printer (a preview is drawn for one),
// otherwise the file. Enter accepts, Esc cancels. A file chosen without a name is refused with a
// message and the dialog stays open.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/xbase/value.h"

namespace xb::db {
class WorkArea;
}
namespace xb::kit {
class TReport;
}
namespace xb::ui {
class TWindow;
}

namespace xb::framework {

struct ListingDestination {
  bool ok = false;       // a destination was chosen (false: cancelled)
  bool preview = false;  // on screen
  std::string file;      // a file (a Windows path, Windows-1252); "" and not preview: the printer
};

// Asks TI_SELDESTINO(chooser_args...) by name; a program without it (or whose chooser answers no
// object: a neutral host) gets the framework's dialog, owned by `owner` and offering
// `default_file` for the file.
ListingDestination ChooseListingDestination(const std::vector<Value>& chooser_args,
                                            const std::string& default_file,
                                            ui::TWindow* owner = nullptr);

// The framework's dialog alone.
ListingDestination DefaultListingDestination(const std::string& default_file,
                                             ui::TWindow* owner = nullptr);

// How a listing without a report module is played: the kit's report engine over a table.
struct ListingPlay {
  std::string job;      // the print job's name
  std::string caption;  // the title of the messages
  std::string print_failed;  // the message of a print that failed
  // Gives the engine its fonts for a device of `dpi` dots per inch (72 for a text file).
  std::function<void(int dpi)> fonts;
};
// Plays `engine` over `area` from its top to `to` (a chosen destination: a text file, else the
// printer, previewed when asked), with `area` selected meanwhile. Nothing pretends to have
// printed: a file that cannot be written ("No se puede escribir " + the file), a machine without
// a printer ("No hay impresora instalada.") and a print that fails (`play.print_failed`) are told
// with MSGALERT under `play.caption`, and the answer is false.
bool PlayListing(kit::TReport& engine, db::WorkArea& area, const ListingDestination& to,
                 const ListingPlay& play);

}  // namespace xb::framework
