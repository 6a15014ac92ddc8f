// load_add_on, get_image_symbol, unload_add_on and find_image_directory on a tiny add-on built
// beside this test.
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <image.h>

#include "scoped_environment.h"
#include "support/test_support.h"

namespace {

using kit_test::ScopedEnvironment;
using orvent_test::read_file;
using orvent_test::TempDir;

// Follows an add-on image through its life: loading by path, looking up symbols, unloading, and
// going back from an address to the directory of its file. LoadedAddOn owns one load of this
// shared object for tests that only need a live image; tests that study the unload itself call
// load_add_on directly. Addresses obtained from an image are used before it is unloaded. Tables
// drive the symbol lookups and the load failures, while ScopedDirectory changes the working
// directory for tests on relative names.
const std::string kAddOn = std::string(KIT_TEST_ADD_ON_DIR) + "/kit_test_add_on.so";

typedef int32 (*test_function)(int32);

// One lookup in the test add-on: the status depends on the name together with the type asked for.
struct SymbolCase {
  const char* name;
  int32 type;
  status_t status;
};

// The type is a filter: kit_test_function is found as text or as any type, but asking for it as
// data gives B_MISSING_SYMBOL. The variable mirrors this.
const SymbolCase kSymbolCases[] = {
    {"kit_test_function", B_SYMBOL_TYPE_TEXT, B_OK},
    {"kit_test_function", B_SYMBOL_TYPE_ANY, B_OK},
    {"kit_test_function", B_SYMBOL_TYPE_DATA, B_MISSING_SYMBOL},
    {"kit_test_variable", B_SYMBOL_TYPE_DATA, B_OK},
    {"kit_test_variable", B_SYMBOL_TYPE_ANY, B_OK},
    {"kit_test_variable", B_SYMBOL_TYPE_TEXT, B_MISSING_SYMBOL},
    // Reachable through the add-on's handle, but defined by a library it depends on.
    {"kit_test_dependency_function", B_SYMBOL_TYPE_ANY, B_MISSING_SYMBOL},
    {"malloc", B_SYMBOL_TYPE_TEXT, B_MISSING_SYMBOL},
    {"no_such_symbol", B_SYMBOL_TYPE_ANY, B_MISSING_SYMBOL},
};

// Loads the test add-on for one test and unloads it at the end unless the test did.
class LoadedAddOn {
 public:
  // A constructor cannot return a status, so a failed load stays in fImage as a value that is not
  // positive. Tests check Image() before they rely on it.
  LoadedAddOn() : fImage(load_add_on(kAddOn.c_str())) {}
  ~LoadedAddOn() {
    // Skips the unload both after a failed load and after Unload(), which sets fImage to zero.
    if (fImage > 0) unload_add_on(fImage);
  }
  image_id Image() const { return fImage; }
  // The add-on's symbol of that name and type, or null.
  void* Symbol(const char* name, int32 type) const {
    // The lookup's status decides the result, so a missing symbol gives null even if location were
    // touched.
    void* location = nullptr;
    return get_image_symbol(fImage, name, type, &location) == B_OK ? location : nullptr;
  }
  status_t Unload() {
    status_t status = unload_add_on(fImage);
    // Cleared whatever the status was, so that the destructor does not unload the same id a second
    // time.
    fImage = 0;
    return status;
  }

 private:
  image_id fImage;
};

// Runs in another working directory for one test.
class ScopedDirectory {
 public:
  explicit ScopedDirectory(const std::string& path) {
    // An empty string marks the old directory as unknown, and the destructor then does not try to
    // return to it.
    if (getcwd(fSaved, sizeof(fSaved)) == nullptr) fSaved[0] = '\0';
    // Kept for Changed(), which tests assert before they use relative names.
    fChanged = chdir(path.c_str()) == 0;
  }
  ~ScopedDirectory() {
    // The working directory belongs to the whole process, so failing to return would affect the
    // tests that run later.
    if (fChanged && fSaved[0] != '\0' && chdir(fSaved) != 0) ADD_FAILURE() << "cannot go back";
  }
  bool Changed() const { return fChanged; }

