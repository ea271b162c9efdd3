/*
 * Checks that a BMessage turned into bytes and back comes out the same, and that broken input is
 * refused with the right error and an empty message. Input comes from two sources: Sample(),
 * flattened by Flat() and compared by ExpectSameAsSample(), and byte strings put together by hand
 * with Le32(), Name(), Header() and Made(), which can say things Flatten would not write. The
 * bytes are then read from memory and from streams that give short reads, fail or make up their
 * data. The hand-made helpers spell out the byte format, so a change of format has to be made
 * there too.
 */
#include <DataIO.h>
#include <Entry.h>
#include <File.h>
#include <Message.h>

#include "TempTree.h"
#include "Wait.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// A byte stream in memory that hands out at most `chunk` bytes per read,
// as pipes and sockets may.
class MemoryStream : public BDataIO {
 public:
  // The default `chunk` of SIZE_MAX sets no limit; 1 forces a separate call for every byte.
  explicit MemoryStream(std::string bytes = {}, size_t chunk = SIZE_MAX)
      : fBytes(std::move(bytes)), fChunk(chunk) {}

  ssize_t Read(void* buffer, size_t size) override {
    // fPosition never passes the end, so the subtraction cannot wrap. Ten bytes with a chunk of 7
    // are read as 7, then 3, then 0, which is the end of the stream.
    size_t n = std::min({size, fChunk, fBytes.size() - fPosition});
    std::memcpy(buffer, fBytes.data() + fPosition, n);
    fPosition += n;
    return static_cast<ssize_t>(n);
  }
  ssize_t Write(const void* buffer, size_t size) override {
    // May take less than was offered, so a writer has to go on with the rest. Bytes are added at
    // the end whatever fPosition is; reading and writing do not disturb each other.
    size_t n = std::min(size, fChunk);
    fBytes.append(static_cast<const char*>(buffer), n);
    return static_cast<ssize_t>(n);
  }
  const std::string& Bytes() const { return fBytes; }
  size_t Position() const { return fPosition; }

 private:
  std::string fBytes;
  size_t fChunk;
  size_t fPosition = 0;
};

// The two directions fail with different codes, so a test can tell that the stream's own error was
// passed on and not replaced by a general one.
class FailingStream : public BDataIO {
 public:
  ssize_t Read(void*, size_t) override { return B_IO_ERROR; }
  ssize_t Write(const void*, size_t) override { return B_DEVICE_FULL; }
};

// The directory's path is set apart from the constructor's three values. A null `leaf` makes a ref
// without a name, which has to stay distinct from one with an empty name.
entry_ref Ref(const char* leaf, ino_t directory, const char* path) {
  entry_ref ref(9, directory, leaf);
  ref.set_directory_path(path);
  return ref;
}

// Values that are easily lost on the way: an empty string between others, bytes beyond ASCII,
// INT32_MIN, negative zero, infinity, a directory number that needs more than 32 bits and a ref
// with no name. ExpectSameAsSample() repeats them by hand, so both must change together.
BMessage Sample() {
  BMessage message('smax');
  message.AddString("filename", "first");
  message.AddString("filename", "");
  message.AddString("filename", "with space and \xc3\xa9");
  message.AddInt32("argc", INT32_MIN);
  message.AddInt32("argc", 2);
  message.AddFloat("SetMaxValue", 12345.5f);
  message.AddFloat("SetMaxValue", -0.0f);
  message.AddFloat("SetMaxValue", INFINITY);
  message.AddPoint("ProgressWinPoint", BPoint(-3.25f, 1e9f));
  entry_ref named = Ref("leaf", 1234567890123, "/tmp/where");
  entry_ref unnamed = Ref(nullptr, 5, "");
  message.AddRef("refs", &named);
  message.AddRef("refs", &unnamed);
  return message;
}

// The buffer is exactly FlattenedSize() long, so Flatten has to manage with that and not a byte
// more.
std::string Flat(const BMessage& message) {
  std::string bytes(static_cast<size_t>(message.FlattenedSize()), '\0');
  EXPECT_EQ(message.Flatten(bytes.data(), static_cast<ssize_t>(bytes.size())), B_OK);
  return bytes;
}

