#pragma once
// The calculation engine as the model sees it. The model does not link the engine: the
// program (or a test) installs the engine's whole-document calculation here before a document
// is calculated, and the document's calculation calls it through RunDocumentCalculator.

#include <functional>

class TZWData;

// Calculates `document` in place; verbose runs write the full results and the report.
// Returns non-zero on success. Exceptions of the engine pass through.
using TDocumentCalculator = std::function<int(TZWData& document, bool verbose)>;

// Installs the calculator; an empty function removes it.
void SetDocumentCalculator(TDocumentCalculator calculator);
bool HasDocumentCalculator();
// Calls the installed calculator; raises "Internal error: no calculation engine installed"
// when there is none.
int RunDocumentCalculator(TZWData& document, bool verbose);
