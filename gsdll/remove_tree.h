// Removing a directory with all it holds: the adapter's private directories and the worker's
// work directories go the same way.
#ifndef ORVENT_GSDLL_REMOVE_TREE_H
#define ORVENT_GSDLL_REMOVE_TREE_H

namespace gsdll {

// Removes `path` and everything below it, without following links or crossing into another
// file system; what cannot be removed stays.
void remove_tree(const char* path);

}  // namespace gsdll

#endif