// A failed ASSERT leaves only this helper; the calling test runs on.
void ExpectSameAsSample(const BMessage& m) {
  EXPECT_EQ(m.what, 'smax');
  EXPECT_EQ(m.CountNames(B_ANY_TYPE), 5);
  const char* text = nullptr;
  const char* strings[] = {"first", "", "with space and \xc3\xa9"};
  for (int32 i = 0; i < 3; ++i) {
    ASSERT_EQ(m.FindString("filename", i, &text), B_OK);
    EXPECT_STREQ(text, strings[i]);
  }
  int32 n = 0;
  ASSERT_EQ(m.FindInt32("argc", 0, &n), B_OK);
  EXPECT_EQ(n, INT32_MIN);
  ASSERT_EQ(m.FindInt32("argc", 1, &n), B_OK);
  EXPECT_EQ(n, 2);
  float f = 0;
  ASSERT_EQ(m.FindFloat("SetMaxValue", 0, &f), B_OK);
  EXPECT_EQ(f, 12345.5f);
  ASSERT_EQ(m.FindFloat("SetMaxValue", 1, &f), B_OK);
  // -0.0f == 0 is true, so comparing alone would miss a lost sign; signbit sees it.
  EXPECT_TRUE(f == 0 && std::signbit(f));
  ASSERT_EQ(m.FindFloat("SetMaxValue", 2, &f), B_OK);
  EXPECT_EQ(f, INFINITY);
  BPoint p;
  ASSERT_EQ(m.FindPoint("ProgressWinPoint", &p), B_OK);
  EXPECT_EQ(p, BPoint(-3.25f, 1e9f));
  entry_ref ref;
  ASSERT_EQ(m.FindRef("refs", 0, &ref), B_OK);
  EXPECT_EQ(ref, Ref("leaf", 1234567890123, "/tmp/where"));
  // Compared by itself, so the check does not depend on whether == on refs looks at the path.
  EXPECT_STREQ(ref.directory_path(), "/tmp/where");
  ASSERT_EQ(m.FindRef("refs", 1, &ref), B_OK);
  EXPECT_EQ(ref.name, nullptr);
  EXPECT_EQ(ref.directory, 5);
  EXPECT_EQ(m.FindRef("refs", 2, &ref), B_BAD_INDEX);
}

// The code must be back to 0 as well: a message that lost its fields but kept its old `what` does
// not count as empty.
void ExpectEmpty(const BMessage& m) {
  EXPECT_TRUE(m.IsEmpty());
  EXPECT_EQ(m.what, 0u);
}

// Little-endian bytes of a 32-bit value, as the format writes them.
std::string Le32(uint32 v) {
  // The cast keeps the low eight bits of each shift, so 0x0102 becomes 02 01 00 00 on a host of
  // either byte order.
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(v >> (8 * i));
  return out;
}

// Four bytes of magic and four 32-bit values, 20 bytes in all. Nothing is checked here, so a case
// can announce counts that are untrue; 0xFFFFFFFF stands for -1.
std::string Header(uint32 fields, uint32 bodySize, uint32 version = 1) {
  return "QdMg" + Le32(version) + Le32('test') + Le32(fields) + Le32(bodySize);
}

// The length leaves out the closing zero, which is still written: "n" gives 01 00 00 00, 'n', 00,
// six bytes.
std::string Name(const std::string& name) { return Le32(static_cast<uint32>(name.size())) + name + '\0'; }

// A message made by hand: header fitted to the body.
std::string Made(uint32 fields, const std::string& body) {
  // The body size is true here, so a case built this way is refused for its field count or its
  // body, not for a wrong size.
  return Header(fields, static_cast<uint32>(body.size())) + body;
}

}  // namespace

