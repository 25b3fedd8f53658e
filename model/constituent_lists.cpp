/*
 * Supplies the message texts and comparators with which TCV validates and sorts BGE constituents
 * and analytes, and keeps each uv at nBGE entries.
 */
#include "model/constituent_lists.h"

std::string TConstituentBVector::Validate(bool checkResults, bool checkDatabase) const {
  return ValidateWith("\nBGE constituents:\nMultiple occurence of '", ". BGE constituent ('",
                      checkResults, checkDatabase);
}

void TConstituentBVector::Sort(bool flag, int key, int32_t index) {
  SortWith(flag, TCompareB(flag, key, index));
}

// The base constructor runs before nBGE is initialized and makes analytes with empty uv, so their
// entries are added afterwards.
TConstituentAVector::TConstituentAVector(int32_t nAnalytes, int32_t nBGE) : TCV(nAnalytes) {
  SetBGECount(nBGE);
}

void TConstituentAVector::Resize(int32_t n) { ResizeWith(n, TConstituentA(nBGE)); }

std::string TConstituentAVector::Validate(bool checkResults, bool checkDatabase) const {
  return ValidateWith("\nAnalytes:\nMultiple occurence of '", ". analyte ('", checkResults,
                      checkDatabase);
}

void TConstituentAVector::Sort(bool flag, int key, int32_t index) {
  SortWith(flag, TCompareA(flag, key, index));
}

void TConstituentAVector::SetBGECount(int32_t n) {
  // Checked before the assignment, so a negative n leaves nBGE matching the uv lengths.
  CheckCount(n);
  nBGE = n;
  for (TConstituentA& analyte : items) analyte.SetBGECount(n);
}
