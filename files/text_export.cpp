/*
 * Builds the delimited text of a document and hands it to the file writer. ExportText checks the
 * part, then passes one TDelimitedText through the section writers in a fixed order; each appends
 * its rows to the same string. The table writers depend on header arrays and cell loops running
 * over the charges in the same order. ExportToFile touches the file only once the whole text
 * exists.
 */
#include "files/text_export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "files/file_access.h"
#include "numerics/errors.h"
#include "numerics/format.h"
#include "numerics/global.h"
#include "numerics/services.h"

namespace {

// The order must match AppendIonCells: eight mobilities, then eight pKa values, each running
// through ionCharges. A change here without one there would shift values under the wrong header.
const char* const ionHeaders[] = {
    "u(-4) (1e-9*m2/s/V)", "u(-3) (1e-9*m2/s/V)", "u(-2) (1e-9*m2/s/V)", "u(-1) (1e-9*m2/s/V)",
    "u(+1) (1e-9*m2/s/V)", "u(+2) (1e-9*m2/s/V)", "u(+3) (1e-9*m2/s/V)", "u(+4) (1e-9*m2/s/V)",
    "pKa(-4)",             "pKa(-3)",             "pKa(-2)",             "pKa(-1)",
    "pKa(+1)",             "pKa(+2)",             "pKa(+3)",             "pKa(+4)"};

// Ordered like the loop from -4 to 4 in WriteBGE, with the neutral form in the middle.
const char* const formHeaders[] = {"c(-4) (mM)", "c(-3) (mM)", "c(-2) (mM)",
                                   "c(-1) (mM)", "c(0) (mM)",  "c(+1) (mM)",
                                   "c(+2) (mM)", "c(+3) (mM)", "c(+4) (mM)"};

// The charges of the mobility and pKa columns; the neutral form has none.
const int ionCharges[] = {-4, -3, -2, -1, 1, 2, 3, 4};

using TCells = std::vector<std::string>;

// Collects rows in one growing string. Row puts separators between cells only, so an empty last
// cell still shows as a trailing separator and the column count is kept.
class TDelimitedText {
 public:
  explicit TDelimitedText(char separator) : separator(separator) {}

  void Row(const TCells& cells) {
    for (std::size_t i = 0; i < cells.size(); ++i) {
      if (i > 0) text += separator;
      Cell(cells[i]);
    }
    text += "\r\n";
  }
  void Blank() { text += "\r\n"; }

  std::string text;

 private:
  // RFC 4180: a quoted cell doubles its quotes.
  void Cell(const std::string& cell) {
    // The separator is part of the search set, so what needs quoting depends on the region. With
    // ';' the cell a;b"c becomes "a;b""c", while a,b stays bare.
    if (cell.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string::npos) {
      text += cell;
      return;
    }
    text += '"';
    for (char c : cell) {
      if (c == '"') text += '"';
      text += c;
    }
    text += '"';
  }

  char separator;
};

// A double as an output stream writes it by default: %g with six significant digits, trailing
// zeros dropped, exponent form below 1e-4 and from 1e6 ("1e-05", "2.5e+06"), always with '.'.
std::string GeneralSix(double x) {
  // Six digits with sign and exponent fit easily in 64 characters, so the result's error code
  // needs no test. to_chars writes no terminating NUL, hence the construction from the end
  // pointer.
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, 6);
  return std::string(buffer, r.ptr);
}

// The 8 mobility and 8 pKa cells, empty where the constituent lacks the charge.
void AppendIonCells(const TConstituent& c, TCells& cells) {
  // A missing charge still pushes an empty cell; skipping it would move the later values one
  // column to the left.
  for (int z : ionCharges) cells.push_back(c.HasCharge(z) ? FormatNumber(c.UOf(z)) : "");
  for (int z : ionCharges) cells.push_back(c.HasCharge(z) ? FormatNumber(c.PKaOf(z)) : "");
}