 private:
  char fSaved[PATH_MAX];
  bool fChanged = false;
};

TEST(ImageTest, LoadsWithPositiveIds) {
  // Both loads of the same file are alive at once. Each gets an id of its own and needs its own
  // unload.
  LoadedAddOn first;
  LoadedAddOn second;
  EXPECT_GT(first.Image(), 0) << add_on_error_text();
  EXPECT_GT(second.Image(), 0);
  EXPECT_NE(first.Image(), second.Image());
}

TEST(ImageTest, SymbolsByNameAndType) {
  LoadedAddOn addOn;
  ASSERT_GT(addOn.Image(), 0) << add_on_error_text();
  for (const SymbolCase& entry : kSymbolCases) {
    SCOPED_TRACE(std::string(entry.name) + " type " + std::to_string(entry.type));
    // A marker that is neither null nor a real symbol address: it shows whether a failed lookup
    // left the output alone or overwrote it, even with null.
    void* location = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(get_image_symbol(addOn.Image(), entry.name, entry.type, &location), entry.status);
    if (entry.status == B_OK) {
      EXPECT_NE(location, nullptr);
    } else {
      EXPECT_EQ(location, reinterpret_cast<void*>(0x1)) << "written although missing";
    }
  }
}

TEST(ImageTest, SymbolsLeadToTheCodeAndData) {
  LoadedAddOn addOn;
  ASSERT_GT(addOn.Image(), 0) << add_on_error_text();
  void* function = addOn.Symbol("kit_test_function", B_SYMBOL_TYPE_TEXT);
  void* variable = addOn.Symbol("kit_test_variable", B_SYMBOL_TYPE_DATA);
  ASSERT_NE(function, nullptr);
  ASSERT_NE(variable, nullptr);
  // Calling through the address proves that it is the function's entry and not just some non-null
  // value: 5 must give 22.
  EXPECT_EQ(reinterpret_cast<test_function>(function)(5), 22);
  EXPECT_EQ(*static_cast<int32*>(variable), 4242);
}

TEST(ImageTest, BadArgumentsAreRefused) {
  LoadedAddOn addOn;
  ASSERT_GT(addOn.Image(), 0);
  void* location = nullptr;
  // Only one argument is wrong in each of these two calls, so the status can be traced to it.
  EXPECT_EQ(get_image_symbol(addOn.Image(), nullptr, B_SYMBOL_TYPE_ANY, &location), B_BAD_VALUE);
  EXPECT_EQ(get_image_symbol(addOn.Image(), "kit_test_function", B_SYMBOL_TYPE_ANY, nullptr),
            B_BAD_VALUE);
  // Zero and -1 are outside the range of ids; the other two are positive but belong to no load
  // made here. Lookup and unload must both refuse them.
  for (image_id bad : {0, -1, addOn.Image() + 1000, INT32_MAX}) {
    EXPECT_EQ(get_image_symbol(bad, "kit_test_function", B_SYMBOL_TYPE_ANY, &location),
              B_BAD_IMAGE_ID)
        << bad;
    EXPECT_EQ(unload_add_on(bad), B_BAD_IMAGE_ID) << bad;
  }
}

TEST(ImageTest, UnloadedIdIsGone) {
  LoadedAddOn addOn;
  // Copied first because Unload() resets the id that addOn holds.
  image_id image = addOn.Image();
  ASSERT_GT(image, 0);
  EXPECT_EQ(addOn.Unload(), B_OK);
  void* location = nullptr;
  EXPECT_EQ(get_image_symbol(image, "kit_test_function", B_SYMBOL_TYPE_ANY, &location),
            B_BAD_IMAGE_ID);
  EXPECT_EQ(unload_add_on(image), B_BAD_IMAGE_ID);
  // A new load does not bring the old id back.
  LoadedAddOn again;
  EXPECT_GT(again.Image(), 0);
  EXPECT_NE(again.Image(), image);
}

TEST(ImageTest, LoadRunsStaticConstructionAndUnloadDestruction) {
  TempDir scratch;
  std::string log = scratch.file("life.log");
  ScopedEnvironment environment;
  // Set before the load, because the add-on's static construction runs inside load_add_on and
  // writes the first log line.
  environment.Set("KIT_TEST_ADD_ON_LOG", log);
  // Loaded without LoadedAddOn so that the log can be read between the load and the unload.
  image_id image = load_add_on(kAddOn.c_str());
  ASSERT_GT(image, 0) << add_on_error_text();
  EXPECT_EQ(read_file(log), "constructed\n");
  EXPECT_EQ(unload_add_on(image), B_OK);
  // The second line appears only now, so destruction ran during the unload rather than at process
  // exit.
  EXPECT_EQ(read_file(log), "constructed\ndestroyed\n");
}

struct LoadFailureCase {
  const char* label;
  const char* leaf;  // in the scratch directory the test fills
  status_t status;
};

// The test creates each leaf except missing.so, whose absence is the case itself.
const LoadFailureCase kLoadFailures[] = {
    {"missing file", "missing.so", B_ENTRY_NOT_FOUND},
    {"text file", "text.so", B_NOT_AN_EXECUTABLE},
    {"empty file", "empty.so", B_NOT_AN_EXECUTABLE},
    {"directory", "directory", B_NOT_AN_EXECUTABLE},
};

TEST(ImageTest, LoadFailuresAsTheTableSays) {
  TempDir scratch;
  orvent_test::write_file(scratch.file("text.so"), "not an ELF file\n");
  orvent_test::write_file(scratch.file("empty.so"), "");
  // Asserted, since without the directory its row would meet a missing file and test something
  // else.
  ASSERT_EQ(mkdir(scratch.file("directory").c_str(), 0755), 0);
  for (const LoadFailureCase& entry : kLoadFailures) {
    SCOPED_TRACE(entry.label);
    EXPECT_EQ(load_add_on(scratch.file(entry.leaf).c_str()), entry.status);
  }
  // A null path is reported like a missing file, not as B_BAD_VALUE.
  EXPECT_EQ(load_add_on(nullptr), B_ENTRY_NOT_FOUND);
  // Fails once more right before the error text is read, so the text follows a known failure.
  EXPECT_EQ(load_add_on(scratch.file("text.so").c_str()), B_NOT_AN_EXECUTABLE);
  EXPECT_STRNE(add_on_error_text(), "");
}

// A name without a slash is a file in the working directory, as everywhere else in the kit:
// the loader's search of the system's library directories must not pick another file.
TEST(ImageTest, BareNameIsTheFileInTheWorkingDirectory) {
  TempDir scratch;
  orvent_test::write_file(scratch.file("libc.so.6"), "a text file with a system library's name");
  // Declared after scratch and therefore destroyed first: the process leaves the directory before
  // scratch goes away.
  ScopedDirectory inside(scratch.path());
  ASSERT_TRUE(inside.Changed());
  image_id image = load_add_on("libc.so.6");
  // Releases the image if a library was loaded after all, before the expectation reports it.
  if (image > 0) unload_add_on(image);
  EXPECT_EQ(image, B_NOT_AN_EXECUTABLE);
  // No such file was made in scratch, so a system library of that name must not be found instead.
  EXPECT_EQ(load_add_on("libm.so.6"), B_ENTRY_NOT_FOUND);
}

TEST(ImageTest, RelativePathsLoad) {
  ScopedDirectory inside(KIT_TEST_ADD_ON_DIR);
  ASSERT_TRUE(inside.Changed());
  image_id image = load_add_on("kit_test_add_on.so");
  EXPECT_GT(image, 0) << add_on_error_text();
  if (image > 0) {
    EXPECT_EQ(unload_add_on(image), B_OK);
  }
}

// Gives the path with links resolved, or an empty string on failure, for comparison with what
// find_image_directory reports.
std::string real_path(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) != nullptr ? resolved : "";
}

