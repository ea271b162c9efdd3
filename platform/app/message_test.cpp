/*
 * Exercises BMessage as a store of named, typed arrays: values go in through the Add calls and
 * come back by name and index through the Find calls. Most tests start from the message built by
 * Sample() and compare against the values written there, so a change to that sample must be
 * carried into their expected counts and indexes. Besides the stored values, the tests pin down
 * the status of each refused call and what a refusal leaves unchanged. The last two tests cover
 * ownership: copies independent of their source, and text added back to the message it was found
 * in.
 */
#include <Entry.h>
#include <Message.h>
#include <String.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The device is fixed at 3, so two refs from here differ by directory or leaf alone. The path is
// set apart from those three values, and the tests that care about it compare directory_path()
// separately.
entry_ref Ref(const char* leaf, ino_t directory = 77) {
  entry_ref ref(3, directory, leaf);
  ref.set_directory_path("/some/dir");
  return ref;
}

// One field of each type, the string and the ref ones as arrays.
BMessage Sample() {
  // Five names hold seven values, since "filename" and "refs" have two each. Both fractions are
  // exact in binary, which lets the tests compare floats with plain equality.
  BMessage message('udte');
  message.AddString("filename", "a.txt");
  message.AddString("filename", "b.txt");
  message.AddInt32("count", -12);
  message.AddFloat("SetMaxValue", 2.5f);
  message.AddPoint("ProgressWinPoint", BPoint(10, 20.5f));
  // These locals are gone once the message is returned, yet the tests read both refs afterwards,
  // so AddRef has to keep its own copy.
  entry_ref first = Ref("one");
  entry_ref second = Ref("two", 78);
  message.AddRef("refs", &first);
  message.AddRef("refs", &second);
  return message;
}

}  // namespace

TEST(Message, WhatDefaultsToZeroAndNewMessagesAreEmpty) {
  BMessage empty;
  EXPECT_EQ(empty.what, 0u);
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(BMessage('smax').what, 'smax');
  EXPECT_EQ(empty.CountNames(B_ANY_TYPE), 0);
}

TEST(Message, FieldsOfEveryTypeAndArraysKeepTheirOrder) {
  BMessage message = Sample();
  const char* text = nullptr;
  ASSERT_EQ(message.FindString("filename", &text), B_OK);
  EXPECT_STREQ(text, "a.txt");
  ASSERT_EQ(message.FindString("filename", 1, &text), B_OK);
  EXPECT_STREQ(text, "b.txt");
  BString string;
  ASSERT_EQ(message.FindString("filename", 1, &string), B_OK);
  EXPECT_STREQ(string.String(), "b.txt");

  int32 count = 0;
  ASSERT_EQ(message.FindInt32("count", &count), B_OK);
  EXPECT_EQ(count, -12);
  float value = 0;
  ASSERT_EQ(message.FindFloat("SetMaxValue", &value), B_OK);
  EXPECT_EQ(value, 2.5f);
  BPoint point;
  ASSERT_EQ(message.FindPoint("ProgressWinPoint", &point), B_OK);
  EXPECT_EQ(point, BPoint(10, 20.5f));

  entry_ref ref;
  ASSERT_EQ(message.FindRef("refs", 1, &ref), B_OK);
  EXPECT_EQ(ref, Ref("two", 78));
  EXPECT_STREQ(ref.directory_path(), "/some/dir");
  // The same `ref` still holds "two" in directory 78 from index 1, so this Find must replace both
  // leaf and directory.
  ASSERT_EQ(message.FindRef("refs", &ref), B_OK);
  EXPECT_EQ(ref, Ref("one"));

  type_code type = 0;
  int32 n = 0;
  ASSERT_EQ(message.GetInfo("refs", &type, &n), B_OK);
  EXPECT_EQ(type, B_REF_TYPE);
  EXPECT_EQ(n, 2);
  // Names are counted, not values: the two file names add one to the total, and one to the string
  // count below.
  EXPECT_EQ(message.CountNames(B_ANY_TYPE), 5);
  EXPECT_EQ(message.CountNames(B_STRING_TYPE), 1);
}

TEST(Message, AFieldKeepsTheTypeOfItsFirstAdd) {
  BMessage message;
  ASSERT_EQ(message.AddInt32("n", 1), B_OK);
  EXPECT_EQ(message.AddString("n", "one"), B_BAD_TYPE);
  // The literal 1 would fit an int32 field, but no numeric conversion takes place: the field's
  // type decides.
  EXPECT_EQ(message.AddFloat("n", 1), B_BAD_TYPE);
  EXPECT_EQ(message.AddPoint("n", BPoint()), B_BAD_TYPE);
  entry_ref ref = Ref("x");
  EXPECT_EQ(message.AddRef("n", &ref), B_BAD_TYPE);
  int32 count = 0;
  // GetInfo accepts a null type pointer. A count of 1 shows that the four refused adds left no
  // value behind.
  ASSERT_EQ(message.GetInfo("n", nullptr, &count), B_OK);
  EXPECT_EQ(count, 1);
}

TEST(Message, BadArgumentsToAddAreRefused) {
  BMessage message;
  EXPECT_EQ(message.AddString(nullptr, "x"), B_BAD_VALUE);
  EXPECT_EQ(message.AddString("", "x"), B_BAD_VALUE);
  EXPECT_EQ(message.AddString("s", static_cast<const char*>(nullptr)), B_BAD_VALUE);
  EXPECT_EQ(message.AddRef("r", nullptr), B_BAD_VALUE);
  EXPECT_EQ(message.AddInt32(nullptr, 1), B_BAD_VALUE);
  // A refused add must not leave its name behind as an empty field.
  EXPECT_TRUE(message.IsEmpty());
}

