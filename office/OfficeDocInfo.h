#pragma once
// The Office object model as far as document information reads it: the
// attached program's version, a late-bound Excel object, and the active
// document's built-in properties. Every failed call raises OfficeError.
#include <cstdint>
#include <memory>
#include <string>

#include "office/DocumentMode.h"
#include "office/OfficeError.h"

namespace pq {

// A date and time as Office reports it (local time).
struct TOfficeDateTime {
  std::int32_t Year = 0;
  std::int32_t Month = 0;
  std::int32_t Day = 0;
  std::int32_t Hour = 0;
  std::int32_t Minute = 0;
  std::int32_t Second = 0;
};

// A Word document, Excel workbook or PowerPoint presentation.
class IOfficeDocument {
 public:
  virtual ~IOfficeDocument() = default;
  // BuiltInDocumentProperties(Index), its value converted to text.
  virtual std::string BuiltInDocumentPropertyText(std::int32_t Index) = 0;
  // BuiltInDocumentProperties(Index), its value converted to a date and time.
  virtual TOfficeDateTime BuiltInDocumentPropertyDate(std::int32_t Index) = 0;
};

// An application object created late-bound by its programmatic identifier.
class ILateBoundApplication {
 public:
  virtual ~ILateBoundApplication() = default;
  virtual std::string Version() = 0;
  virtual void Quit() = 0;
};

class IOfficeAutomation {
 public:
  virtual ~IOfficeAutomation() = default;
  // Version of the attached application of the mode's program.
  virtual std::string Version(TDocumentMode Mode) = 0;
  // ActiveDocument (Word), ActiveWorkbook (Excel) or ActivePresentation
  // (PowerPoint) of the attached application.
  virtual std::unique_ptr<IOfficeDocument> ActiveDocument(TDocumentMode Mode) = 0;
  // A new application object ("Excel.Application"); null when the result is empty.
  virtual std::unique_ptr<ILateBoundApplication> CreateOleObject(const std::string& ProgId) = 0;
};

}  // namespace pq