void WriteRunParameters(const TZWData& d, TDelimitedText& out) {
  out.Row({"Run parameters:"});
  out.Row({"Total capillary length (cm)", GeneralSix(d.totalLength)});
  out.Row({"Capillary length to detector (cm)", GeneralSix(d.detectorLength)});
  // The sign and the size of the voltage go into separate rows: -15000 gives "Negative" and 15000.
  // A voltage of 0 counts as "Negative".
  out.Row({"Polarity (at injection site)", d.voltage > 0 ? "Positive" : "Negative"});
  out.Row({"Driving voltage (V)", GeneralSix(std::fabs(d.voltage))});
  // The row's label and value both depend on the mode; a mode outside the three writes no EOF row.
  switch (d.eofMode) {
    case TZWData::eofNone:
      out.Row({"EOF", "No EOF"});
      break;
    case TZWData::eofMarkerTimeGiven:
      out.Row({"EOF marker time (min)", GeneralSix(d.eofValue)});
      break;
    case TZWData::eofMobilityGiven:
      out.Row({"EOF mobility", GeneralSix(d.eofValue)});
      break;
    default:
      break;
  }
  out.Blank();
  out.Row({"Run settings:"});
  out.Row({"Ionic strength correction", d.isCorrection ? "Yes" : "No"});
  out.Blank();
}

void WriteBGE(const TZWData& d, TDelimitedText& out) {
  out.Row({"BGE Constituents:"});
  // The columns are 3 fixed ones, 9 form concentrations and 16 ion cells, 28 in all; each row
  // below must push its cells in that order.
  TCells header{"Name", "c (mM)", "u_eff (1e-9*m2/s/V)"};
  header.insert(header.end(), std::begin(formHeaders), std::end(formHeaders));
  header.insert(header.end(), std::begin(ionHeaders), std::end(ionHeaders));
  out.Row(header);
  for (int32_t i = 0; i < d.bge.Count(); ++i) {
    const TConstituentB& b = d.bge[i];
    TCells cells{b.name, FormatNumber(b.c), FormatNumber(b.uEff)};
    for (int z = -4; z <= 4; ++z) cells.push_back(b.HasCharge(z) ? FormatNumber(b.CFormOf(z)) : "");
    AppendIonCells(b, cells);
    out.Row(cells);
  }
  out.Blank();
}

void WriteAnalytes(const TZWData& d, TDelimitedText& out) {
  out.Row({"Analytes:"});
  TCells header{"Name",
                "Amount",
                "u_eff (1e-9*m2/s/V)",
                "t_max (min)",
                "EMD (1e-3*S*m2/mol)",
                "Cond. signal (1e-3*S*m2/mol)"};
  // One UV column per BGE constituent stands between the fixed and the ion columns. The rows take
  // theirs from a.uv, so its length must equal the BGE count to keep the ion cells under their
  // headers.
  for (int32_t k = 0; k < d.bge.Count(); ++k) header.push_back("UV [" + d.bge[k].name + "]");
  header.insert(header.end(), std::begin(ionHeaders), std::end(ionHeaders));
  out.Row(header);
  for (int32_t i = 0; i < d.analytes.Count(); ++i) {
    const TConstituentA& a = d.analytes[i];
    TCells cells{a.name,
                 a.amount,
                 FormatNumber(a.uEff),
                 a.tMax > 0 ? FormatNumber(a.tMax) : "N/A",
                 FormatNumber(a.emd),
                 FormatNumber(a.condSignal)};
    for (double uv : a.uv) cells.push_back(FormatNumber(uv));
    AppendIonCells(a, cells);
    out.Row(cells);
  }
  out.Blank();
}

void WriteSystemParameters(const TZWData& d, TDelimitedText& out) {
  // Without EOF, the marker time is shown as "N/A" and the mobility as 0, whatever values the
  // document still holds in those fields.
  const bool eof = d.eofMode != TZWData::eofNone;
  out.Row({"System parameters:"});
  out.Row({"pH", FormatNumber(d.pH)});
  out.Row({"Ionic strength (mM)", FormatNumber(d.ionicStrength)});
  out.Row({"Conductivity (S/m)", FormatNumber(d.conductivity)});
  out.Row({"Resistivity (Ohmm)", FormatNumber(d.resistivity)});
  out.Row({"Buffer capacity (mM)", FormatNumber(d.bufferCapacity)});
  out.Row({"EOF marker time (min)", eof && d.eofMobility != 0 && d.eofMarkerTime > 0
                                        ? FormatNumber(d.eofMarkerTime)
                                        : "N/A"});
  out.Row({"EOF mobility (1e-9*m2/s/V)", FormatNumber(eof ? d.eofMobility : 0.0)});
  // Labels count from 1 and positions from 0. There is one eigenmobility per BGE constituent; if
  // the vector is shorter, At raises instead of reading past its end.
  for (int32_t k = 0; k < d.bge.Count(); ++k)
    out.Row({std::to_string(k + 1) + ". system eigenmobility (1e-9*m2/s/V)",
             FormatNumber(At(d.eigenmobilities, k))});
  out.Blank();
}