// Returns the directory and passes the status out separately. The buffer is read only on B_OK; on
// failure the result is empty.
std::string image_directory(const void* address, status_t* status) {
  char path[PATH_MAX];
  *status = find_image_directory(address, path, sizeof(path));
  return *status == B_OK ? path : "";
}

// Code and data alike lead to the directory of the file that holds them, the kit's own too.
TEST(ImageDirectoryTest, IsTheDirectoryOfTheFileThatHoldsTheAddress) {
  LoadedAddOn addOn;
  ASSERT_GT(addOn.Image(), 0) << add_on_error_text();
  std::string addOnDirectory = real_path(KIT_TEST_ADD_ON_DIR);
  std::string kitDirectory = real_path(orvent_test::build_dir() + "/lib");
  // image_directory also gives an empty string on failure, so two failures could otherwise pass as
  // a match.
  ASSERT_FALSE(addOnDirectory.empty());
  // If both directories were the same, the last check could not tell the kit's file from the
  // add-on's.
  ASSERT_NE(addOnDirectory, kitDirectory);
  status_t status;
  for (const void* address : {addOn.Symbol("kit_test_function", B_SYMBOL_TYPE_TEXT),
                              addOn.Symbol("kit_test_variable", B_SYMBOL_TYPE_DATA)}) {
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(image_directory(address, &status), addOnDirectory);
  }
  // The address of a kit function lies in the kit's own library, so the lookup is not limited to
  // images loaded through load_add_on.
  EXPECT_EQ(image_directory(reinterpret_cast<const void*>(&load_add_on), &status), kitDirectory);
}

