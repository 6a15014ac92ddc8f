// Xlib, FreeType and fontconfig come into a process only when it first needs them, so that
// hosts that only convert do not pay for loading them. This program links the kit alone.
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <Application.h>
#include <Bitmap.h>
#include <View.h>

namespace {

bool mapped(const std::string& library) {
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find("/" + library) != std::string::npos) return true;
  return false;
}

TEST(LibraryLoading, EachLibraryComesWithItsFirstUse) {
  const char* const libraries[] = {"libX11.so", "libfreetype.so", "libfontconfig.so"};
  for (const char* library : libraries) EXPECT_FALSE(mapped(library)) << library;

  BBitmap bitmap(BRect(0, 0, 99, 19), B_RGB32, true);
  BView* view = new BView(bitmap.Bounds(), "text", 0, 0);
  bitmap.AddChild(view);
  ASSERT_TRUE(bitmap.Lock());
  view->SetHighColor(255, 255, 255);
  view->FillRect(bitmap.Bounds());
  for (const char* library : libraries) EXPECT_FALSE(mapped(library)) << library;

  view->SetHighColor(0, 0, 0);
  view->DrawString("Orvent", BPoint(2, 15));
  view->Sync();
  bitmap.Unlock();
  EXPECT_TRUE(mapped("libfreetype.so"));
  EXPECT_TRUE(mapped("libfontconfig.so"));
  EXPECT_FALSE(mapped("libX11.so"));
  // The text was drawn: some of the white is gone.
  const uint8* bits = static_cast<const uint8*>(bitmap.Bits());
  bool inked = false;
  for (int32 i = 0; i < bitmap.BitsLength(); i++) inked = inked || bits[i] < 128;
  EXPECT_TRUE(inked);

  // An application asks whether a display can be reached, which needs Xlib, display or not.
  status_t status;
  BApplication application("application/x-vnd.orvent-loading-test", &status);
  EXPECT_TRUE(mapped("libX11.so"));
}

}  // namespace
