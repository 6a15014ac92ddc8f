// Opens a translator add-on file and gives typed access to its eight exported names.
#ifndef KIT_TRANSLATOR_IMAGE_H
#define KIT_TRANSLATOR_IMAGE_H

#include <image.h>
#include <TranslatorAddOn.h>

class TranslatorImage {
 public:
  TranslatorImage() = default;
  ~TranslatorImage();  // unloads
  TranslatorImage(const TranslatorImage&) = delete;
  TranslatorImage& operator=(const TranslatorImage&) = delete;

  // B_OK once the file is loaded and exports all eight names; otherwise the failing
  // status, with the missing name in MissingName() where one was missing.
  status_t Load(const char* path);
  status_t Unload();
  bool IsLoaded() const { return fImage > 0; }
  image_id Image() const { return fImage; }
  const char* MissingName() const { return fMissing; }

  const char* Name() const { return fName; }
  const char* Info() const { return fInfo; }
  // 0 while nothing is loaded.
  int32 Version() const { return fVersion != nullptr ? *fVersion : 0; }
  const translation_format* InputFormats() const { return fInputFormats; }
  const translation_format* OutputFormats() const { return fOutputFormats; }
  // Rows before the all-zero row that ends the table.
  static int32 CountFormats(const translation_format* table);

  status_t Identify(BPositionIO* source, const translation_format* format, BMessage* extension,
                    translator_info* info, uint32 outType) const;
  status_t Translate(BPositionIO* source, const translator_info* info, BMessage* extension,
                     uint32 outType, BPositionIO* destination) const;
  status_t MakeConfig(BMessage* extension, BView** view, BRect* extent) const;

 private:
  image_id fImage = 0;
  const char* fMissing = nullptr;
  const char* fName = nullptr;
  const char* fInfo = nullptr;
  const int32* fVersion = nullptr;
  const translation_format* fInputFormats = nullptr;
  const translation_format* fOutputFormats = nullptr;
  translator_identify_func fIdentify = nullptr;
  translator_translate_func fTranslate = nullptr;
  translator_make_config_func fMakeConfig = nullptr;
};

#endif
