// The fields of the extension message that translate hands the add-on's Identify and
// Translate on every call. The names are the add-on's own, after the Translation Kit's custom
// for documents of several pages and for bitmap output: Orvent reads and writes exactly these.
#ifndef ORVENT_TOOLS_TRANSLATE_EXTENSION_FIELDS_H
#define ORVENT_TOOLS_TRANSLATE_EXTENSION_FIELDS_H

// int32: the page to convert, counted from 1; absent means 1.
constexpr char kDocumentIndexField[] = "/documentIndex";
// int32: how many pages the document has, which the add-on adds when it knows.
constexpr char kDocumentCountField[] = "/documentCount";
// BRect: the picture is scaled to fit it, keeping its aspect.
constexpr char kBitsRectField[] = "bits/Rect";
// float: dots per inch; absent means 72. For a picture written as EPS, the picture's own.
constexpr char kBitsResolutionField[] = "bits/resolution";
// int32: the EPS form, 2 or 3 for the compact form of that language level, 0 for EPSF-2.0 in
// ASCIIHex; absent means the form the add-on's settings name.
constexpr char kEpsLevelField[] = "eps/languageLevel";

#endif
