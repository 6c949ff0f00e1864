#include "office/OfficeStandIn.h"

#include <cstdio>

namespace pq {

namespace {

class TStandInDocument : public IOfficeDocument {
 public:
  explicit TStandInDocument(const TOfficeStandIn::TDocument& doc) : doc_(doc) {}

  std::string BuiltInDocumentPropertyText(std::int32_t Index) override {
    const TOfficeStandIn::TPropertyValue& v = Find(Index);
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* d = std::get_if<TOfficeDateTime>(&v)) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d->Year, d->Month, d->Day,
                    d->Hour, d->Minute, d->Second);
      return buf;
    }
    throw OfficeError("The property has no value");
  }

  TOfficeDateTime BuiltInDocumentPropertyDate(std::int32_t Index) override {
    const TOfficeStandIn::TPropertyValue& v = Find(Index);
    if (const auto* d = std::get_if<TOfficeDateTime>(&v)) return *d;
    if (std::holds_alternative<std::string>(v))
      throw OfficeError("Could not convert variant to date");
    throw OfficeError("The property has no value");
  }

 private:
  const TOfficeStandIn::TPropertyValue& Find(std::int32_t Index) const {
    auto it = doc_.Properties.find(Index);
    if (it == doc_.Properties.end()) throw OfficeError("Invalid index");
    return it->second;
  }

  TOfficeStandIn::TDocument doc_;
};

class TStandInObject : public ILateBoundApplication {
 public:
  TStandInObject(TOfficeStandIn& owner, std::optional<std::string> version)
      : owner_(owner), version_(std::move(version)) {}
  std::string Version() override {
    if (!version_) throw OfficeError("The object's version cannot be read");
    return *version_;
  }
  void Quit() override { ++owner_.ObjectsQuit; }

 private:
  TOfficeStandIn& owner_;
  std::optional<std::string> version_;
};

}  // namespace

TOfficeStandIn::TProgram& TOfficeStandIn::ProgramOf(TDocumentMode Mode) {
  auto it = Programs.find(Mode);
  if (it == Programs.end()) throw OfficeError("The program is not connected");
  return it->second;
}

std::string TOfficeStandIn::Version(TDocumentMode Mode) {
  TProgram& p = ProgramOf(Mode);
  if (!p.Version) throw OfficeError("The program's version cannot be read");
  return *p.Version;
}

std::unique_ptr<IOfficeDocument> TOfficeStandIn::ActiveDocument(TDocumentMode Mode) {
  TProgram& p = ProgramOf(Mode);
  if (!p.ActiveDocument) throw OfficeError("No document is open");
  return std::make_unique<TStandInDocument>(*p.ActiveDocument);
}

std::unique_ptr<ILateBoundApplication> TOfficeStandIn::CreateOleObject(const std::string& ProgId) {
  auto it = Objects.find(ProgId);
  if (it == Objects.end() || it->second.Creation == TCreation::crFails)
    throw OfficeError("Invalid class string");
  if (it->second.Creation == TCreation::crEmpty) return nullptr;
  ++ObjectsCreated;
  return std::make_unique<TStandInObject>(*this, it->second.Version);
}

}  // namespace pq