// Every way a Find can fail, for every type: the status, and the output
// left exactly as it was.
TEST(Message, AFailedFindLeavesItsOutputUntouched) {
  const BMessage message = Sample();
  // Tries one Find into an output set to a known value; true when the
  // output still holds it afterwards.
  using Attempt = std::function<bool(const char* name, int32 index, status_t*)>;
  struct Finder {
    const char* what;
    const char* field;       // a field of the finder's type
    // Doubles as the first index out of range: with two file names, 0 and 1 are valid and 2 must
    // give B_BAD_INDEX.
    int32 count;             // its number of values
    const char* otherField;  // a field of another type
    Attempt attempt;
  };
  // Each attempt starts from a value that Sample() does not contain, so a stray write cannot pass
  // for an untouched output. The lambdas hold `message` by reference and must not outlive it.
  const std::vector<Finder> finders = {
      {"string", "filename", 2, "count",
       [&](const char* n, int32 i, status_t* s) {
         const char* text = "before";
         *s = message.FindString(n, i, &text);
         return std::strcmp(text, "before") == 0;
       }},
      {"BString", "filename", 2, "count",
       [&](const char* n, int32 i, status_t* s) {
         BString text("before");
         *s = message.FindString(n, i, &text);
         return text == "before";
       }},
      {"int32", "count", 1, "filename",
       [&](const char* n, int32 i, status_t* s) {
         int32 value = 99;
         *s = message.FindInt32(n, i, &value);
         return value == 99;
       }},
      {"float", "SetMaxValue", 1, "count",
       [&](const char* n, int32 i, status_t* s) {
         float value = 9.5f;
         *s = message.FindFloat(n, i, &value);
         return value == 9.5f;
       }},
      {"point", "ProgressWinPoint", 1, "count",
       [&](const char* n, int32 i, status_t* s) {
         BPoint point(1, 2);
         *s = message.FindPoint(n, i, &point);
         return point == BPoint(1, 2);
       }},
      {"ref", "refs", 2, "count",
       [&](const char* n, int32 i, status_t* s) {
         entry_ref ref = Ref("kept", 5);
         *s = message.FindRef(n, i, &ref);
         // The path is compared as well, so a Find that overwrote just the path would be noticed.
         return ref == Ref("kept", 5) &&
                std::strcmp(ref.directory_path(), "/some/dir") == 0;
       }},
  };
  for (const Finder& f : finders) {
    SCOPED_TRACE(f.what);
    struct Case {
      const char* name;
      int32 index;
      status_t expected;
    };
    // The wrong-type row uses index 0, which exists in the other field, so the type is the one
    // thing that can be refused.
    const Case cases[] = {
        {"missing", 0, B_NAME_NOT_FOUND},
        {nullptr, 0, B_BAD_VALUE},
        {f.otherField, 0, B_BAD_TYPE},
        {f.field, f.count, B_BAD_INDEX},
        {f.field, -1, B_BAD_INDEX},
    };
    for (const Case& c : cases) {
      // Starts as B_OK, which no case expects, so a status that was never set fails the
      // comparison.
      status_t status = B_OK;
      EXPECT_TRUE(f.attempt(c.name, c.index, &status)) << c.index;
      EXPECT_EQ(status, c.expected) << (c.name ? c.name : "(null)") << " " << c.index;
    }
  }

  // A null output is refused, and an empty message finds nothing.
  EXPECT_EQ(message.FindString("filename", static_cast<const char**>(nullptr)),
            B_BAD_VALUE);
  entry_ref ref = Ref("kept", 5);
  EXPECT_EQ(BMessage().FindRef("refs", &ref), B_NAME_NOT_FOUND);
  EXPECT_EQ(ref, Ref("kept", 5));
}

TEST(Message, CopiesAreDeepAndMakeEmptyClears) {
  BMessage original = Sample();
  BMessage copy(original);
  BMessage assigned;
  // Assigned in a separate statement so that operator= runs; an initializer would use the copy
  // constructor again.
  assigned = original;
  original.MakeEmpty();
  // Reusing the name "filename" exposes shared storage: a copy tied to the original would now show
  // "changed" or lose its second ref.
  original.AddString("filename", "changed");

  for (const BMessage* message : {&copy, &assigned}) {
    const char* text = nullptr;
    ASSERT_EQ(message->FindString("filename", &text), B_OK);
    EXPECT_STREQ(text, "a.txt");
    EXPECT_EQ(message->what, 'udte');
    entry_ref ref;
    ASSERT_EQ(message->FindRef("refs", 1, &ref), B_OK);
    EXPECT_EQ(ref, Ref("two", 78));
  }
  original.MakeEmpty();
  EXPECT_TRUE(original.IsEmpty());
  const char* text = "kept";
  EXPECT_EQ(original.FindString("filename", &text), B_NAME_NOT_FOUND);
}

TEST(Message, AStringFoundInAMessageCanBeAddedBackToIt) {
  BMessage message;
  message.AddString("name", "a name long enough to make the arena grow");
  // Round i reads the newest value, at index i, and appends it as i + 1. The pointer is fetched
  // afresh each time because an add may move the storage it points into; AddString must cope with
  // that for its own argument. Twenty rounds after the first add leave 21 values, the last at
  // index 20.
  for (int i = 0; i < 20; ++i) {
    const char* text = nullptr;
    ASSERT_EQ(message.FindString("name", i, &text), B_OK);
    ASSERT_EQ(message.AddString("name", text), B_OK);
  }
  const char* last = nullptr;
  ASSERT_EQ(message.FindString("name", 20, &last), B_OK);
  EXPECT_STREQ(last, "a name long enough to make the arena grow");
}
