// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// The suite's documents as the Office documents the program asks for: what
// all of them answer (properties, name, saved state), and the three kinds.
#include <com/sun/star/document/XDocumentProperties.hpp>
#include <com/sun/star/lang/XComponent.hpp>

#include <cstdint>
#include <memory>
#include <string>

#include "core/OfficeObjects.h"
#include "office/libreoffice/AutomationState.h"

namespace pq::lo {

// Makes the suite's documents usable through the program's own document interfaces. The New
// functions take a UNO component and give the caller sole ownership of the object made for it.
// TLoDocument holds the answers common to all kinds; a concrete class inherits it beside its
// interface and uses PQ_DOCUMENT_BASICS to connect the two. The state is kept by reference, so it
// must outlive the documents.
std::unique_ptr<IWordDocument> NewWriterDocument(TAutomationState& State,
                                                 Reference<css::lang::XComponent> Document);
std::unique_ptr<IExcelWorkbook> NewCalcDocument(TAutomationState& State,
                                                Reference<css::lang::XComponent> Document);
std::unique_ptr<IPowerPointPresentation> NewImpressDocument(
    TAutomationState& State, Reference<css::lang::XComponent> Document);
// A document of Mode's program answering only what every document does.
std::unique_ptr<IAutomationDocument> NewGenericDocument(TAutomationState& State,
                                                        Reference<css::lang::XComponent> Document,
                                                        TDocumentMode Mode);

// What every kind of document answers alike.
class TLoDocument {
 public:
  TLoDocument(TAutomationState& State, Reference<css::lang::XComponent> Doc)
      : state_(State), doc_(std::move(Doc)) {}

  // Takes 1 to 7 and 9 to 12; other numbers throw an OfficeError. 10 to 12 are the dates, written
  // out as text.
  std::string PropertyText(std::int32_t Index);
  // Takes 10 (printed), 11 (created) and 12 (modified), and throws an OfficeError when the date
  // has no value.
  TOfficeDateTime PropertyDate(std::int32_t Index);
  std::string Name();
  bool IsSaved();
  void MarkSaved(bool Value);

  // PropertyText needs it for number 9, the program's name.
  virtual TDocumentMode Mode() const = 0;
  virtual ~TLoDocument() = default;

 protected:
  // Has no Remote of its own, so it is to be called from inside one, as PropertyText and
  // PropertyDate do.
  Reference<css::document::XDocumentProperties> Properties();
  TAutomationState& state_;
  Reference<css::lang::XComponent> doc_;
};

// The class using it must inherit TLoDocument and an interface that declares these five methods as
// virtual; otherwise the overrides do not compile.
#define PQ_DOCUMENT_BASICS                                                   \
  std::string BuiltInDocumentPropertyText(std::int32_t Index) override {     \
    return PropertyText(Index);                                              \
  }                                                                          \
  TOfficeDateTime BuiltInDocumentPropertyDate(std::int32_t Index) override { \
    return PropertyDate(Index);                                              \
  }                                                                          \
  std::string FullName() override { return Name(); }                         \
  bool Saved() override { return IsSaved(); }                                \
  void SetSaved(bool Value) override { MarkSaved(Value); }

}  // namespace pq::lo
