#pragma once
// Doubles keyed by an int, in practice by the charge of a form: the engine's per-constituent
// tables of pKa, equilibrium constants, mobilities and form concentrations.

#include <cstdint>
#include <deque>

struct TUnivSetNode {
  double value;
  int32_t key;
};

// Nodes keep the order in which they were added; keys need not be unique and a lookup finds
// the first node with the key. References to values stay valid while the set lives.
class TUnivSet {
 public:
  // Appends a node without looking for the key; 1 on success, 0 when no node could be
  // allocated (the set is then unchanged).
  int Add(int key, double value);

  // The value of the first node with the key. A missing key shows a plain message box and
  // gives a spare value that belongs to no set and is shared by all: writes to it change no
  // set, reads give what was last written there.
  double& operator[](int key);
  double operator[](int key) const;

  int Count() const { return static_cast<int>(nodes.size()); }
  std::deque<TUnivSetNode>::const_iterator begin() const { return nodes.begin(); }
  std::deque<TUnivSetNode>::const_iterator end() const { return nodes.end(); }

 private:
  // A deque, because push_back keeps references to the other values valid.
  std::deque<TUnivSetNode> nodes;
};
