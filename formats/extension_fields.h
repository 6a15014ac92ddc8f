// The fields of the extension message that hosts hand Identify and Translate, and that the
// add-on tells back, named after the Translation Kit's custom for documents of several pages
// and for bitmap output. The renderer, the EPS writer and the translate host all read them
// here; the range of resolutions a field may give is a limit of a conversion's
// (gsdll/limits.h).
#ifndef ORVENT_FORMATS_EXTENSION_FIELDS_H
#define ORVENT_FORMATS_EXTENSION_FIELDS_H

// int32: the page to convert, counted from 1; absent means 1.
constexpr char kDocumentIndexField[] = "/documentIndex";
// int32: how many pages the document has, which the add-on adds when it knows.
constexpr char kDocumentCountField[] = "/documentCount";
// bool, told back beside /documentCount: only the document's %%Pages comment says so, which
// may be wrong; the pages after the last it counts may be asked for all the same.
constexpr char kDocumentCountFromCommentField[] = "/documentCountFromComment";
// bool, asked: the page may lie past the document's last; when it does, the conversion fails
// with B_BAD_INDEX and says nothing.
constexpr char kDocumentProbeField[] = "/documentProbe";
// bool, asked of Identify on PostScript input: tell the interpreter's sandbox; told back as
// two int32 fields, the layers in force and those the kernel refused (gsdll/sandbox_layers.h).
constexpr char kInterpreterSandboxField[] = "/interpreterSandbox";
constexpr char kSandboxLayersField[] = "/interpreterSandboxLayers";
constexpr char kSandboxRefusedField[] = "/interpreterSandboxRefused";
// BRect: the picture is scaled to fit it, keeping its aspect.
constexpr char kBitmapRectField[] = "bits/Rect";
// float: dots per inch; absent means 72. For a picture written as EPS, the picture's own.
constexpr char kResolutionField[] = "bits/resolution";
// int32: the EPS form, 2 or 3 for the compact form of that language level, 0 for EPSF-2.0 in
// ASCIIHex; absent means the form the add-on's settings name.
constexpr char kEpsLevelField[] = "eps/languageLevel";

// Without a resolution one point is one pixel.
constexpr float kDefaultResolution = 72;

#endif
