#pragma once
// Builders and guards shared by the model tests.

#include <string>
#include <utility>
#include <vector>

#include "model/constituent_lists.h"
#include "numerics/errors.h"
#include "support/raises.h"

// A constituent of type T with the given charge states, mobilities and pKa values.
template <class T = TConstituent>
T Make(const std::string& name, int nNeg, int nPos, std::vector<double> u,
       std::vector<double> pKa) {
  T t;
  t.SetName(name);
  t.SetNNeg(nNeg);
  t.SetNPos(nPos);
  t.u = std::move(u);
  t.pKa = std::move(pKa);
  return t;
}

// A valid acid HA: one negative form, u(-1) = 42.4, pKa(-1) = 4.756.
template <class T = TConstituent>
T MakeAcid(const std::string& name = "acetic acid") {
  return Make<T>(name, 1, 0, {42.4}, {4.756});
}

// Replaces the global database for the scope and restores it afterwards.
class TDatabaseScope {
 public:
  explicit TDatabaseScope(std::vector<TConstituent> entries) : saved(DBC) {
    DBC.items = std::move(entries);
  }
  ~TDatabaseScope() { DBC = saved; }
  TDatabaseScope(const TDatabaseScope&) = delete;
  TDatabaseScope& operator=(const TDatabaseScope&) = delete;

 private:
  TDBC saved;
};

inline std::vector<std::string> NamesOf(const auto& list) {
  std::vector<std::string> names;
  for (const auto& item : list.items) names.push_back(item.name);
  return names;
}
