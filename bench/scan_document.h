#pragma once
// The document of the scan benchmarks: MES, Tris and sodium with the ionic-strength
// correction, optionally benzoate as an analyte.

#include "model/document.h"

inline TConstituentB ScanBenchConstituent(const char* name, int nNeg, int nPos, double u,
                                          double pKa, double c) {
  TConstituentB b;
  b.SetName(name);
  b.SetNNeg(nNeg);
  b.SetNPos(nPos);
  b.u[0] = u;
  b.pKa[0] = pKa;
  b.c = c;
  return b;
}

inline TZWData ScanBenchDocument(bool analyte) {
  TZWData d;
  d.Reset();
  d.isCorrection = true;
  d.AddBGE(ScanBenchConstituent("MES", 1, 0, 28.0, 6.095, 20));
  d.AddBGE(ScanBenchConstituent("Tris", 0, 1, 29.5, 8.076, 10));
  d.AddBGE(ScanBenchConstituent("Sodium", 0, 1, 51.9, 14.0, 5));
  d.SetCounts(3, analyte ? 1 : 0);
  if (analyte) {
    TConstituentA& a = d.analytes.items[0];
    a.SetName("Benzoate");
    a.SetNNeg(1);
    a.SetNPos(0);
    a.u[0] = 33.6;
    a.pKa[0] = 4.204;
    a.SetBGECount(3);
  }
  return d;
}
