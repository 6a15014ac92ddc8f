// Writes the documents of the benchmarks whose cost must not grow with the document: many
// pages, of which only the first is asked for, or one page whose bulk is a large image, in
// PostScript or in PDF. Each sets the letter page size itself, so that every renderer draws
// the same page whatever its default paper.
//   make-test-document pages COUNT OUT.ps           COUNT pages of text and drawing
//   make-test-document large MEGABYTES OUT.ps       one page holding a hexadecimal RGB image
//   make-test-document large-pdf MEGABYTES OUT.pdf  one PDF page holding an RGB image, as is
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

constexpr int kPageWidth = 612;
constexpr int kPageHeight = 792;
constexpr int kLinesPerPage = 46;
constexpr int kWordsPerLine = 11;
constexpr int kImageWidth = 4096;
constexpr long kMostPages = 100000;
constexpr long kMostMegabytes = 4096;
constexpr char kHexDigits[] = "0123456789abcdef";

const char* const kWords[] = {
    "the",      "interpreter", "renders",  "each",    "page",     "of",      "a",
    "document", "into",        "pixels",   "while",   "fonts",    "and",     "paths",
    "are",      "filled",      "stroked",  "clipped", "through",  "its",     "graphics",
    "state",    "which",       "keeps",    "colour",  "line",     "width",   "transform",
    "for",      "every",       "operator", "that",    "draws",    "text",    "on",
    "paper",    "with",        "margins",  "columns", "headings", "numbers", "tables",
};
constexpr size_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);

void write_header(FILE* out, long pages) {
  fprintf(out,
          "%%!PS-Adobe-3.0\n"
          "%%%%Creator: Orvent make-test-document\n"
          "%%%%Pages: %ld\n"
          "%%%%DocumentMedia: Letter %d %d 0 () ()\n"
          "%%%%EndComments\n"
          "%%%%BeginSetup\n"
          "<< /PageSize [%d %d] >> setpagedevice\n"
          "%%%%EndSetup\n",
          pages, kPageWidth, kPageHeight, kPageWidth, kPageHeight);
}

// A paragraph of words in a fixed order that varies from line to line and page to page.
void write_text(FILE* out, long page) {
  fprintf(out, "/Times-Bold findfont 16 scalefont setfont\n");
  fprintf(out, "72 740 moveto (Chapter %ld: how a page is drawn) show\n", page);
  fprintf(out, "/Times-Roman findfont 10 scalefont setfont\n");
  unsigned long seed = (unsigned long)page * 2654435761u;
  for (int line = 0; line < kLinesPerPage; line++) {
    fprintf(out, "72 %d moveto (", 716 - 13 * line);
    for (int word = 0; word < kWordsPerLine; word++) {
      seed = seed * 6364136223846793005u + 1442695040888963407u;
      fprintf(out, "%s%s", word ? " " : "", kWords[(seed >> 33) % kWordCount]);
    }
    fprintf(out, ") show\n");
  }
}

// A framed chart of bars and a curve, different on every page.
void write_drawing(FILE* out, long page) {
  fprintf(out, "gsave 0.5 setlinewidth 0 0 0.6 setrgbcolor\n");
  fprintf(out, "66 60 480 60 rectstroke\n");
  for (int bar = 0; bar < 24; bar++) {
    double height = 5 + (double)((page * 7 + bar * 13) % 50);
    fprintf(out, "%.3f %.3f %.3f setrgbcolor %d 62 16 %.1f rectfill\n", bar / 24.0,
            0.3 + (bar % 3) / 5.0, 1.0 - bar / 24.0, 70 + 20 * bar, height);
  }
  fprintf(out, "1 0 0 setrgbcolor newpath 70 90 moveto\n");
  for (int x = 1; x <= 48; x++)
    fprintf(out, "%d %d lineto\n", 70 + 10 * x, 90 + (int)((x * page + 3 * x * x) % 28));
  fprintf(out, "stroke grestore\n");
}

void write_pages(FILE* out, long pages) {
  write_header(out, pages);
  for (long page = 1; page <= pages; page++) {
    fprintf(out, "%%%%Page: %ld %ld\n", page, page);
    write_text(out, page);
    write_drawing(out, page);
    fprintf(out, "showpage\n");
  }
  fprintf(out, "%%%%Trailer\n%%%%EOF\n");
}

// The image's pixel at (x, y) of `rows` rows: red, green, blue.
void image_pixel(int x, long y, long rows, unsigned rgb[3]) {
  rgb[0] = (unsigned)(x * 255 / kImageWidth);
  rgb[1] = (unsigned)(y * 255 / rows);
  rgb[2] = (unsigned)((x ^ (int)y) & 0xff);
}

