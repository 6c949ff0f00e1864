#pragma once
// The window's conversion run: "Create PDF" and its end step, the copy of the
// pages into the converter, the progress shown and the converter's events.
#include <cstdint>
#include <string>

#include "office/ProgressEvents.h"

namespace pq {

class TFMain;
class TPostScriptToPDF;

class TConversionRun {
 public:
  explicit TConversionRun(TFMain& Form);

  // The converter's settings as the window creates it, and its events bound here.
  void SetUpConverter();
  void ConvertBtnClick();
  // PDFFile: the target as given (names need not be UTF-8); empty: the PDF field's.
  bool CreatePDF(const std::string& Name, bool Interactive, const std::string& PDFFile = {});
  bool CheckActiveDocument(const std::string& Name);
  void FinishRun();
  void CopySettingsToConverter();
  void ShowProgress(const std::string& Text, std::int32_t Maximum);
  void StepProgress();
  bool FileIsLocked(const std::string& Name);
  std::int32_t PostScriptToPDFInputNeeded(TPostScriptToPDF* Sender, std::string& Buffer,
                                          std::int32_t Len);
  void PostScriptToPDFMessage(TPostScriptToPDF* Sender, const std::string& Buffer,
                              std::int32_t Len);
  void PostScriptToPDFError(TPostScriptToPDF* Sender, const std::string& Buffer, std::int32_t Len);

  // The progress pair for the mark writers and the scanners.
  const TProgressEvents& ProgressEvents() const { return FProgressEvents; }

 private:
  TFMain& F;
  TProgressEvents FProgressEvents;
};

}  // namespace pq
