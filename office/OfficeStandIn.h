#pragma once
// A small Office in memory: programs with versions, active documents with
// built-in properties, and late-bound application objects. Tests fill it with
// data; code drives it through IOfficeAutomation as it would drive Office.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "office/OfficeDocInfo.h"

namespace pq {

class TOfficeStandIn : public IOfficeAutomation {
 public:
  // A property without value (monostate) raises when read, as Office does.
  using TPropertyValue = std::variant<std::monostate, std::string, TOfficeDateTime>;

  struct TDocument {
    std::map<std::int32_t, TPropertyValue> Properties;
  };

  struct TProgram {
    std::optional<std::string> Version;       // none: reading it raises
    std::optional<TDocument> ActiveDocument;  // none: no document open
  };

  enum class TCreation : std::uint8_t { crCreated, crEmpty, crFails };

  // What CreateOleObject finds under a programmatic identifier.
  struct TRegisteredObject {
    TCreation Creation = TCreation::crCreated;
    std::optional<std::string> Version;
  };

  std::map<TDocumentMode, TProgram> Programs;
  std::map<std::string, TRegisteredObject> Objects;

  // What happened to the late-bound objects.
  int ObjectsCreated = 0;
  int ObjectsQuit = 0;

  std::string Version(TDocumentMode Mode) override;
  std::unique_ptr<IOfficeDocument> ActiveDocument(TDocumentMode Mode) override;
  std::unique_ptr<ILateBoundApplication> CreateOleObject(const std::string& ProgId) override;

 private:
  TProgram& ProgramOf(TDocumentMode Mode);
};

}  // namespace pq
