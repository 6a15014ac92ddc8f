// BPath: joining a directory and a leaf, trailing slashes, the leaf and the parent, and
// paths too long to hold.
#include <string>

#include <gtest/gtest.h>

#include <Path.h>

namespace {

// Checks how BPath builds, splits and compares path text without needing the named files to exist.
// Two tables cover joining and taking the parent; the other tests cover unset paths, appending,
// arguments taken from the path itself, and the length limit. A refused SetTo leaves the object
// unset instead of keeping its old value, so several tests begin with a path already set. Here a
// null expected text means that Path() and Leaf() must both be null.
struct SetToCase {
  const char* path;
  const char* leaf;
  status_t status;
  const char* expected;  // Path(); nullptr where it is not set
  const char* expectedLeaf;
};

// An empty leaf counts as none, and trailing slashes are dropped except for the root. A leaf may
// have several components, as "/a" with "c/d" gives "/a/c/d", but must not begin with a slash.
const SetToCase kSetToCases[] = {
    {"/a/b", nullptr, B_OK, "/a/b", "b"},
    {"/a/b", "c", B_OK, "/a/b/c", "c"},
    {"/a/b", "", B_OK, "/a/b", "b"},
    {"/a/b/", "c", B_OK, "/a/b/c", "c"},
    {"/a/b///", nullptr, B_OK, "/a/b", "b"},
    {"/", nullptr, B_OK, "/", ""},
    {"///", nullptr, B_OK, "/", ""},
    {"/", "etc", B_OK, "/etc", "etc"},
    {"/a", "c/d", B_OK, "/a/c/d", "d"},
    {"/a", "c/", B_OK, "/a/c", "c"},
    {"/a", "c//", B_OK, "/a/c", "c"},
    {"relative", nullptr, B_OK, "relative", "relative"},
    {"/a", "/c", B_BAD_VALUE, nullptr, nullptr},
    {"", "c", B_BAD_VALUE, nullptr, nullptr},
    {nullptr, nullptr, B_BAD_VALUE, nullptr, nullptr},
};

// parent is null where there is none; the test then checks only the status.
struct ParentCase {
  const char* path;
  status_t status;
  const char* parent;
};

// The trailing slash goes before the parent is taken, so "/a/b/" gives "/a" and not "/a/b". The
// parent of "/a" keeps its slash, while the root and a bare leaf have no parent.
const ParentCase kParentCases[] = {
    {"/a/b/c", B_OK, "/a/b"},
    {"/a", B_OK, "/"},
    {"/a/b/", B_OK, "/a"},
    {"/", B_ENTRY_NOT_FOUND, nullptr},
    {"leaf", B_ENTRY_NOT_FOUND, nullptr},
};

TEST(PathTest, SetToAsTheTableSays) {
  for (const SetToCase& entry : kSetToCases) {
    SCOPED_TRACE(std::string(entry.path ? entry.path : "(null)") + " + " +
                 (entry.leaf ? entry.leaf : "(null)"));
    // Starts with a value so that a refused SetTo has something to clear.
    BPath path("/previous/value");
    EXPECT_EQ(path.SetTo(entry.path, entry.leaf), entry.status);
    EXPECT_EQ(path.InitCheck(), entry.status);
    if (entry.expected != nullptr) {
      EXPECT_STREQ(path.Path(), entry.expected);
      EXPECT_STREQ(path.Leaf(), entry.expectedLeaf);
      // The two-argument constructor must agree with SetTo.
      EXPECT_EQ(path, BPath(entry.path, entry.leaf));
    } else {
      EXPECT_EQ(path.Path(), nullptr);
      EXPECT_EQ(path.Leaf(), nullptr);
    }
  }
}

TEST(PathTest, UnsetPathHasNothing) {
  BPath path;
  EXPECT_EQ(path.InitCheck(), B_NO_INIT);
  EXPECT_EQ(path.Path(), nullptr);
  EXPECT_EQ(path.Leaf(), nullptr);
  // Only failure is required here, not a particular status.
  EXPECT_LT(path.Append("x"), 0);
  BPath parent;
  EXPECT_LT(path.GetParent(&parent), 0);
  EXPECT_EQ(path, BPath());
  BPath set("/a");
  set.Unset();
  EXPECT_EQ(set.Path(), nullptr);
}

TEST(PathTest, AppendAddsOneComponentAtATime) {
  BPath path("/home");
  EXPECT_EQ(path.Append("user"), B_OK);
  EXPECT_EQ(path.Append("config/"), B_OK);
  EXPECT_STREQ(path.Path(), "/home/user/config");
  EXPECT_EQ(path.Append("/absolute"), B_BAD_VALUE);
}

// Its own text as the directory to join to: the common way to descend in place.
TEST(PathTest, SetToItsOwnPath) {
  BPath path("/home/user");
  // The argument is the object's own text, so SetTo must not destroy it before it has been read.
  // The call below with Leaf() does the same for the second argument.
  EXPECT_EQ(path.SetTo(path.Path(), "file"), B_OK);
  EXPECT_STREQ(path.Path(), "/home/user/file");
  EXPECT_EQ(path.SetTo(path.Path()), B_OK);
  EXPECT_STREQ(path.Path(), "/home/user/file");
  EXPECT_EQ(path.SetTo("/other", path.Leaf()), B_OK);
  EXPECT_STREQ(path.Path(), "/other/file");
}

TEST(PathTest, GetParentAsTheTableSays) {
  for (const ParentCase& entry : kParentCases) {
    SCOPED_TRACE(entry.path);
    BPath path(entry.path);
    BPath parent("/previous");
    EXPECT_EQ(path.GetParent(&parent), entry.status);
    if (entry.parent != nullptr) {
      EXPECT_STREQ(parent.Path(), entry.parent);
    }
  }
  BPath path("/a/b");
  EXPECT_EQ(path.GetParent(nullptr), B_BAD_VALUE);
  // Source and result are one object, so the parent must be worked out before the old text is
  // lost.
  EXPECT_EQ(path.GetParent(&path), B_OK);  // into itself
  EXPECT_STREQ(path.Path(), "/a");
}

// B_PATH_NAME_LENGTH counts the NUL: 1023 characters fit, 1024 do not.
TEST(PathTest, TooLongPathsAreRefused) {
  // One slash and 1022 letters make 1023 characters, which with the NUL fill the limit exactly.
  std::string longest = "/" + std::string(B_PATH_NAME_LENGTH - 2, 'p');
  BPath path;
  EXPECT_EQ(path.SetTo(longest.c_str()), B_OK);
  EXPECT_EQ(std::string(path.Path()), longest);
  std::string tooLong = longest + "p";
  EXPECT_EQ(path.SetTo(tooLong.c_str()), B_NAME_TOO_LONG);
  // The refusal also drops the longest path set just before.
  EXPECT_EQ(path.Path(), nullptr);
  // The joining slash counts: 1000 + 1 + 23 is 1024 and too long, while 22 letters give 1023 and
  // fit.
  EXPECT_EQ(path.SetTo(longest.substr(0, 1000).c_str(), std::string(23, 'l').c_str()),
            B_NAME_TOO_LONG);
  EXPECT_EQ(path.SetTo(longest.substr(0, 1000).c_str(), std::string(22, 'l').c_str()), B_OK);
  BPath grown(longest.substr(0, 1020).c_str());
  // 1020 + 1 + 3 is 1024, so Append keeps the same limit as SetTo.
  EXPECT_EQ(grown.Append("abc"), B_NAME_TOO_LONG);
}

TEST(PathTest, CopiesAreEqual) {
  BPath path("/a/b");
  BPath copy(path);
  EXPECT_EQ(copy, path);
  BPath assigned;
  assigned = path;
  EXPECT_STREQ(assigned.Path(), "/a/b");
  EXPECT_NE(assigned, BPath("/a/c"));
}

}  // namespace
