// The kit's file copy that expands compressed files (LZCOPYFILE, on kernel32 file handles) and
// its device-independent bitmaps (DIBFROMBITMAP, DIBWRITE, GLOBALFREE), by name as the
// framework's code calls them. The bitmap files are compared byte for byte with the test side's
// own writer (scripts/bmp24.py).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/gui/bitmap.h"
#include "platform/gui/gdi.h"
#include "platform/gui/gdi_handles.h"
#include "platform/kit/dib.h"
#include "platform/kit/dll_call.h"
#include "platform/kit/lz_copy.h"
#include "platform/os/env.h"
#include "platform/os/paths.h"
#include "platform/xbase/expression.h"
#include "tests/platform/kit/lz_sample.h"
#include "tests/platform/os/temp_folder_fixture.h"

namespace xb::kit {
namespace {

class LzDibTest : public os::testing::TempFolderTest {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    std::filesystem::current_path(root_);
  }
  // A kernel32 handle of the file `relative`: read, or created anew for writing.
  int Handle(std::string_view relative, bool create) {
    // A source opens an existing file for reading only; a target is created always, so a target
    // left by the previous case is emptied.
    os::OpenOptions o;
    o.access = create ? os::Access::kReadWrite : os::Access::kRead;
    o.disposition = create ? os::Disposition::kCreateAlways : os::Disposition::kOpenExisting;
    auto file = os::CurrentEnv().Open(Path(relative), o);
    EXPECT_TRUE(file.ok()) << relative;
    // The opened file is adopted into the kit's handle table, whose integer number is what
    // LZCOPYFILE takes; -1 comes back after the failed expectation above has already been
    // reported.
    return file.ok() ? AdoptFileHandle(std::move(*file)) : -1;
  }
  // Expressions are evaluated as xBase text, so the kit's functions are reached by name as the
  // framework's code reaches them.
  Value Eval(const std::string& expression) { return expr::Evaluate(expression); }
};

TEST_F(LzDibTest, LzCopyFileCopiesPlainFilesAndExpandsCompressedOnes) {
  struct Case {
    const char* name;
    std::string source;
    int64_t answer;
    std::string target;  // when the answer is a size
  };
  // 2 + 3000 + 3 bytes: a plain file of 3005 bytes that starts like a bitmap, not like a
  // compressed header, so it is copied whole and the answer is 3005.
  const std::string plain = "BM" + std::string(3000, '\x7F') + "fin";
  // The answer is the count of bytes written or one of the kit's error constants; a 4-byte "SZDD"
  // is too short for a header and is copied as plain, and sizes of 15 or 13 against 14 bytes of
  // expanded data both count as a read error.
  const Case cases[] = {
      {"a plain file", plain, static_cast<int64_t>(plain.size()), plain},
      {"a file shorter than a header", "SZDD", 4, "SZDD"},
      {"an empty file", "", 0, ""},
      {"a compressed file", testing::LzSample(), 14, testing::kLzSampleText},
      {"a compressed file of another method", testing::LzSample(14, 'B'), kLzUnknownAlg, ""},
      {"data cut in a reference", testing::LzSample(14, 'A', 1), kLzRead, ""},
      {"less data than its size", testing::LzSample(15), kLzRead, ""},
      {"more data than its size", testing::LzSample(13), kLzRead, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case rewrites the source and opens fresh handles, closing both afterwards so no handle
    // carries into the next case.
    WriteFile("source", c.source);
    const int from = Handle("source", false);
    const int to = Handle("target", true);
    const Value answer = Eval("LZCOPYFILE(" + std::to_string(from) + ", " + std::to_string(to) + ")");
    EXPECT_EQ(answer.AsNumber(), c.answer);
    EXPECT_TRUE(CloseFileHandle(from));
    EXPECT_TRUE(CloseFileHandle(to));
    // The target is compared only for answers of zero or more; for error answers its contents are
    // not checked.
    if (c.answer >= 0) EXPECT_EQ(ReadFile("target"), c.target);
  }
}

TEST_F(LzDibTest, LzCopyFileRefusesHandlesThatAreNotOpen) {
  WriteFile("source", "x");
  const int from = Handle("source", false);
  const int to = Handle("target", true);
  // 9999 is not a handle opened by this test; the bad input is reported for the first argument and
  // the bad output for the second.
  EXPECT_EQ(Eval("LZCOPYFILE(9999, " + std::to_string(to) + ")").AsNumber(), kLzBadInHandle);
  EXPECT_EQ(Eval("LZCOPYFILE(" + std::to_string(from) + ", 9999)").AsNumber(), kLzBadOutHandle);
  EXPECT_TRUE(CloseFileHandle(to));
  // After `to` is closed its number is refused with the same answer as an unknown handle.
  EXPECT_EQ(Eval("LZCOPYFILE(" + std::to_string(from) + ", " + std::to_string(to) + ")").AsNumber(),
            kLzBadOutHandle)
      << "a closed handle";
}

TEST_F(LzDibTest, ADibIsWrittenAsTheTestSidesWriterWritesTheBitmap) {
  // 3 x 2: rows of 9 bytes padded to 12; every pixel different.
  const int rgb[2][3][3] = {{{255, 0, 0}, {0, 128, 0}, {1, 2, 3}},
                            {{250, 251, 252}, {0, 0, 255}, {16, 32, 64}}};
  // Each pixel is set on the bitmap and written at the same time into a Python list of rows of
  // (r,g,b) tuples, top row first, so both writers get the same picture.
  gui::BitmapPtr bitmap = gui::CreateBitmap(3, 2);
  std::ostringstream pixels;
  pixels << "[";
  for (int y = 0; y < 2; ++y) {
    pixels << "[";
    for (int x = 0; x < 3; ++x) {
      bitmap->SetPixel(x, y, gui::Rgb(rgb[y][x][0], rgb[y][x][1], rgb[y][x][2]));
      pixels << "(" << rgb[y][x][0] << "," << rgb[y][x][1] << "," << rgb[y][x][2] << "),";
    }
    pixels << "],";
  }
  pixels << "]";
  const char* data = std::getenv("XB_TEST_DATA");  // <source>/tests/data
  ASSERT_NE(data, nullptr) << "XB_TEST_DATA is not set";
  // The script is imported from the scripts folder two levels above the test data and writes
  // expected.bmp into the temporary folder.
  const std::string command = "python3 -c \"import sys; sys.path.insert(0, '" + std::string(data) +
                              "/../../scripts'); from bmp24 import bmp24; open('" +
                              Path("expected.bmp") + "', 'wb').write(bmp24(" + pixels.str() +
                              "))\"";
  // std::system answers 0 only when python ran and the script exited normally; otherwise the
  // failing command is shown.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  // Drive C is mapped to the temporary folder, so 'C:\\dib.bmp' is written at its root.
  os::SetDriveRoot('C', root_);
  const std::string handle = std::to_string(gui::HandleOf(bitmap));
  // DIBFROMBITMAP takes the bitmap's handle number and answers a positive handle for the new DIB.
  const Value dib = Eval("DIBFROMBITMAP(" + handle + ")");
  ASSERT_GT(dib.AsNumber(), 0);
  const std::string h = std::to_string(static_cast<int64_t>(dib.AsNumber()));
  bitmap->Fill(gui::kBlack);  // later drawing does not reach the DIB
  EXPECT_TRUE(Eval("DIBWRITE('C:\\dib.bmp', " + h + ")").AsLogical());
  // The same bytes but for the resolution (bytes 38 to 45): a screen's 96 dots to the inch, 3780
  // to the metre, where the picture scripts write 72.
  std::string written = ReadFile("dib.bmp");
  // A 54-byte BMP header plus two rows of 12 bytes gives 78.
  ASSERT_EQ(written.size(), 78u);
  EXPECT_EQ(written.substr(38, 8), std::string("\xC4\x0E\0\0\xC4\x0E\0\0", 8));
  // Putting the script's resolution bytes in place lets the rest of the file be compared in one
  // piece.
  written.replace(38, 8, std::string("\x13\x0B\0\0\x13\x0B\0\0", 8));
  EXPECT_EQ(written, ReadFile("expected.bmp"));

  // Writing into a folder that does not exist answers false and creates no folder.
  EXPECT_FALSE(Eval("DIBWRITE('C:\\no\\dib.bmp', " + h + ")").AsLogical()) << "no such folder";
  EXPECT_FALSE(Exists("no"));
  // GLOBALFREE answers 0 when it frees the DIB; on the second call it answers the handle itself,
  // and from then on the DIB can no longer be written.
  EXPECT_EQ(Eval("GLOBALFREE(" + h + ")").AsNumber(), 0) << "freed";
  EXPECT_EQ(Eval("GLOBALFREE(" + h + ")").AsNumber(), dib.AsNumber()) << "not twice";
  EXPECT_FALSE(Eval("DIBWRITE('C:\\again.bmp', " + h + ")").AsLogical()) << "a freed DIB";
  EXPECT_FALSE(Exists("again.bmp"));
  // A bitmap handle of 0 gives no DIB, so the answer is 0.
  EXPECT_EQ(Eval("DIBFROMBITMAP(0)").AsNumber(), 0) << "no bitmap, no DIB";
}

}  // namespace
}  // namespace xb::kit
