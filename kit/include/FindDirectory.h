// Well-known directories.
//
//   B_USER_DIRECTORY           $HOME
//   B_USER_SETTINGS_DIRECTORY  $XDG_CONFIG_HOME, else $HOME/.config; fails when neither is set
//   B_COMMON_LIB_DIRECTORY     $ORVENT_LIB_DIR when set, else the directory that holds the
//                              kit library itself (build/lib in a build, lib/orvent when installed)
//   B_COMMON_TEMP_DIRECTORY    $TMPDIR, else /tmp
#ifndef KIT_FIND_DIRECTORY_H
#define KIT_FIND_DIRECTORY_H

#include <SupportDefs.h>

typedef enum {
  B_COMMON_DIRECTORY = 2000,
  B_COMMON_LIB_DIRECTORY = 2005,
  B_COMMON_TEMP_DIRECTORY = 2007,
  B_USER_DIRECTORY = 3000,
  B_USER_SETTINGS_DIRECTORY = 3006,
} directory_which;

#define B_COMMON_LIB_DIRECTORY_ENV "ORVENT_LIB_DIR"

#ifdef __cplusplus
extern "C" {
#endif

// Writes the directory's path, NUL-terminated, into `path` of `length` bytes. The volume is
// ignored (there is one file system). With `create`, a missing directory is made.
status_t find_directory(directory_which which, dev_t volume, bool create, char* path,
                        int32 length);

#ifdef __cplusplus
}

class BPath;
class BVolume;
status_t find_directory(directory_which which, BPath* path, bool create = false,
                        BVolume* volume = nullptr);
#endif

#endif