TEST(ImageDirectoryTest, LinksAreResolved) {
  TempDir scratch;
  ASSERT_EQ(symlink(kAddOn.c_str(), scratch.file("linked.so").c_str()), 0);
  image_id image = load_add_on(scratch.file("linked.so").c_str());
  ASSERT_GT(image, 0) << add_on_error_text();
  void* function = nullptr;
  ASSERT_EQ(get_image_symbol(image, "kit_test_function", B_SYMBOL_TYPE_TEXT, &function), B_OK);
  status_t status;
  // The expected directory is that of the link's target, not the scratch directory holding the
  // link.
  EXPECT_EQ(image_directory(function, &status), real_path(KIT_TEST_ADD_ON_DIR));
  EXPECT_EQ(unload_add_on(image), B_OK);
}

TEST(ImageDirectoryTest, NoFileHoldsTheAddressOrThePathDoesNotFit) {
  // A valid address that lies in no loaded file, unlike null below; both give B_ENTRY_NOT_FOUND.
  int onTheStack = 0;
  status_t status;
  EXPECT_EQ(image_directory(&onTheStack, &status), "");
  EXPECT_EQ(status, B_ENTRY_NOT_FOUND);
  EXPECT_EQ(image_directory(nullptr, &status), "");
  EXPECT_EQ(status, B_ENTRY_NOT_FOUND);

  const void* kit = reinterpret_cast<const void*>(&load_add_on);
  std::string expected = image_directory(kit, &status);
  ASSERT_EQ(status, B_OK);
  // Exactly enough room: a directory of 20 characters needs 21 bytes with the NUL. One byte less
  // must give B_BUFFER_OVERFLOW.
  std::vector<char> path(expected.size() + 1, 'x');
  EXPECT_EQ(find_image_directory(kit, path.data(), (int32)path.size()), B_OK);
  EXPECT_EQ(std::string(path.data()), expected);
  EXPECT_EQ(find_image_directory(kit, path.data(), (int32)expected.size()), B_BUFFER_OVERFLOW);
  EXPECT_EQ(find_image_directory(kit, nullptr, 10), B_BAD_VALUE);
  // A size of zero is a bad argument, not an overflow.
  EXPECT_EQ(find_image_directory(kit, path.data(), 0), B_BAD_VALUE);
}

}  // namespace