TEST(MessageFlatten, EveryTypeAndArraysSurviveMemoryStreamsAndFiles) {
  const BMessage sample = Sample();
  std::string bytes = Flat(sample);

  BMessage fromMemory;
  ASSERT_EQ(fromMemory.Unflatten(bytes.data(), static_cast<ssize_t>(bytes.size())), B_OK);
  ExpectSameAsSample(fromMemory);
  // The form is fixed: flattening again gives the same bytes.
  EXPECT_EQ(Flat(fromMemory), bytes);

  // Streams that move one byte at a time, both ways.
  MemoryStream written({}, 1);
  ssize_t size = 0;
  ASSERT_EQ(sample.Flatten(&written, &size), B_OK);
  EXPECT_EQ(size, static_cast<ssize_t>(bytes.size()));
  EXPECT_EQ(written.Bytes(), bytes);
  // The extra bytes stand for whatever follows in the same stream. Reading must stop at the
  // message's end, or a second message behind it would lose its start.
  MemoryStream reading(bytes + "next", 1);
  BMessage fromStream;
  ASSERT_EQ(fromStream.Unflatten(&reading), B_OK);
  ExpectSameAsSample(fromStream);
  EXPECT_EQ(reading.Position(), bytes.size()) << "read past the message";

  qdtest::TempTree dir;
  const std::string path = dir.Path("stored");
  {
    // The block ends the writing BFile before the same path is opened for reading.
    BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
    ASSERT_EQ(file.InitCheck(), B_OK);
    ASSERT_EQ(sample.Flatten(&file), B_OK);
  }
  {
    BFile file(path.c_str(), B_READ_ONLY);
    ASSERT_EQ(file.InitCheck(), B_OK);
    BMessage fromFile;
    ASSERT_EQ(fromFile.Unflatten(&file), B_OK);
    ExpectSameAsSample(fromFile);
  }
}

TEST(MessageFlatten, AnEmptyMessageRoundTrips) {
  BMessage empty;
  std::string bytes = Flat(empty);
  // Only the header: no fields and a body of size 0.
  EXPECT_EQ(bytes.size(), 20u);
  // Starts out filled, so the test also shows that Unflatten replaces the old contents and does
  // not add to them.
  BMessage read('junk');
  read.AddInt32("old", 1);
  ASSERT_EQ(read.Unflatten(bytes.data(), static_cast<ssize_t>(bytes.size())), B_OK);
  ExpectEmpty(read);
}

// Reading once searched every earlier field per field, so a settings
// file of many small fields stalled its reader for minutes; this size
// finishes at once only when reading is linear. The bytes are made by
// hand because adding fields one by one searches too.
TEST(MessageFlatten, AMessageOfManyFieldsRoundTrips) {
  constexpr uint32 kFields = 200000;
  std::string body;
  for (uint32 i = 0; i < kFields; ++i)
    body += Le32(B_INT32_TYPE) + Le32(1) + Name("f" + std::to_string(i)) + Le32(i);
  // Each field is its type, count, name and one value; the one named "f0" takes 4 + 4 + 7 + 4 = 19
  // bytes.
  const std::string bytes = Made(kFields, body);
  BMessage read;
  ASSERT_EQ(read.Unflatten(bytes.data(), static_cast<ssize_t>(bytes.size())), B_OK);
  EXPECT_EQ(read.what, 'test');
  EXPECT_EQ(read.CountNames(B_ANY_TYPE), static_cast<int32>(kFields));
  for (uint32 i : {0u, 1u, kFields / 2, kFields - 1}) {
    int32 value = -1;
    ASSERT_EQ(read.FindInt32(("f" + std::to_string(i)).c_str(), &value), B_OK);
    EXPECT_EQ(value, static_cast<int32>(i));
  }
  // Equal bytes also mean that the fields kept the order they were read in.
  EXPECT_EQ(Flat(read), bytes);

  // A repeated name is still refused however far apart the two are.
  const std::string twice = Made(kFields + 1, body + Le32(B_INT32_TYPE) + Le32(1) +
                                                  Name("f0") + Le32(7));
  // `read` still holds all the fields of the successful read, so this failure has a full message
  // to empty.
  EXPECT_EQ(read.Unflatten(twice.data(), static_cast<ssize_t>(twice.size())), B_BAD_DATA);
  ExpectEmpty(read);
}

