#include "engine/micellar.h"

#include "numerics/errors.h"

bool CalculateMicellar(TMatrix /*constituentMatrix*/, TZWData& /*document*/, bool /*verbose*/) {
  throw TZWError("Internal error: micellar calculation not built");
}
