#pragma once
// Shared by the file tests: a scratch folder, whole-file helpers, a byte builder that
// records where each field starts (an independent statement of the layouts), and
// comparisons of the stored members of documents and constituents bit by bit.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "model/document.h"
#include "support/same_bits.h"

// A file-size limit for the scope: writes beyond `bytes` fail as on a full disk (SIGXFSZ is
// ignored meanwhile, so the write returns an error instead of ending the process).
class TScopedFileSizeLimit {
 public:
  explicit TScopedFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved);
    previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = bytes;
    active = setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~TScopedFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
  }
  TScopedFileSizeLimit(const TScopedFileSizeLimit&) = delete;
  TScopedFileSizeLimit& operator=(const TScopedFileSizeLimit&) = delete;
  bool active = false;

 private:
  rlimit saved{};
  void (*previous)(int) = SIG_DFL;
};

class TScratchFolder {
 public:
  TScratchFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path = std::filesystem::temp_directory_path() /
           ("zw-files-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
            std::to_string(::getpid()));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
  }
  ~TScratchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string File(const std::string& name) const { return (path / name).string(); }
  // The names of the files in the folder, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::filesystem::path path;
};

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Little-endian fields, with the offset of every named field.
class TLayout {
 public:
  TLayout& Int32(int32_t v, const std::string& name = "") { return Put(&v, 4, name); }
  TLayout& Double(double v, const std::string& name = "") { return Put(&v, 8, name); }
  TLayout& Byte(uint8_t v, const std::string& name = "") { return Put(&v, 1, name); }
  // Bytes as they are, then a NUL.
  TLayout& Text(const std::string& v, const std::string& name = "") {
    Mark(name);
    bytes += v;
    bytes += '\0';
    return *this;
  }
  TLayout& Raw(const std::string& v) {
    bytes += v;
    return *this;
  }
  std::size_t Offset(const std::string& name) const { return offsets.at(name); }
  const std::vector<std::size_t>& DoubleOffsets() const { return doubles; }

  std::string bytes;

 private:
  TLayout& Put(const void* v, std::size_t n, const std::string& name) {
    Mark(name);
    if (n == 8) doubles.push_back(bytes.size());
    bytes.append(static_cast<const char*>(v), n);
    return *this;
  }
  void Mark(const std::string& name) {
    if (!name.empty()) offsets[name] = bytes.size();
  }
  std::map<std::string, std::size_t> offsets;
  std::vector<std::size_t> doubles;
};

inline void PatchInt32(std::string& bytes, std::size_t offset, int32_t v) {
  std::memcpy(bytes.data() + offset, &v, 4);
}
inline void PatchDouble(std::string& bytes, std::size_t offset, double v) {
  std::memcpy(bytes.data() + offset, &v, 8);
}

inline ::testing::AssertionResult SameBits(const std::vector<double>& a,
                                           const std::vector<double>& b) {
  if (a.size() != b.size()) return ::testing::AssertionFailure() << "sizes differ";
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!SameBits(a[i], b[i]))
      return ::testing::AssertionFailure() << "entry " << i << ": " << a[i] << " vs " << b[i];
  return ::testing::AssertionSuccess();
}

inline void ExpectSameConstituent(const TConstituent& a, const TConstituent& b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.nNeg, b.nNeg);
  EXPECT_EQ(a.nPos, b.nPos);
  EXPECT_TRUE(SameBits(a.u, b.u)) << a.name;
  EXPECT_TRUE(SameBits(a.pKa, b.pKa)) << a.name;
}

// Every member that the document file stores.
inline void ExpectSameStoredMembers(const TZWData& a, const TZWData& b) {
  EXPECT_TRUE(SameBits(a.totalLength, b.totalLength));
  EXPECT_TRUE(SameBits(a.detectorLength, b.detectorLength));
  EXPECT_TRUE(SameBits(a.voltage, b.voltage));
  EXPECT_EQ(a.eofMode, b.eofMode);
  EXPECT_TRUE(SameBits(a.eofValue, b.eofValue));
  ASSERT_EQ(a.bge.Count(), b.bge.Count());
  for (int32_t i = 0; i < a.bge.Count(); ++i) {
    ExpectSameConstituent(a.bge[i], b.bge[i]);
    EXPECT_TRUE(SameBits(a.bge[i].c, b.bge[i].c));
    EXPECT_EQ(a.bge[i].cForm.size(), b.bge[i].cForm.size());
  }
  ASSERT_EQ(a.analytes.Count(), b.analytes.Count());
  for (int32_t i = 0; i < a.analytes.Count(); ++i) {
    ExpectSameConstituent(a.analytes[i], b.analytes[i]);
    EXPECT_EQ(a.analytes[i].amount, b.analytes[i].amount);
    EXPECT_EQ(a.analytes[i].uv.size(), b.analytes[i].uv.size());
  }
  EXPECT_EQ(a.isCorrection, b.isCorrection);
  EXPECT_EQ(a.GetDisplaySignal(), b.GetDisplaySignal());
  const TChartScale& s = a.chartScale;
  const TChartScale& t = b.chartScale;
  EXPECT_TRUE(SameBits(std::vector<double>{s.timeStart, s.timeEnd, s.condStart, s.condEnd,
                                           s.directStart, s.directEnd, s.uvStart, s.uvEnd},
                       std::vector<double>{t.timeStart, t.timeEnd, t.condStart, t.condEnd,
                                           t.directStart, t.directEnd, t.uvStart, t.uvEnd}));
  EXPECT_EQ(a.trailerText, b.trailerText);
}

inline TZWData BlankDocument() {
  TZWData d;
  d.Reset();
  return d;
}

// A constituent with the given charge states filled through the setters.
template <class C>
void SetForms(C& c, const std::string& name, int32_t nNeg, int32_t nPos,
              const std::vector<double>& u, const std::vector<double>& pKa) {
  c.SetName(name);
  c.SetNNeg(nNeg);
  c.SetNPos(nPos);
  c.u = u;
  c.pKa = pKa;
}

// A committed fixture (tests/data/files/NAME) must hold exactly `bytes`; with the environment
// variable ZW_WRITE_FIXTURES set, the fixture is written first. The fixtures seed the fuzzers.
inline void ExpectFixture(const std::string& name, const std::string& bytes) {
  const std::string path = std::string(ZW_TEST_DATA) + "/files/" + name;
  if (std::getenv("ZW_WRITE_FIXTURES") != nullptr) WriteBytes(path, bytes);
  EXPECT_EQ(ReadBytes(path), bytes) << path << " is stale; run the test with ZW_WRITE_FIXTURES=1";
}