TEST(MessageFlatten, FlattenRefusesASmallBufferAndReportsStreamErrors) {
  BMessage sample = Sample();
  // One byte too few, the closest size that must be refused.
  std::string bytes(static_cast<size_t>(sample.FlattenedSize()) - 1, '\0');
  EXPECT_EQ(sample.Flatten(bytes.data(), static_cast<ssize_t>(bytes.size())), B_BAD_VALUE);
  // The cast chooses the buffer overload over the one that takes a stream.
  EXPECT_EQ(sample.Flatten(static_cast<char*>(nullptr), 1000), B_BAD_VALUE);
  FailingStream failing;
  EXPECT_EQ(sample.Flatten(&failing), B_DEVICE_FULL);
  // The failed read empties `sample`, so the checks that need its contents have to come before
  // this line.
  EXPECT_EQ(sample.Unflatten(&failing), B_IO_ERROR);
  ExpectEmpty(sample);
  EXPECT_EQ(sample.Unflatten(static_cast<BDataIO*>(nullptr)), B_BAD_VALUE);
}

// Every prefix of a good message is broken, from memory and from a
// stream; each failure leaves the message empty.
TEST(MessageFlatten, EveryTruncationFails) {
  const std::string bytes = Flat(Sample());
  for (size_t length = 0; length < bytes.size(); ++length) {
    SCOPED_TRACE(length);
    // Below four bytes the magic is incomplete and the input is not known to be a message; from
    // four on it is one, but damaged.
    status_t expected = length < 4 ? B_NOT_A_MESSAGE : B_BAD_DATA;
    // Filled beforehand, so being empty afterwards is the work of the failed read.
    BMessage m = Sample();
    EXPECT_EQ(m.Unflatten(bytes.data(), static_cast<ssize_t>(length)), expected);
    ExpectEmpty(m);
    BMessage s = Sample();
    // At most 7 bytes a call: even the 20-byte header needs three reads, and the end can come in
    // the middle of any value.
    MemoryStream stream(bytes.substr(0, length), 7);
    EXPECT_EQ(s.Unflatten(&stream), expected);
    ExpectEmpty(s);
  }
}

