#pragma once
// Runs a function when a scope ends, also by an exception: the windows' way to put a caption,
// a flag or a layout back after a long command whatever way it ends.

#include <utility>

template <class F>
class TScopeExit {
 public:
  explicit TScopeExit(F f) : f(std::move(f)) {}
  ~TScopeExit() { f(); }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

 private:
  F f;
};
