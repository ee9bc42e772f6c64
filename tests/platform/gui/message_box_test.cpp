// Message boxes: answers from the test driver's queue and the record of boxes shown, boxes shown
// as dialogs and answered with the keyboard or the mouse.
#include "platform/gui/messagebox.h"
#include "platform/xbase/text.h"
#include "tests/platform/gui/window_fixture.h"

namespace xb::gui::testing {
namespace {

using namespace xb::literals;
using MessageBoxTest = GuiTest;

TEST_F(MessageBoxTest, QueuedAnswersByResultOrCaptionAndTheRecordOfBoxes) {
  driver_.AnswerBox(IDNO);
  driver_.AnswerBox("Sí"_w);        // the caption without its "&"
  driver_.AnswerBox("Cancelar");
  EXPECT_EQ(MessageBox(0, "¿Borrar?"_w, "Atención"_w, MB_YESNO | MB_ICONQUESTION), IDNO);
  EXPECT_EQ(MessageBox(0, "¿Seguro?"_w, "Atención"_w, MB_YESNO), IDYES);
  EXPECT_EQ(MessageBox(0, "Reintentar", "Red", MB_RETRYCANCEL), IDCANCEL);
  ASSERT_EQ(driver_.boxes().size(), 3u);
  const MessageBoxRequest& first = driver_.boxes()[0];
  EXPECT_EQ(first.kind, "MessageBox");
  EXPECT_EQ(first.title, "Atención"_w);
  EXPECT_EQ(first.text, "¿Borrar?"_w);
  EXPECT_EQ(first.buttons, (std::vector<std::string>{std::string("&Sí"_w), "&No"}));
  EXPECT_EQ(first.icon, IDI_QUESTION);
  EXPECT_EQ(driver_.unanswered_boxes(), 0);
  EXPECT_EQ(driver_.pending_answers(), 0);
}

TEST_F(MessageBoxTest, CallersWithTheirOwnBoxesAreOfferedTheSameSeam) {
  MessageBoxRequest box;
  box.kind = "MSGYESNO";
  box.title = "Información"_w;
  box.text = "¿Continuar?"_w;
  box.buttons = {std::string("&Sí"_w), "&No"};
  box.results = {1, 2};
  driver_.AnswerBox("&No");
  EXPECT_EQ(OfferMessageBox(box), 2);
  EXPECT_EQ(driver_.boxes().back().kind, "MSGYESNO");
  // Nothing queued: nobody takes it, the caller shows its own dialog.
  EXPECT_EQ(OfferMessageBox(box), std::nullopt);
  EXPECT_EQ(driver_.unanswered_boxes(), 1);
}

TEST_F(MessageBoxTest, AnUnansweredBoxIsADialogWithTheDefaultButtonOnEnter) {
  const Hwnd main = MakeWindow(nullptr);
  Hwnd seen = 0;
  driver_.WhenWindowOpens([&](Hwnd box) {
    seen = box;
    EXPECT_EQ(GetWindowText(box), "Aviso");
    EXPECT_NE(driver_.FindByCaption(box, "Texto del aviso"), 0u);
    EXPECT_NE(driver_.FindByCaption(box, "Cancelar"), 0u);
    EXPECT_EQ(GetWindowText(GetFocus()), "Cancelar") << "MB_DEFBUTTON2";
    driver_.PressKey(VK_RETURN);
  });
  EXPECT_EQ(MessageBox(main, "Texto del aviso", "Aviso", MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONHAND),
            IDCANCEL);
  EXPECT_NE(seen, 0u);
  EXPECT_FALSE(IsWindow(seen));
  EXPECT_EQ(LastMessageBeep(), MB_ICONHAND);
}

TEST_F(MessageBoxTest, EscClosesOnlyBoxesWithAWayOut) {
  driver_.WhenWindowOpens([&](Hwnd box) {
    driver_.PressKey(VK_ESCAPE);  // a yes/no box ignores Esc
    EXPECT_TRUE(IsWindowVisible(box));
    driver_.Click(driver_.FindByCaption(box, "&No"));
  });
  EXPECT_EQ(MessageBox(0, "¿Salir?"_w, "Salir", MB_YESNO), IDNO);
  driver_.WhenWindowOpens([&](Hwnd) { driver_.PressKey(VK_ESCAPE); });
  EXPECT_EQ(MessageBox(0, "Hecho", "Fin", MB_OK), IDOK);
  EXPECT_TRUE(driver_.starved_loops().empty());
}

TEST_F(MessageBoxTest, TheBoxShowsItsIconAtTheLeft) {
  driver_.WhenWindowOpens([&](Hwnd box) {
    // The stop icon is a red disc with a white cross: above the cross it is red.
    const ColorRef c = driver_.Pixel(box, 12 + 16, 12 + 5);
    EXPECT_GT(RedOf(c), 180);
    EXPECT_LT(GreenOf(c), 80);
    driver_.PressKey(VK_RETURN);
  });
  EXPECT_EQ(MessageBox(0, "Error grave", "Error", MB_OK | MB_ICONSTOP), IDOK);
}

}  // namespace
}  // namespace xb::gui::testing
