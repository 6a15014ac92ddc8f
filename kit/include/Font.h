// A typeface at a size. The faces are found through fontconfig and drawn through FreeType the
// first time a text needs them, never before.
#ifndef KIT_FONT_H
#define KIT_FONT_H

#include <SupportDefs.h>

enum {
  B_FONT_FAMILY_AND_STYLE = 0x01,
  B_FONT_SIZE = 0x02,
  B_FONT_ALL = 0xff,
};

struct font_height {
  float ascent;
  float descent;
  float leading;
};

class BFont {
 public:
  BFont();  // be_plain_font's face and size
  BFont(const BFont* font);
  constexpr BFont(const char* family, const char* style, float size)
      : fFamily(family), fStyle(style), fSize(size) {}

  const char* Family() const { return fFamily; }
  const char* Style() const { return fStyle; }
  float Size() const { return fSize; }
  void SetSize(float size) { fSize = size; }
  // Takes the fields the mask names from `other`.
  void CopyFrom(const BFont& other, uint32 mask);

  // Width of a UTF-8 string in pixels; 0 when the face cannot be found.
  float StringWidth(const char* text) const;
  void GetHeight(font_height* height) const;

  bool operator==(const BFont& other) const;

 private:
  const char* fFamily;  // names with static storage
  const char* fStyle;
  float fSize;
};

extern const BFont* be_plain_font;
extern const BFont* be_bold_font;

#endif
