// The help: the GUI kit's old help calls (WINHELP, HELPINDEX, HELPSEARCH, HELPTOPIC, HELPPOPUP)
// open the program's HTML help instead. F1 in any window or dialog, the help menu and the help
// buttons all end here.
//
// The help is a folder of HTML pages named as the kit's help file (SETHELPFILE, "Ledgora.chm")
// in the current folder: its topics are html\<page>.htm, its index index.htm and its search page,
// when it has one, search.htm (given the words as ?q=...). The pages open in the desktop's
// browser through its opener (platform/os/shell_open.h), by argument, never through a shell.
// The help viewer is reached as the Windows one is, through the library "hhctrl.ocx" and its
// entry "HtmlHelpA" (the kit's library call): HTMLHELP(hWnd, "<help>::\html\page.htm", 0, 0)
// shows a topic, command 2 the index and command 3 the search with the words as data.
//
// A topic table maps the numeric help ids of windows and controls to pages: SETAHELPTOPICS
// stores it (MAKELISTHELP writes the code that does so from a table topics.dbf).
#pragma once

#include <string>
#include <string_view>

#include "platform/gui/window.h"
#include "platform/xbase/program.h"
#include "platform/xbase/value.h"

namespace xb {
class FunctionTable;
}

namespace xb::tools {

// HTML Help commands.
inline constexpr int kHhDisplayTopic = 0;
inline constexpr int kHhDisplayIndex = 2;
inline constexpr int kHhDisplaySearch = 3;

// The kit's help file name and current help topic.
void SETHELPFILE(std::string_view file);
std::string GETHELPFILE();
void HELPSETTOPIC(const Value& topic);
Value GETHELPTOPIC();

// The help file's path: the current folder (a Windows path) + "\" + GETHELPFILE().
std::string HelpFilePath();

// SETAHELPTOPICS(aTopics): the table of {topic, page[, anchor]}; returns 0.
int SETAHELPTOPICS(const Value& topics);
void WINHELP(std::string_view file = "");
void HELPINDEX();
void HELPSEARCH(std::string_view query);
// HELPTOPIC([xTopic]): a numeric topic through the table, a text "page#anchor" as it is; an
// unknown topic opens the index. A call within a second of the previous one shows nothing.
void HELPTOPIC(const Value& topic = {});
void HELPPOPUP(const Value& topic);
// One call of the help viewer; its answer (0 when nothing was shown), or nil after the alert
// "Error code: N loading hhctrl.ocx" when the library cannot be loaded.
Value HTMLHELP(gui::Hwnd hwnd, std::string_view file, int command, const Value& data);
Value HTMLSEARCH(std::string_view file, std::string_view query);
// The developer's tool: the code that sets the topic table from a chosen topics.dbf, put on the
// clipboard.
int MAKELISTHELP();

void RegisterHtmlHelpFunctions(FunctionTable& table);

// The module "help" (needs "window layer"): THtml, the help functions, the help viewer in the
// library table and F1 of every window and dialog.
Module HelpModule();

}  // namespace xb::tools