std::string SignalTitle(const TZWData& d) {
  const int32_t signal = d.GetDisplaySignal();
  // Signals from signalIndirectUV upwards name a BGE constituent by their distance from it, so
  // signalIndirectUV itself means bge[0].
  if (signal == TZWData::signalConductivity) return "Conductivity signal (1e-3*S*m2/mol)";
  if (signal == TZWData::signalDirectUV) return "Direct signal";
  return "Indirect UV - " + d.bge[signal - TZWData::signalIndirectUV].name + " signal";
}

// The signal of the straight line through a and b at time x, in extended precision.
double Interpolate(const TXY& a, const TXY& b, double x) {
  // Needs a.x and b.x to differ. In a trace ordered by time the callers ensure this, since x lies
  // between the two points and equals at most one of them. For a = (1, 10), b = (3, 20) and x =
  // 1.5 the result is 10 + 0.5 * 10 / 2 = 12.5.
  const long double xa = a.x, ya = a.y;
  return static_cast<double>(ya + (x - xa) * (b.y - ya) / (b.x - xa));
}

// The points of the time window [lo, hi] (or the whole trace): the points inside, preceded by
// the trace's value at lo when a point lies before the window and followed by its value at hi
// when one lies after it. An inverted time axis (start > end) shows the same interval.
void WriteElectropherogram(const TZWData& d, bool window, char decimalSeparator,
                           TDelimitedText& out) {
  out.Row({"Electropherogram:"});
  out.Row({"Time (min)", SignalTitle(d)});
  auto point = [&](double x, double y) {
    out.Row({FormatFixed(x, 5, decimalSeparator), FormatScientific(y, 5, 2, decimalSeparator)});
  };
  const TXYVector& trace = d.electropherogram;
  // Ordering the two ends lets the loop below assume lo <= hi.
  const double lo = std::min(d.chartScale.timeStart, d.chartScale.timeEnd);
  const double hi = std::max(d.chartScale.timeStart, d.chartScale.timeEnd);
  bool before = false;  // the previous point lies before the window
  // Relies on ascending times, because it stops at the first point beyond hi. With points at 0, 1,
  // 2, 3 and the window 0.5 to 2.5 the rows are at 0.5, 1, 2 and 2.5.
  for (int32_t i = 0; i < trace.Count(); ++i) {
    const TXY& p = trace[i];
    if (window) {
      if (p.x < lo) {
        before = true;
        continue;
      }
      // This comes before the test against hi, so that a window lying between two neighbouring
      // points still gets both of its end rows.
      if (before) point(lo, Interpolate(trace[i - 1], p, lo));
      before = false;
      if (p.x > hi) {
        // Without a point before it, the window lies wholly before the trace: nothing shows.
        if (i > 0) point(hi, Interpolate(trace[i - 1], p, hi));
        break;
      }
    }
    point(p.x, p.y);
  }
}

}  // namespace

std::string ExportText(const TZWData& document, int part, const std::string& caption) {
  if (part != exportData && part != exportElectropherogram && part != exportAll)
    RaiseError("Internal error: incorrect EPMode parameter");
  const TNumberLocale locale = NumberLocale();
  TDelimitedText out(locale.listSeparator);
  out.Row({caption});
  out.Blank();
  if (part != exportElectropherogram) {
    WriteRunParameters(document, out);
    WriteBGE(document, out);
    WriteAnalytes(document, out);
    WriteSystemParameters(document, out);
  }
  // The window applies only when the electropherogram is exported alone; exportAll passes false
  // and gets the whole trace.
  if (part != exportData)
    WriteElectropherogram(document, part == exportElectropherogram, locale.decimalSeparator, out);
  return out.text;
}

void ExportToFile(const TZWData& document, const std::string& fileName, int part) {
  const std::string text = ExportText(document, part, ApplicationTitle());
  ReplaceFileOrRaise(fileName, text, "Cannot create file");
}
