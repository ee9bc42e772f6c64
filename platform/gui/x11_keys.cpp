/*
 * Maps X keysyms to the system's virtual keys. Letters of either case, digits, keypad digits and
 * F1–F12 are worked out arithmetically from their runs of keysyms. Every other key is looked up in
 * a table, where several keysyms may share one virtual key, such as plus and equal. A keysym found
 * in neither answers 0.
 */
#include "platform/gui/x11_keys.h"

#include <X11/keysym.h>

#include "platform/gui/message_ids.h"

namespace xb::gui::internal {

namespace {

// One keysym and the virtual key it maps to.
struct KeyPair {
  unsigned long keysym;
  int vk;
};

// Keys whose virtual key is not their character.
constexpr KeyPair kKeys[] = {
    {XK_BackSpace, VK_BACK},     {XK_Tab, VK_TAB},           {XK_ISO_Left_Tab, VK_TAB},
    {XK_Return, VK_RETURN},      {XK_KP_Enter, VK_RETURN},   {XK_Escape, VK_ESCAPE},
    {XK_space, VK_SPACE},        {XK_Prior, VK_PRIOR},       {XK_Next, VK_NEXT},
    {XK_End, VK_END},            {XK_Home, VK_HOME},         {XK_Left, VK_LEFT},
    {XK_Up, VK_UP},              {XK_Right, VK_RIGHT},       {XK_Down, VK_DOWN},
    {XK_Insert, VK_INSERT},      {XK_Delete, VK_DELETE},     {XK_KP_Delete, VK_DELETE},
    {XK_KP_Home, VK_HOME},       {XK_KP_End, VK_END},        {XK_KP_Prior, VK_PRIOR},
    {XK_KP_Next, VK_NEXT},       {XK_KP_Left, VK_LEFT},      {XK_KP_Up, VK_UP},
    {XK_KP_Right, VK_RIGHT},     {XK_KP_Down, VK_DOWN},      {XK_KP_Insert, VK_INSERT},
    {XK_Shift_L, VK_SHIFT},      {XK_Shift_R, VK_SHIFT},     {XK_Control_L, VK_CONTROL},
    {XK_Control_R, VK_CONTROL},  {XK_Alt_L, VK_MENU},        {XK_Alt_R, VK_MENU},
    {XK_Meta_L, VK_MENU},        {XK_ISO_Level3_Shift, VK_MENU},
    {XK_Caps_Lock, 0x14},        {XK_Pause, 0x13},           {XK_Print, 0x2C},
    {XK_KP_Multiply, 0x6A},      {XK_KP_Add, 0x6B},          {XK_KP_Subtract, 0x6D},
    {XK_KP_Decimal, 0x6E},       {XK_KP_Divide, 0x6F},       {XK_semicolon, 0xBA},
    {XK_plus, 0xBB},             {XK_equal, 0xBB},           {XK_comma, 0xBC},
    {XK_minus, 0xBD},            {XK_period, 0xBE},          {XK_slash, 0xBF},
    {XK_grave, 0xC0},            {XK_ntilde, 0xC0},          {XK_bracketleft, 0xDB},
    {XK_backslash, 0xDC},        {XK_bracketright, 0xDD},    {XK_apostrophe, 0xDE},
    {XK_dead_acute, 0xDE},       {XK_dead_grave, 0xBA},      {XK_ccedilla, 0xBF},
    {XK_masculine, 0xDC},        {XK_less, 0xE2},            {XK_exclamdown, 0xDD},
};

}  // namespace

int VirtualKeyOfKeysym(unsigned long keysym) {
  // Both cases map to the uppercase letter codes, so XK_c and XK_C both give 'C'.
  if (keysym >= XK_a && keysym <= XK_z) return static_cast<int>('A' + (keysym - XK_a));
  if (keysym >= XK_A && keysym <= XK_Z) return static_cast<int>('A' + (keysym - XK_A));
  if (keysym >= XK_0 && keysym <= XK_9) return static_cast<int>('0' + (keysym - XK_0));
  // Keypad digits give 0x60 plus the digit, so XK_KP_5 gives 0x65.
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return static_cast<int>(0x60 + (keysym - XK_KP_0));
  // F1 to F12 follow VK_F1 in order, so XK_F3 gives VK_F1 + 2.
  if (keysym >= XK_F1 && keysym <= XK_F12) return static_cast<int>(VK_F1 + (keysym - XK_F1));
  // A linear search in which the first matching entry wins.
  for (const KeyPair& k : kKeys) {
    if (k.keysym == keysym) return k.vk;
  }
  return 0;
}

}  // namespace xb::gui::internal