// Rows of the image, hexadecimal RGB, one row to a line, until the file holds about
// `megabytes` million bytes.
void write_large(FILE* out, long megabytes) {
  const long rowBytes = 6L * kImageWidth + 1;
  const long rows = megabytes * 1000000L / rowBytes;
  write_header(out, 1);
  fprintf(out, "%%%%Page: 1 1\n");
  fprintf(out, "gsave 36 36 translate 540 720 scale\n");
  fprintf(out, "%d %ld 8 [%d 0 0 -%ld 0 %ld] currentfile /ASCIIHexDecode filter false 3 colorimage\n",
          kImageWidth, rows, kImageWidth, rows, rows);
  std::vector<char> line((size_t)rowBytes);
  for (long y = 0; y < rows; y++) {
    char* at = line.data();
    for (int x = 0; x < kImageWidth; x++) {
      unsigned rgb[3];
      image_pixel(x, y, rows, rgb);
      for (unsigned channel : rgb) {
        *at++ = kHexDigits[channel >> 4];
        *at++ = kHexDigits[channel & 15];
      }
    }
    *at = '\n';
    fwrite(line.data(), 1, line.size(), out);
  }
  fprintf(out, ">\ngrestore\n");
  fprintf(out, "/Helvetica-Bold findfont 36 scalefont setfont 0 setgray\n");
  fprintf(out, "72 380 moveto (One page, one large image) show\n");
  fprintf(out, "showpage\n%%%%Trailer\n%%%%EOF\n");
}

// The same page as a PDF: the image an XObject of binary RGB without a filter, so that the
// file holds about `megabytes` million bytes, drawn where the PostScript one is, and the line
// of text over it. Each object's offset goes into the cross-reference table.
void write_large_pdf(FILE* out, long megabytes) {
  const long rowBytes = 3L * kImageWidth;
  const long rows = megabytes * 1000000L / rowBytes;
  const char content[] =
      "q 540 0 0 720 36 36 cm /Im Do Q\n"
      "BT /F 36 Tf 0 g 72 380 Td (One page, one large image) Tj ET\n";
  long offsets[7] = {};
  auto object = [&](int number) {
    offsets[number] = ftell(out);
    fprintf(out, "%d 0 obj\n", number);
  };
  fprintf(out, "%%PDF-1.4\n%%\xe2\xe3\xcf\xd3\n");
  object(1);
  fprintf(out, "<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
  object(2);
  fprintf(out, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n");
  object(3);
  fprintf(out,
          "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Contents 5 0 R\n"
          "   /Resources << /XObject << /Im 4 0 R >> /Font << /F 6 0 R >> >> >>\nendobj\n",
          kPageWidth, kPageHeight);
  object(4);
  fprintf(out,
          "<< /Type /XObject /Subtype /Image /Width %d /Height %ld /ColorSpace /DeviceRGB\n"
          "   /BitsPerComponent 8 /Length %ld >>\nstream\n",
          kImageWidth, rows, rows * rowBytes);
  std::vector<unsigned char> row((size_t)rowBytes);
  for (long y = 0; y < rows; y++) {
    for (int x = 0; x < kImageWidth; x++) {
      unsigned rgb[3];
      image_pixel(x, y, rows, rgb);
      for (int channel = 0; channel < 3; channel++) row[3 * (size_t)x + channel] = (unsigned char)rgb[channel];
    }
    fwrite(row.data(), 1, row.size(), out);
  }
  fprintf(out, "\nendstream\nendobj\n");
  object(5);
  fprintf(out, "<< /Length %zu >>\nstream\n%sendstream\nendobj\n", sizeof(content) - 1, content);
  object(6);
  fprintf(out, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>\nendobj\n");
  long xref = ftell(out);
  fprintf(out, "xref\n0 7\n0000000000 65535 f \n");
  for (int number = 1; number <= 6; number++) fprintf(out, "%010ld 00000 n \n", offsets[number]);
  fprintf(out, "trailer\n<< /Size 7 /Root 1 0 R >>\nstartxref\n%ld\n%%%%EOF\n", xref);
}

}  // namespace

int main(int argc, char** argv) {
  char* end = nullptr;
  long amount = argc == 4 ? strtol(argv[2], &end, 10) : 0;
  bool pages = argc == 4 && strcmp(argv[1], "pages") == 0;
  bool large = argc == 4 && strcmp(argv[1], "large") == 0;
  bool largePdf = argc == 4 && strcmp(argv[1], "large-pdf") == 0;
  if ((!pages && !large && !largePdf) || *end != '\0' || amount < 1 ||
      amount > (pages ? kMostPages : kMostMegabytes)) {
    fprintf(stderr,
            "usage: make-test-document pages COUNT OUT.ps | large MEGABYTES OUT.ps | "
            "large-pdf MEGABYTES OUT.pdf\n");
    return 2;
  }
  FILE* out = fopen(argv[3], "w");
  if (out == nullptr) {
    perror(argv[3]);
    return 1;
  }
  if (pages)
    write_pages(out, amount);
  else if (large)
    write_large(out, amount);
  else
    write_large_pdf(out, amount);
  bool failed = ferror(out) != 0;
  failed |= fclose(out) != 0;
  if (failed) fprintf(stderr, "make-test-document: could not write %s\n", argv[3]);
  return failed ? 1 : 0;
}
