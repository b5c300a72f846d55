// The icon resource the executables carry (linked into this test program the same way): Windows
// finds it and reads it as an icon.
#include <windows.h>

#include <gtest/gtest.h>

namespace {

// The sizes stored as bitmaps; Wine cannot read the PNG-compressed 256 x 256 image, which
// Windows can.
TEST(IconResourceOnWindows, LoadsFromTheExecutable) {
  for (const int size : {16, 32, 48, 64}) {
    HANDLE icon = ::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1), IMAGE_ICON, size,
                               size, LR_DEFAULTCOLOR);
    EXPECT_NE(icon, nullptr) << size << ": error " << ::GetLastError();
    if (icon) ::DestroyIcon(static_cast<HICON>(icon));
  }
}

}  // namespace
