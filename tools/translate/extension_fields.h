// The fields of the extension message that translate hands the add-on's Identify and
// Translate on every call. The names are the add-on's own, after the Translation Kit's custom
// for documents of several pages and for bitmap output: Orvent reads and writes exactly these.
#ifndef ORVENT_TOOLS_TRANSLATE_EXTENSION_FIELDS_H
#define ORVENT_TOOLS_TRANSLATE_EXTENSION_FIELDS_H

// int32: the page to convert, counted from 1; absent means 1.
constexpr char kDocumentIndexField[] = "/documentIndex";
// int32: how many pages the document has, which the add-on adds when it knows.
constexpr char kDocumentCountField[] = "/documentCount";
// bool, told back beside the count: only the document's own comment says so, which may be
// wrong (a PostScript document's %%Pages:).
constexpr char kDocumentCountFromCommentField[] = "/documentCountFromComment";
// bool, asked: the page may lie past the document's last; when it does, the add-on fails with
// B_BAD_INDEX and says nothing.
constexpr char kDocumentProbeField[] = "/documentProbe";
// BRect: the picture is scaled to fit it, keeping its aspect.
constexpr char kBitsRectField[] = "bits/Rect";
// float: dots per inch; absent means 72.
constexpr char kBitsResolutionField[] = "bits/resolution";

#endif
