/*
 * Loads a translator add-on, resolves the symbols it must export and forwards calls to its
 * functions. Load walks a table that pairs each symbol name with the field to fill, and one
 * missing symbol makes the whole load fail. The resolved pointers lead into the loaded image, so
 * Unload clears them before it lets the image go. After an Unload or a failed Load, the forwarding
 * calls answer B_NO_INIT.
 */
#include <TranslatorImage.h>

namespace {

// Whether the table's rows before its end marker lie where a host can read them is up to the
// add-on; the loader counts at most this many so that a table without its zero row stops.
constexpr int32 kMaxFormats = 1024;

}  // namespace

TranslatorImage::~TranslatorImage() { Unload(); }

status_t TranslatorImage::Load(const char* path) {
  Unload();
  image_id image = load_add_on(path);
  if (image <= 0) return image;
  // Stored before the lookups, so that Unload can release the image when one of them fails.
  fImage = image;
  struct Lookup {
    const char* name;
    int32 type;
    void** slot;
  } lookups[] = {
      {"translatorName", B_SYMBOL_TYPE_DATA, (void**)&fName},
      {"translatorInfo", B_SYMBOL_TYPE_DATA, (void**)&fInfo},
      {"translatorVersion", B_SYMBOL_TYPE_DATA, (void**)&fVersion},
      {"inputFormats", B_SYMBOL_TYPE_DATA, (void**)&fInputFormats},
      {"outputFormats", B_SYMBOL_TYPE_DATA, (void**)&fOutputFormats},
      {"Identify", B_SYMBOL_TYPE_TEXT, (void**)&fIdentify},
      {"Translate", B_SYMBOL_TYPE_TEXT, (void**)&fTranslate},
      {"MakeConfig", B_SYMBOL_TYPE_TEXT, (void**)&fMakeConfig},
  };
  for (const Lookup& lookup : lookups) {
    status_t status = get_image_symbol(image, lookup.name, lookup.type, lookup.slot);
    if (status != B_OK) {
      Unload();
      // Set after Unload, which clears it. It points to a string literal, so it outlives the local
      // table.
      fMissing = lookup.name;
      return status;
    }
  }
  return B_OK;
}

status_t TranslatorImage::Unload() {
  fMissing = nullptr;
  fName = fInfo = nullptr;
  fVersion = nullptr;
  fInputFormats = fOutputFormats = nullptr;
  fIdentify = nullptr;
  fTranslate = nullptr;
  fMakeConfig = nullptr;
  // With no image held this is a successful no-op, which lets Load and the destructor call it
  // unconditionally.
  if (fImage <= 0) return B_OK;
  status_t status = unload_add_on(fImage);
  fImage = 0;
  return status;
}

// Counts the rows before the one whose type is 0: types 5, 7, 0 give 2. A null table counts as
// empty.
int32 TranslatorImage::CountFormats(const translation_format* table) {
  if (table == nullptr) return 0;
  int32 count = 0;
  while (count < kMaxFormats && table[count].type != 0) count++;
  return count;
}

status_t TranslatorImage::Identify(BPositionIO* source, const translation_format* format,
                                   BMessage* extension, translator_info* info,
                                   uint32 outType) const {
  if (fIdentify == nullptr) return B_NO_INIT;
  return fIdentify(source, format, extension, info, outType);
}

status_t TranslatorImage::Translate(BPositionIO* source, const translator_info* info,
                                    BMessage* extension, uint32 outType,
                                    BPositionIO* destination) const {
  if (fTranslate == nullptr) return B_NO_INIT;
  return fTranslate(source, info, extension, outType, destination);
}

status_t TranslatorImage::MakeConfig(BMessage* extension, BView** view, BRect* extent) const {
  if (fMakeConfig == nullptr) return B_NO_INIT;
  return fMakeConfig(extension, view, extent);
}
