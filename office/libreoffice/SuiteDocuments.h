// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// What the suite's documents of every kind answer alike: information, the
// printer, the window, the saved state, closing; printing for the printer
// asked for, in the copies asked for. Each kind adds its printing, paper and
// layout. Private to this folder.
#include <com/sun/star/lang/XComponent.hpp>

#include <cstdint>
#include <string>

#include "office/libreoffice/SuiteState.h"

namespace pq::lo {

class TSuiteDocument : public IOfficeDocument {
 public:
  TSuiteDocument(TSuiteState& State, Reference<css::lang::XComponent> Document)
      : state_(State), doc_(std::move(Document)) {}

  std::string FileName() override;
  TDocumentInfo Info() override;
  std::string Printer() override;
  void Print(const TPrintRequest& Request) override;
  TLayout Layout(const TLayoutRequest& Request, const TProgressEvents& Progress) override;
  TViewState ViewState() override;
  void RestoreViewState(const TViewState& State) override;
  bool Saved() override;
  void SetSaved(bool Value) override;
  void Close() override;

 protected:
  // Prints one copy of what Request asks for to Request.PdfFile.
  virtual void PrintOnce(const TPrintRequest& Request) = 0;
  // The selection of the document's view, as positions in its text.
  virtual void ReadSelection(TViewState& State) { (void)State; }
  virtual void SelectAgain(const TViewState& State) { (void)State; }
  // The paper of a page Width by Height points, named as the paper list does.
  static TDocumentPaper PaperOf(double Width, double Height, bool Landscape);
  // "LibreOffice Writer cannot print \"Comments\"".
  OfficeError Refused(const TPrintRequest& Request) const;

  TSuiteState& state_;
  Reference<css::lang::XComponent> doc_;
};

// The kinds' documents.
std::unique_ptr<IOfficeDocument> NewWriter(TSuiteState& State,
                                           Reference<css::lang::XComponent> Document);
std::unique_ptr<IOfficeDocument> NewCalc(TSuiteState& State,
                                         Reference<css::lang::XComponent> Document);
std::unique_ptr<IOfficeDocument> NewImpress(TSuiteState& State,
                                            Reference<css::lang::XComponent> Document);

}  // namespace pq::lo
