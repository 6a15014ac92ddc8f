// A fake translator add-on: the eight names a host looks up, with recognisable values, so a
// test can tell that each call reaches the add-on. Compiled once more per name with that name
// left out (FAKE_TRANSLATOR_WITHOUT_<name>), and once with Identify as a variable.
#include <string.h>

#include <TranslatorAddOn.h>

namespace {

constexpr uint32 kFakeType = 'FAKE';
constexpr status_t kMakeConfigAnswer = B_ERROR;

}  // namespace

extern "C" {

#ifndef FAKE_TRANSLATOR_WITHOUT_translatorName
_EXPORT extern const char translatorName[] = "Fake";
#endif
#ifndef FAKE_TRANSLATOR_WITHOUT_translatorInfo
_EXPORT extern const char translatorInfo[] = "A translator that only the kit's tests load";
#endif
#ifndef FAKE_TRANSLATOR_WITHOUT_translatorVersion
_EXPORT extern const int32 translatorVersion = 123;
#endif
// Two input rows and one output row, so a mix-up of the tables shows.
#ifndef FAKE_TRANSLATOR_WITHOUT_inputFormats
_EXPORT extern const translation_format inputFormats[] = {
    {kFakeType, 'bits', 0.5f, 0.25f, "application/x-fake", "Fake input"},
    {'bits', 'bits', 0.75f, 0.125f, "image/x-be-bitmap", "Fake bitmap"},
    {0, 0, 0, 0, "", ""},
};
#endif
#ifndef FAKE_TRANSLATOR_WITHOUT_outputFormats
_EXPORT extern const translation_format outputFormats[] = {
    {'bits', 'bits', 0.5f, 0.5f, "image/x-be-bitmap", "Fake output"},
    {0, 0, 0, 0, "", ""},
};
#endif

#ifdef FAKE_TRANSLATOR_IDENTIFY_AS_DATA
_EXPORT int32 Identify = 1;
#elif !defined(FAKE_TRANSLATOR_WITHOUT_Identify)
// Claims any stream whose first byte is 'F', for output type 0 only.
_EXPORT status_t Identify(BPositionIO* inSource, const translation_format* inFormat,
                          BMessage* ioExtension, translator_info* outInfo, uint32 outType) {
  char first = 0;
  if (outType != 0 || inSource->Read(&first, 1) != 1 || first != 'F') return B_NO_TRANSLATOR;
  outInfo->type = kFakeType;
  outInfo->group = 'bits';
  strcpy(outInfo->name, "Fake input");
  return B_OK;
}
#endif

#ifndef FAKE_TRANSLATOR_WITHOUT_Translate
// Writes the requested type, big-endian, and then the source as it is.
_EXPORT status_t Translate(BPositionIO* inSource, const translator_info* inInfo,
                           BMessage* ioExtension, uint32 outType, BPositionIO* outDestination) {
  const uint8 type[4] = {uint8(outType >> 24), uint8(outType >> 16), uint8(outType >> 8),
                         uint8(outType)};
  outDestination->Write(type, sizeof(type));
  char buffer[64];
  ssize_t n;
  while ((n = inSource->Read(buffer, sizeof(buffer))) > 0) outDestination->Write(buffer, (size_t)n);
  return n < 0 ? (status_t)n : B_OK;
}
#endif

#ifndef FAKE_TRANSLATOR_WITHOUT_MakeConfig
_EXPORT status_t MakeConfig(BMessage* ioExtension, BView** outView, BRect* outExtent) {
  *outView = nullptr;
  outExtent->Set(0, 0, 99, 49);
  return kMakeConfigAnswer;
}
#endif
}
