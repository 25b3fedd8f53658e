// The eigen-solver on matrices of the orders the engine meets (one per point of a scan), and
// the complementary error function of the electropherogram synthesis.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "numerics/matrix.h"
#include "numerics/work.h"

namespace {

// Like a system matrix of the linearised migration model: real eigenmobilities of both signs
// from about 1e-2 to 1e2, under a diagonal similarity that spreads the entries over about six
// decades. A = D S L S^-1 D^-1 with S = I + noise well conditioned.
TMatrix SystemLikeMatrix(int n, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> normal;
  std::uniform_real_distribution<double> uniform(0.0, 1.0);
  TMatrix S(n), L(n), D(n), Dinv(n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) S[i][j] = normal(rng) / std::sqrt(n) + (i == j ? 1.0 : 0.0);
    const double sign = uniform(rng) < 0.5 ? -1.0 : 1.0;
    L[i][i] = sign * std::pow(10.0, -2.0 + 4.0 * (i - 1 + 0.8 * uniform(rng)) / n);
    D[i][i] = std::pow(10.0, -1.5 + 3.0 * uniform(rng));
    Dinv[i][i] = 1.0 / D[i][i];
  }
  return D * S * L * S.Inverse() * Dinv;
}

void BM_MatrixES(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const TMatrix A = SystemLikeMatrix(n, 1234u + n);
  TVector wr(n), wi(n);
  TMatrix E(n);
  if (A.MatrixES(wr, wi, E, 0, true) != 0) {
    state.SkipWithError("the test matrix does not have real distinct eigenvalues");
    return;
  }
  for (auto _ : state) {
    const int code = A.MatrixES(wr, wi, E, 0, true);
    benchmark::DoNotOptimize(code);
    benchmark::DoNotOptimize(E[1]);
  }
}
BENCHMARK(BM_MatrixES)->Arg(4)->Arg(10)->Arg(20);

void BM_Erfc(benchmark::State& state) {
  // Arguments over the range a peak's flanks use, both sides of 0 and both evaluation paths.
  std::vector<double> x(1024);
  for (size_t i = 0; i < x.size(); ++i) x[i] = -3.0 + 9.0 * static_cast<double>(i) / x.size();
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Erfc(x[i]));
    i = (i + 1) & (x.size() - 1);
  }
}
BENCHMARK(BM_Erfc);

}  // namespace
