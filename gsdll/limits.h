// What one conversion may take, each limit with its default and the environment variable that
// changes it. The adapter, its worker and the add-on's renderer all read them here.
#ifndef ORVENT_GSDLL_LIMITS_H
#define ORVENT_GSDLL_LIMITS_H

namespace gsdll {

struct Limit {
  const char* variable;
  const char* unit;
  double byDefault;
  double largest;  // beyond this a value is taken for a mistake
};

// How long a conversion may run before the interpreter is stopped.
inline constexpr Limit kTimeLimit = {"ORVENT_GS_TIME_LIMIT", "seconds", 60, 7 * 24 * 3600};
// The interpreter's own memory (its heap; the page memory is the picture limit's).
inline constexpr Limit kMemoryLimit = {"ORVENT_GS_MEMORY_LIMIT", "MiB", 2048, 1 << 24};
// What a document may write into its temporary directory, all files together.
inline constexpr Limit kTemporaryLimit = {"ORVENT_GS_TEMP_LIMIT", "MiB", 256, 1 << 24};
// The largest picture, in pixels; a side cannot be longer than 65535 in any case. A bitmap
// stream tells the size of its pixel data in 32 bits, so no picture may hold more than that.
inline constexpr Limit kPictureLimit = {"ORVENT_MAX_PIXELS", "pixels", 100e6,
                                        (double)(0xFFFFFFFFu / 4)};
inline constexpr double kLongestSide = 0xFFFF;

// The limit's value: its variable when that holds a positive number no larger than the
// largest, else the default, after a one-line warning (once per limit and process) for a
// value that is set but not usable.
double limit_value(const Limit& limit);

// Whether a picture of this size may be made: the renderer asks before a box is rendered, and
// the worker before its device takes memory for a page.
inline bool within_picture_limit(double width, double height) {
  return width <= kLongestSide && height <= kLongestSide &&
         width * height <= limit_value(kPictureLimit);
}

inline constexpr double kMebibyte = 1024.0 * 1024.0;

// The resolutions a conversion renders at, in dots per inch: below the least the interpreter's
// halftone screens fail (rangecheck); beyond the highest no picture can be made anyway, and it
// keeps the arithmetic finite. A picture fitted into a rectangle is rendered within them too.
inline constexpr float kLowestResolution = 2;
inline constexpr float kHighestResolution = 100000;

// A resolution a conversion may be asked for: finite, and within the two above.
inline bool usable_resolution(float resolution) {
  return resolution >= kLowestResolution && resolution <= kHighestResolution;
}

}  // namespace gsdll

#endif
