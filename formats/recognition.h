// What kind of data a source holds, told from its first four bytes.
#ifndef ORVENT_FORMATS_RECOGNITION_H
#define ORVENT_FORMATS_RECOGNITION_H

#include <DataIO.h>

enum input_kind {
  INPUT_UNKNOWN,
  INPUT_POSTSCRIPT,  // PostScript, EPS and PDF alike
  INPUT_BITMAP,
};

// Rewinds the source and reads four bytes into `first`; the source stays behind them.
input_kind recognise_input(BPositionIO* source, uint8 first[4]);

#endif
