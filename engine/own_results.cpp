/*
 * Swaps the installed settings on construction and back on destruction, so nested scopes and
 * pauses must end innermost first.
 */
#include "engine/own_results.h"

TOwnResultsScope::TOwnResultsScope() : base(CalcSettings()), own(base) { SetCalcSettings(&own); }

TOwnResultsScope::~TOwnResultsScope() { SetCalcSettings(&base); }

TOwnResultsScope::TPause::TPause(TOwnResultsScope& scope) : scope(scope) {
  SetCalcSettings(&scope.base);
}

TOwnResultsScope::TPause::~TPause() { SetCalcSettings(&scope.own); }
