// A library that has only two of the eight entry points.
extern "C" int gsdll_init(void*, void*, int, char**) { return 0; }
extern "C" int gsdll_exit(void) { return 0; }
