// The worker threads: every index exactly once, serial order at one thread, the exception of
// the lowest index, loops inside loops and from two threads at once; and the eigenvectors of
// large matrices, which go to the workers, bit for bit those of one thread.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "numerics/matrix.h"
#include "numerics/parallel.h"

namespace {

using TThreadLimit = TParallelThreadLimit;

TEST(ParallelFor, RunsEveryIndexExactlyOnceAtEveryThreadCount) {
  for (const int threads : {1, 2, 0})
    for (const int64_t count : {0, 1, 2, 3, 1000}) {
      const TThreadLimit limit(threads);
      std::vector<std::atomic<int>> runs(static_cast<std::size_t>(count));
      ParallelFor(count, [&](int64_t i) { ++runs[static_cast<std::size_t>(i)]; });
      for (int64_t i = 0; i < count; ++i)
        EXPECT_EQ(runs[static_cast<std::size_t>(i)].load(), 1)
            << "index " << i << " of " << count << ", thread cap " << threads;
    }
}

TEST(ParallelFor, OneThreadRunsInAscendingOrderOnTheCallingThread) {
  const TThreadLimit limit(1);
  EXPECT_EQ(ParallelThreadCount(), 1);
  std::vector<int64_t> order;
  const std::thread::id caller = std::this_thread::get_id();
  bool elsewhere = false;
  ParallelFor(50, [&](int64_t i) {
    order.push_back(i);
    elsewhere = elsewhere || std::this_thread::get_id() != caller;
  });
  ASSERT_EQ(order.size(), 50u);
  for (int64_t i = 0; i < 50; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
  EXPECT_FALSE(elsewhere);
}

TEST(ParallelFor, ThreadCountFollowsTheCap) {
  const int machine = ParallelThreadCount();
  EXPECT_GE(machine, 1);
  EXPECT_LE(machine, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
  {
    const TThreadLimit limit(2);
    EXPECT_EQ(ParallelThreadCount(), std::min(2, machine));
  }
  {
    const TThreadLimit limit(1000);
    EXPECT_EQ(ParallelThreadCount(), machine);
  }
  EXPECT_EQ(ParallelThreadCount(), machine);
}

// Bodies raising at several indices: the caller gets the one of the lowest, as a serial loop
// would raise it first, and every other body still ran or was skipped without harm.
TEST(ParallelFor, RethrowsTheExceptionOfTheLowestIndex) {
  for (const int threads : {1, 0}) {
    const TThreadLimit limit(threads);
    for (int repeat = 0; repeat < 20; ++repeat) {
      try {
        ParallelFor(200, [](int64_t i) {
          if (i == 37 || i == 38 || i == 150) throw std::runtime_error(std::to_string(i));
        });
        ADD_FAILURE() << "no exception, thread cap " << threads;
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "37") << "thread cap " << threads;
      }
    }
    // The workers are free again afterwards.
    std::atomic<int64_t> sum{0};
    ParallelFor(100, [&](int64_t i) { sum += i; });
    EXPECT_EQ(sum.load(), 4950);
  }
}

TEST(ParallelFor, LoopsInsideLoopsAndFromTwoThreadsComplete) {
  std::atomic<int64_t> inner{0};
  ParallelFor(16, [&](int64_t) { ParallelFor(16, [&](int64_t j) { inner += j; }); });
  EXPECT_EQ(inner.load(), 16 * 120);

  std::atomic<int64_t> a{0}, b{0};
  std::thread other([&] {
    for (int k = 0; k < 50; ++k) ParallelFor(64, [&](int64_t i) { a += i; });
  });
  for (int k = 0; k < 50; ++k) ParallelFor(64, [&](int64_t i) { b += i; });
  other.join();
  EXPECT_EQ(a.load(), 50 * 2016);
  EXPECT_EQ(b.load(), 50 * 2016);
}

struct TEigenOutcome {
  int code = 0;
  std::vector<double> bits;  // wr, wi and E
};

TEigenOutcome Eigen(const TMatrix& A, int threads) {
  const TThreadLimit limit(threads);
  const int n = A.nrows;
  TVector wr(n), wi(n);
  TMatrix E(n);
  TEigenOutcome out;
  out.code = A.MatrixES(wr, wi, E, 0, true);
  for (int i = 1; i <= n; ++i) out.bits.insert(out.bits.end(), {wr[i], wi[i]});
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) out.bits.push_back(E[i][j]);
  return out;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Orders on both sides of the one from which the eigenvectors go to the workers; real
// distinct, complex and repeated eigenvalues, and a defective one whose group ends the call
// with E partly written (code -6), which must stop at the same column.
TEST(ParallelEigenvectors, MatchOneThreadBitForBit) {
  const unsigned seed = std::random_device{}();
  std::printf("seed %u\n", seed);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> entry(-1, 1);
  const auto randomMatrix = [&](int n) {
    TMatrix A(n);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) A[i][j] = entry(random);
    return A;
  };
  // Upper triangular with the diagonal 1..n, so that the eigenvalues are exact, except that
  // d[repeat] repeats d[repeat - 1]: coupled by a non-zero entry, a defective pair.
  const auto triangular = [&](int n, int repeat, bool defective) {
    TMatrix A(n);
    for (int i = 1; i <= n; ++i) {
      A[i][i] = i == repeat ? repeat - 1 : i;
      for (int j = i + 1; j <= n; ++j) A[i][j] = 0.25 * entry(random);
    }
    if (!defective) {
      // Decoupled: the repeated pair spans two eigenvectors.
      for (int j = repeat; j <= n; ++j) A[repeat - 1][j] = 0;
      for (int i = 1; i < repeat; ++i) A[i][repeat] = 0;
    }
    return A;
  };
  struct TCase {
    std::string name;
    TMatrix A;
  };
  std::vector<TCase> cases;
  for (const int n : {8, 19, 20, 21, 33, 60}) {
    cases.push_back({"random " + std::to_string(n), randomMatrix(n)});
    TMatrix symmetric = randomMatrix(n);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j < i; ++j) symmetric[i][j] = symmetric[j][i];
    cases.push_back({"symmetric " + std::to_string(n), symmetric});
    cases.push_back({"repeated " + std::to_string(n), triangular(n, n / 2, false)});
    cases.push_back({"defective " + std::to_string(n), triangular(n, n / 2, true)});
  }
  std::vector<int> codes;
  for (const TCase& c : cases) {
    const TEigenOutcome one = Eigen(c.A, 1), many = Eigen(c.A, 0);
    EXPECT_EQ(one.code, many.code) << c.name;
    EXPECT_TRUE(SameBits(one.bits, many.bits)) << c.name;
    codes.push_back(one.code);
  }
  // The cases reach what they are meant to reach: distinct real eigenvalues (the symmetric
  // ones), a repeated one, complex ones and a repeated one short of eigenvectors.
  for (const int code : {0, 1, 2, -6})
    EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << "code " << code;
}

}  // namespace
