#pragma once
// The lists of constituents: the template TCV and its three lists, the document's BGE
// constituents, the document's analytes (which keep one UV value per BGE constituent) and the
// constituent database, with the global database DBC.

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "model/checked_access.h"
#include "model/compare.h"
#include "model/constituent.h"
#include "model/names.h"

template <class T>
class TCV {
 public:
  // n default elements; a negative n raises the CheckIndex error.
  explicit TCV(int32_t n = 0) { TCV::Resize(n); }
  virtual ~TCV() = default;
  TCV(const TCV&) = default;
  TCV& operator=(const TCV&) = default;
  TCV(TCV&&) = default;
  TCV& operator=(TCV&&) = default;

  std::vector<T> items;  // the elements in list order, by value

  int32_t Count() const { return Length(items); }
  // Checked access by position (from 0).
  T& operator[](int32_t i) { return At(items, i); }
  const T& operator[](int32_t i) const { return At(items, i); }

  // Makes the list n elements long: cut at the end or extended with default elements.
  virtual void Resize(int32_t n) { ResizeWith(n, T()); }

  // Exchange element `index` with its upper (lower) neighbour; the first and the last element
  // exchange with each other. An index outside the list raises the CheckIndex error.
  virtual void MoveUp(int32_t index) {
    CheckIndex(index, Count());
    SwapItems(index, index == 0 ? Count() - 1 : index - 1);
  }
  virtual void MoveDown(int32_t index) {
    CheckIndex(index, Count());
    SwapItems(index, index == Count() - 1 ? 0 : index + 1);
  }

  // Duplicate names (trimmed, upper-cased), each once with its number of occurrences when it
  // occurs more than twice, then each element's own problems under the heading
  // "\n" + position from 1 + label + name + "'):\n". Empty when valid.
  virtual std::string Validate(bool checkResults, bool checkDatabase) const {
    return ValidateWith("\nMultiple occurence of '", ". constituent ('", checkResults,
                        checkDatabase);
  }

  // Sorts by `key` (see model/compare.h): with flag true names Z to A and numbers ascending,
  // with flag false the reverse. Equivalent elements keep their list order before the
  // reversal. If the comparison raises, the list is unchanged.
  virtual void Sort(bool flag, int key, int32_t index) {
    SortWith(flag, TCompareC<T>(flag, key, index));
  }

 protected:
  void ResizeWith(int32_t n, const T& element) {
    CheckCount(n);
    items.resize(static_cast<std::size_t>(n), element);
  }

  std::string ValidateWith(const std::string& duplicatePrefix, const std::string& label,
                           bool checkResults, bool checkDatabase) const {
    std::string text;
    for (const auto& [first, occurrences] : DuplicateNames()) {
      const std::string times =
          occurrences > 2 ? " (" + std::to_string(occurrences) + " times)" : std::string();
      text += duplicatePrefix + items[first].name + "'" + times +
              ". Names of constituents must be unique.\n";
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
      const std::string own = items[i].Validate(checkResults, checkDatabase);
      if (!own.empty())
        text += "\n" + std::to_string(i + 1) + label + items[i].name + "'):\n" + own;
    }
    return text;
  }

  // Each name that occurs more than once, as (first position, number of occurrences), in the
  // order of the first positions. Sorting positions by name keeps this n log n: a list of
  // thousands of equal names is reported once, not once per pair.
  std::vector<std::pair<std::size_t, std::size_t>> DuplicateNames() const {
    std::vector<std::string> keys;
    keys.reserve(items.size());
    for (const T& item : items) keys.push_back(NameKey(item.name));
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    std::vector<std::pair<std::size_t, std::size_t>> duplicates;
    for (std::size_t g = 0; g < order.size();) {
      std::size_t end = g + 1;
      while (end < order.size() && keys[order[end]] == keys[order[g]]) ++end;
      if (end - g > 1) duplicates.emplace_back(order[g], end - g);  // stable: order[g] is first
      g = end;
    }
    std::sort(duplicates.begin(), duplicates.end());
    return duplicates;
  }

  // Sorts a permutation and applies it afterwards, so that a comparator that raises leaves
  // the list as it was.
  void SortWith(bool flag, const TCompareC<T>& compare) {
    if (items.size() < 2) return;  // never compared, so a rejected key does not raise
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return compare(items[a], items[b]); });
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (std::size_t i : order) sorted.push_back(items[i]);
    if (!flag) std::reverse(sorted.begin(), sorted.end());
    items.swap(sorted);
  }

 private:
  void SwapItems(int32_t a, int32_t b) {
    if (a != b) std::swap(items[static_cast<std::size_t>(a)], items[static_cast<std::size_t>(b)]);
  }
};

// The document's BGE constituents.
class TConstituentBVector : public TCV<TConstituentB> {
 public:
  explicit TConstituentBVector(int32_t n = 0) : TCV(n) {}
  std::string Validate(bool checkResults, bool checkDatabase) const override;
  void Sort(bool flag, int key, int32_t index) override;  // TCompareB
};

// The document's analytes. Every analyte's uv has nBGE entries, entry k for BGE constituent k.
class TConstituentAVector : public TCV<TConstituentA> {
 public:
  TConstituentAVector(int32_t nAnalytes = 0, int32_t nBGE = 0);

  int32_t nBGE = 0;  // the length of every analyte's uv

  // New analytes come with nBGE UV entries 0.0.
  void Resize(int32_t n) override;
  std::string Validate(bool checkResults, bool checkDatabase) const override;
  void Sort(bool flag, int key, int32_t index) override;  // TCompareA
  // nBGE := n and every analyte's uv cut or extended at its end; a negative n raises.
  void SetBGECount(int32_t n);
};

// The constituent database. Its file is read and written by the files layer.
class TDBC : public TCV<TConstituent> {
 public:
  explicit TDBC(int32_t n = 0) : TCV(n) {}
};

// The global constituent database, empty at start (defined with ZWData, after it).
extern TDBC DBC;
