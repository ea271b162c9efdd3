// Runs a fuzz target without libFuzzer: every file of a corpus folder
// first, then a fixed number of inputs made from them by seeded random
// mutations (bit flips, bytes set to edge values, 32-bit fields set to
// edge values, cuts, insertions, splices of two inputs), so a run is the
// same every time. It prints what it tried; a fault in the target aborts
// or shows under the sanitizers.
//   DRIVER [--runs N] [--seed S] CORPUS_DIR...
#include "FuzzTarget.h"

#include <dirent.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void ReadCorpus(const std::string& folder, std::vector<Bytes>* corpus) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* e = ::readdir(dir))
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  ::closedir(dir);
  std::sort(names.begin(), names.end());  // the same order every run
  for (const std::string& name : names) {
    std::ifstream in(folder + "/" + name, std::ios::binary);
    corpus->emplace_back(std::istreambuf_iterator<char>(in),
                         std::istreambuf_iterator<char>());
  }
}

class Mutator {
 public:
  Mutator(const std::vector<Bytes>& corpus, uint32_t seed)
      : fCorpus(corpus), fRandom(seed) {}

  Bytes Next() {
    Bytes input = fCorpus[Below(fCorpus.size())];
    for (size_t hits = 1 + Below(4); hits > 0; --hits) Mutate(&input);
    if (input.size() > kMaxSize) input.resize(kMaxSize);
    return input;
  }

 private:
  static constexpr size_t kMaxSize = 1 << 16;

  size_t Below(size_t n) { return n == 0 ? 0 : fRandom() % n; }

  void Mutate(Bytes* input) {
    static constexpr uint32_t kEdges[] = {0,          1,          2,
                                          4,          0x7F,       0x80,
                                          0xFF,       0x7FFFFFFF, 0x80000000,
                                          0xFFFFFFFF, 0xFFFFFFFE, 0x7FC00000,
                                          0x7F800000, 0xFF800000};
    Bytes& b = *input;
    switch (Below(7)) {
      case 0:  // flip a bit
        if (!b.empty()) b[Below(b.size())] ^= static_cast<uint8_t>(1u << Below(8));
        break;
      case 1:  // a byte to anything
        if (!b.empty()) b[Below(b.size())] = static_cast<uint8_t>(fRandom());
        break;
      case 2: {  // a little-endian 32-bit field to an edge value
        if (b.size() < 4) break;
        size_t at = Below(b.size() - 3);
        uint32_t value = kEdges[Below(std::size(kEdges))];
        for (int i = 0; i < 4; ++i)
          b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
        break;
      }
      case 3:  // cut the end off
        b.resize(Below(b.size() + 1));
        break;
      case 4: {  // take a range out
        if (b.empty()) break;
        size_t at = Below(b.size());
        size_t n = 1 + Below(std::min<size_t>(16, b.size() - at));
        b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at + n));
        break;
      }
      case 5: {  // put random bytes in
        size_t at = Below(b.size() + 1);
        Bytes extra(1 + Below(16));
        for (uint8_t& x : extra) x = static_cast<uint8_t>(fRandom());
        b.insert(b.begin() + static_cast<long>(at), extra.begin(), extra.end());
        break;
      }
      case 6: {  // splice: a piece of another input
        const Bytes& other = fCorpus[Below(fCorpus.size())];
        if (other.empty()) break;
        size_t from = Below(other.size());
        size_t n = 1 + Below(other.size() - from);
        size_t at = Below(b.size() + 1);
        b.insert(b.begin() + static_cast<long>(at),
                 other.begin() + static_cast<long>(from),
                 other.begin() + static_cast<long>(from + n));
        break;
      }
    }
  }

  const std::vector<Bytes>& fCorpus;
  std::mt19937 fRandom;
};

}  // namespace

int main(int argc, char** argv) {
  long runs = 10000;
  uint32_t seed = 20261218;
  std::vector<Bytes> corpus;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::strtol(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else {
      ReadCorpus(argv[i], &corpus);
    }
  }
  if (corpus.empty()) {
    std::fprintf(stderr, "no corpus: give a folder of inputs\n");
    return 2;
  }
  for (const Bytes& input : corpus) LLVMFuzzerTestOneInput(input.data(), input.size());
  Mutator mutator(corpus, seed);
  for (long run = 0; run < runs; ++run) {
    Bytes input = mutator.Next();
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  std::printf("%zu corpus inputs and %ld mutated inputs (seed %u): no fault\n",
              corpus.size(), runs, seed);
  return 0;
}