TEST(MessageFlatten, BrokenInputsFailCleanly) {
  const std::string good = Flat(Sample());
  // A valid field of 18 bytes: type 4, count 4, name 6, value 4. Cases reuse it so that the fault
  // lies in what surrounds it.
  const std::string int32Field = Le32(B_INT32_TYPE) + Le32(1) + Name("n") + Le32(5);
  struct Case {
    const char* what;
    std::string bytes;
    status_t expected;
  };
  // Sizes and counts are tried as negative and as far too large. With "more fields than the body",
  // two fields are announced but the 18 bytes hold one. In "name without terminator" the 'X' sits
  // where the zero belongs, and in "string without terminator" the 'c' does, after a length of 2.
  // "point cut in half" gives one 32-bit value where a point needs two.
  const std::vector<Case> cases = {
      {"empty", "", B_NOT_A_MESSAGE},
      {"bad magic", "QdMh" + good.substr(4), B_NOT_A_MESSAGE},
      {"text file", "ProgressWinPoint=10,20\n", B_NOT_A_MESSAGE},
      {"bad version", Header(0, 0, 2), B_BAD_DATA},
      {"negative field count", Header(0xFFFFFFFF, 0), B_BAD_DATA},
      {"negative body size", Header(0, 0xFFFFFFFF), B_BAD_DATA},
      {"body size beyond the input", Header(1, 0x7FFFFFFF) + int32Field, B_BAD_DATA},
      {"more fields than the body", Made(2, int32Field), B_BAD_DATA},
      {"huge field count", Made(0x7FFFFFFF, int32Field), B_BAD_DATA},
      {"bytes after the last field", Made(1, int32Field + "xxxx"), B_BAD_DATA},
      {"huge value count",
       Made(1, Le32(B_INT32_TYPE) + Le32(0x7FFFFFFF) + Name("n") + Le32(5)), B_BAD_DATA},
      {"negative value count",
       Made(1, Le32(B_INT32_TYPE) + Le32(0xFFFFFFFF) + Name("n") + Le32(5)), B_BAD_DATA},
      {"zero value count", Made(1, Le32(B_INT32_TYPE) + Le32(0) + Name("n")), B_BAD_DATA},
      {"unknown type", Made(1, Le32('WHAT') + Le32(1) + Name("n") + Le32(5)), B_BAD_DATA},
      {"empty name", Made(1, Le32(B_INT32_TYPE) + Le32(1) + Name("") + Le32(5)), B_BAD_DATA},
      {"negative name length",
       Made(1, Le32(B_INT32_TYPE) + Le32(1) + Le32(0xFFFFFFFE) + "n" + Le32(5)), B_BAD_DATA},
      {"huge name length",
       Made(1, Le32(B_INT32_TYPE) + Le32(1) + Le32(0x7FFFFFF0) + "n" + Le32(5)), B_BAD_DATA},
      {"name without terminator",
       Made(1, Le32(B_INT32_TYPE) + Le32(1) + Le32(1) + "nX" + Le32(5)), B_BAD_DATA},
      {"name with a zero inside",
       Made(1, Le32(B_INT32_TYPE) + Le32(1) + Le32(3) + std::string("a\0b\0", 4) + Le32(5)),
       B_BAD_DATA},
      {"two fields of one name", Made(2, int32Field + int32Field), B_BAD_DATA},
      {"string without terminator",
       Made(1, Le32(B_STRING_TYPE) + Le32(1) + Name("s") + Le32(2) + "abc"), B_BAD_DATA},
      {"negative string length",
       Made(1, Le32(B_STRING_TYPE) + Le32(1) + Name("s") + Le32(0xFFFFFFFF) + "ab"), B_BAD_DATA},
      {"string length beyond the body",
       Made(1, Le32(B_STRING_TYPE) + Le32(1) + Name("s") + Le32(100) + "ab"), B_BAD_DATA},
      {"ref with a bad name flag",
       Made(1, Le32(B_REF_TYPE) + Le32(1) + Name("r") + std::string(16, '\0') + '\2' +
                   Name("")),
       B_BAD_DATA},
      {"point cut in half",
       Made(1, Le32(B_POINT_TYPE) + Le32(1) + Name("p") + Le32(0)), B_BAD_DATA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BMessage m = Sample();
    EXPECT_EQ(m.Unflatten(c.bytes.data(), static_cast<ssize_t>(c.bytes.size())), c.expected);
    ExpectEmpty(m);
    BMessage s = Sample();
    // Three bytes a call cannot fill a 32-bit value, so each one has to be pieced together from
    // several reads.
    MemoryStream stream(c.bytes, 3);
    EXPECT_EQ(s.Unflatten(&stream), c.expected);
    ExpectEmpty(s);
  }

  BMessage m;
  EXPECT_EQ(m.Unflatten(nullptr, 10), B_BAD_VALUE);
  // The bytes are good; only the negative size is at fault, and it is an error of the caller, not
  // of the data.
  EXPECT_EQ(m.Unflatten(good.data(), -1), B_BAD_VALUE);
  // The hand-made form is read as written, so the cases above test the
  // reader and not a misspelt header.
  std::string fine = Made(1, int32Field);
  ASSERT_EQ(m.Unflatten(fine.data(), static_cast<ssize_t>(fine.size())), B_OK);
  int32 n = 0;
  EXPECT_EQ(m.FindInt32("n", &n), B_OK);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(m.what, 'test');
}

// Random bytes, and random damage to a good message: never a crash
// (the sanitizer builds watch), and either a clean success or an empty
// message.
TEST(MessageFlatten, GarbageNeverCrashes) {
  // A fixed seed gives the same sequence on every run, so a failing round can be repeated.
  std::mt19937 random(20261218);
  const std::string good = Flat(Sample());
  for (int round = 0; round < 3000; ++round) {
    std::string bytes;
    if (round % 2 == 0) {
      bytes.resize(random() % 200);
      for (char& c : bytes) c = static_cast<char>(random());
      // Purely random bytes would nearly always stop at the magic. Every fourth round gets the
      // right one, so that the garbage reaches the code behind it.
      if (round % 4 == 0 && bytes.size() >= 4) std::memcpy(bytes.data(), "QdMg", 4);
    } else {
      bytes = good;
      // One to four bytes are overwritten. A hit may change just a stored value, or nothing, so
      // B_OK is a fair outcome here.
      for (int hits = 1 + static_cast<int>(random() % 4); hits > 0; --hits)
        bytes[random() % bytes.size()] = static_cast<char>(random());
    }
    BMessage m = Sample();
    status_t status = m.Unflatten(bytes.data(), static_cast<ssize_t>(bytes.size()));
    if (status != B_OK) ExpectEmpty(m);
    MemoryStream stream(bytes, 1 + random() % 64);
    BMessage s;
    // Memory and stream must agree on the exact status, however the bytes were split up.
    EXPECT_EQ(s.Unflatten(&stream), status);
  }
}

// A stream that makes up `size` bytes as they are read: a huge input
// without holding it.
class MadeUpStream : public BDataIO {
 public:
  // `size` is the length of the whole input, `head` included, not of the filling alone.
  MadeUpStream(std::string head, size_t size, char fill)
      : fHead(std::move(head)), fSize(size), fFill(fill) {}
  ssize_t Read(void* buffer, size_t size) override {
    size_t n = std::min(size, fSize - fPosition);
    char* out = static_cast<char*>(buffer);
    // Gives out the head first and `fFill` from there on; fPosition carries over, so the change
    // may fall inside a single read.
    for (size_t i = 0; i < n; ++i, ++fPosition)
      out[i] = fPosition < fHead.size() ? fHead[fPosition] : fFill;
    return static_cast<ssize_t>(n);
  }
  ssize_t Write(const void*, size_t) override { return B_NOT_ALLOWED; }

 private:
  std::string fHead;
  size_t fSize;
  char fFill;
  size_t fPosition = 0;
};

// A message too big for the memory at hand fails like bad data, with
// B_NO_MEMORY and an empty message, instead of ending the process.
TEST(MessageFlatten, MemoryThatCannotBeHadFailsTheRead) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "sanitizers reserve more address space than the limit";
#else
  constexpr size_t kLength = size_t{1} << 30;  // one string of 1 GiB
  // The body is type and count (8), the name "s" (6), the string's length (4), its bytes and a
  // closing zero (1): 1073741843, which still fits a positive int32. The size is therefore
  // plausible, and only memory can be the obstacle.
  std::string head = Header(1, static_cast<uint32>(8 + 6 + 4 + kLength + 1)) +
                     Le32(B_STRING_TYPE) + Le32(1) + Name("s") +
                     Le32(static_cast<uint32>(kLength));
  const size_t total = head.size() + kLength + 1;
  // The address space limit applies to the whole process, so a child takes it on and the other
  // tests keep their memory.
  pid_t child = ::fork();
  if (child == 0) {
    // Room for the bytes read, not for their copy as a string as well.
    struct rlimit limit = {size_t{1536} << 20, size_t{1536} << 20};
    ::setrlimit(RLIMIT_AS, &limit);
    MadeUpStream stream(head, total, 'x');
    BMessage m('keep');
    // The child can report only through its exit code: 0 when the error, the cleared code and the
    // missing fields are all as expected, otherwise 1. _exit leaves without running the test
    // program's own exit handlers.
    status_t status = m.Unflatten(&stream);
    ::_exit(status == B_NO_MEMORY && m.what == 0 && m.IsEmpty() ? 0 : 1);
  }
  int status = -1;
  ASSERT_TRUE(qdtest::WaitChild(child, &status, "the child reading the message"));
  // An allocation failure that nobody caught would abort the child, and would show up here as a
  // signal and not as an exit code.
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}
