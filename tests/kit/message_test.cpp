// Messages: named fields of four types, each found only as the type it holds, copied with
// the message, and held in a fixed number.
#include <gtest/gtest.h>

#include <Message.h>

namespace {

// Checks that a BMessage gives back named values only as the type they were added with, that
// copies are independent, and that name length and field count are limited. The tests fill a
// message through the Add calls and read it through the Find calls, whose output variables start
// with values that reveal an unwanted write. Rectangles are compared edge by edge, so a failure
// shows which edge differs.
void expect_same(const BRect& a, const BRect& b) {
  EXPECT_EQ(a.left, b.left);
  EXPECT_EQ(a.top, b.top);
  EXPECT_EQ(a.right, b.right);
  EXPECT_EQ(a.bottom, b.bottom);
}

TEST(MessageTest, EachTypeIsKeptReplacedAndCopied) {
  BMessage message('abcd');
  ASSERT_EQ(message.AddInt32("/documentIndex", 3), B_OK);
  ASSERT_EQ(message.AddFloat("bits/resolution", 150.5f), B_OK);
  ASSERT_EQ(message.AddRect("bits/Rect", BRect(0, 0, 639, 479)), B_OK);
  ASSERT_EQ(message.AddFloat("bits/resolution", 300), B_OK) << "adding again replaces";
  ASSERT_EQ(message.AddRect("bits/Rect", BRect(1, 2, 3, 4)), B_OK);
  // Five adds under three names leave three fields, because adding to an existing name of the same
  // type replaces its value.
  EXPECT_EQ(message.CountFields(), 3);
  BMessage copy;
  // Passes through the copy constructor and then the assignment, so both must carry the fields and
  // what.
  copy = BMessage(message);
  // A multi-character constant has type int, hence the cast.
  EXPECT_EQ(copy.what, (uint32)'abcd');
  int32 index = 0;
  float resolution = 0;
  BRect rect;
  EXPECT_EQ(copy.FindInt32("/documentIndex", &index), B_OK);
  EXPECT_EQ(index, 3);
  EXPECT_EQ(copy.FindFloat("bits/resolution", &resolution), B_OK);
  EXPECT_EQ(resolution, 300.0f);
  EXPECT_EQ(copy.FindRect("bits/Rect", &rect), B_OK);
  expect_same(rect, BRect(1, 2, 3, 4));
  // If the two messages shared their fields, this would also empty the original, which the last
  // check would show.
  copy.MakeEmpty();
  EXPECT_EQ(copy.CountFields(), 0);
  EXPECT_EQ(copy.FindInt32("/documentIndex", &index), B_NAME_NOT_FOUND);
  EXPECT_EQ(message.CountFields(), 3) << "the copy was emptied, not the message";
}

// A field of another type is not found, and is not turned into that type; what was asked
// for stays as it was.
TEST(MessageTest, AFieldIsFoundOnlyAsTheTypeItHolds) {
  BMessage message;
  ASSERT_EQ(message.AddInt32("count", 7), B_OK);
  ASSERT_EQ(message.AddFloat("scale", 2.5f), B_OK);
  ASSERT_EQ(message.AddRect("box", BRect(0, 0, 9, 9)), B_OK);
  ASSERT_EQ(message.AddBool("flag", true), B_OK);
  float asFloat = -1;
  int32 asInt = -1;
  BRect asRect(5, 5, 5, 5);
  // Starts false while count holds 7, so a conversion from number to bool would show as true.
  bool asBool = false;
  EXPECT_EQ(message.FindBool("count", &asBool), B_NAME_NOT_FOUND);
  EXPECT_EQ(message.FindInt32("flag", &asInt), B_NAME_NOT_FOUND);
  EXPECT_FALSE(asBool);
  EXPECT_EQ(message.FindBool("flag", &asBool), B_OK);
  EXPECT_TRUE(asBool);
  EXPECT_EQ(message.FindFloat("count", &asFloat), B_NAME_NOT_FOUND);
  EXPECT_EQ(message.FindRect("count", &asRect), B_NAME_NOT_FOUND);
  EXPECT_EQ(message.FindInt32("scale", &asInt), B_NAME_NOT_FOUND);
  EXPECT_EQ(message.FindInt32("box", &asInt), B_NAME_NOT_FOUND);
  EXPECT_EQ(message.FindFloat("box", &asFloat), B_NAME_NOT_FOUND);
  EXPECT_EQ(asFloat, -1);
  EXPECT_EQ(asInt, -1);
  expect_same(asRect, BRect(5, 5, 5, 5));
  // Replacing works only within one type. The refused add must leave the old field intact, so
  // count still reads 7 below.
  EXPECT_EQ(message.AddFloat("count", 1.0f), B_BAD_TYPE);
  EXPECT_EQ(message.AddInt32("box", 1), B_BAD_TYPE);
  EXPECT_EQ(message.FindInt32("count", &asInt), B_OK);
  EXPECT_EQ(asInt, 7);
  EXPECT_EQ(message.CountFields(), 4);
}

TEST(MessageTest, NamesAndFieldsHaveTheirLimits) {
  BMessage message;
  // 31 characters is the longest name accepted; one more gives B_BAD_VALUE.
  const std::string longest(31, 'n');
  EXPECT_EQ(message.AddFloat(longest.c_str(), 1), B_OK);
  EXPECT_EQ(message.AddFloat((longest + "n").c_str(), 1), B_BAD_VALUE);
  EXPECT_EQ(message.AddRect(nullptr, BRect()), B_BAD_VALUE);
  EXPECT_EQ(message.FindRect(nullptr, nullptr), B_BAD_VALUE);
  // Seven fields join the one with the long name and fill the message at eight.
  for (int i = 1; i < 8; i++) EXPECT_EQ(message.AddInt32(std::to_string(i).c_str(), i), B_OK) << i;
  // The name is new and would need a ninth field.
  EXPECT_EQ(message.AddRect("ninth", BRect()), B_NO_MEMORY);
  EXPECT_EQ(message.AddInt32("7", 70), B_OK) << "a full message still replaces";
  int32 value = 0;
  EXPECT_EQ(message.FindInt32("7", &value), B_OK);
  EXPECT_EQ(value, 70);
  // The refused add left no field behind, and with no field to deliver, the null output does not
  // change the status.
  EXPECT_EQ(message.FindRect("ninth", nullptr), B_NAME_NOT_FOUND);
}

}  // namespace
