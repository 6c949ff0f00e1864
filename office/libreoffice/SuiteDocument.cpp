// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/libreoffice/SuiteDocument.h"

#include <com/sun/star/document/XDocumentPropertiesSupplier.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/util/DateTime.hpp>
#include <com/sun/star/util/XModifiable.hpp>

#include <cstdio>

namespace pq::lo {

// Answers what can be asked of an open document whatever its kind: numbered properties, its file
// name and whether it has unsaved changes. Property texts and dates are read anew from the UNO
// document through Properties() at each call; a date wanted as text goes through PropertyDate
// first and is then formatted. The work runs inside Remote with a message for the failure.
// TGenericDocument offers these answers through IAutomationDocument, with a mode fixed when it is
// made.
std::string TLoDocument::PropertyText(std::int32_t Index) {
  return Remote(state_, "The document property cannot be read", [&]() -> std::string {
    Reference<css::document::XDocumentProperties> p = Properties();
    switch (Index) {
      case 1:
        return S(p->getTitle());
      case 2:
        return S(p->getSubject());
      case 3:
        return S(p->getAuthor());
      case 4: {
        std::string all;
        // The keywords "a" and "b" give "a, b"; a document without keywords gives an empty text.
        for (const OUString& k : p->getKeywords()) all += (all.empty() ? "" : ", ") + S(k);
        return all;
      }
      case 5:
        return S(p->getDescription());
      case 6:
        return S(p->getTemplateName());
      case 7:
        return S(p->getModifiedBy());
      // This one is not stored in the document: it follows from the mode of the wrapper.
      case 9:
        return ModeName(Mode());
      case 10:
      case 11:
      case 12: {
        // A date without a value makes PropertyDate throw, so no text of zeros is returned. Parts
        // are padded, a month of 3 becoming "03".
        TOfficeDateTime d = PropertyDate(Index);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", d.Year, d.Month, d.Day,
                      d.Hour, d.Minute, d.Second);
        return buf;
      }
      default:
        // Number 8 ends here too, as do 0 and numbers above 12.
        throw OfficeError("Invalid index");
    }
  });
}

TOfficeDateTime TLoDocument::PropertyDate(std::int32_t Index) {
  return Remote(state_, "The document property cannot be read", [&]() {
    Reference<css::document::XDocumentProperties> p = Properties();
    css::util::DateTime d;
    switch (Index) {
      case 10:
        d = p->getPrintDate();
        break;
      case 11:
        d = p->getCreationDate();
        break;
      case 12:
        d = p->getModificationDate();
        break;
      default:
        throw OfficeError("Could not convert variant to date");
    }
    // UNO marks a date that was never set with year 0, as the print date (10) of a document that
    // was never printed.
    if (d.Year == 0) throw OfficeError("The property has no value");
    return TOfficeDateTime{d.Year, d.Month, d.Day, d.Hours, d.Minutes, d.Seconds};
  });
}

std::string TLoDocument::Name() {
  return Remote(state_, "The document's name cannot be read", [&] {
    Reference<css::frame::XModel> model(doc_, UNO_QUERY_THROW);
    return PathFromUrl(model->getURL());
  });
}

bool TLoDocument::IsSaved() {
  return Remote(state_, "The document cannot be read", [&] {
    Reference<css::util::XModifiable> m(doc_, UNO_QUERY);
    // A document that cannot tell whether it was modified counts as saved.
    return !m.is() || !m->isModified();
  });
}

void TLoDocument::MarkSaved(bool Value) {
  Remote(state_, "The document cannot be changed", [&] {
    Reference<css::util::XModifiable> m(doc_, UNO_QUERY);
    // Only the modified flag changes, nothing is written to disk. Saved and modified are
    // opposites, hence the negation.
    if (m.is()) m->setModified(!Value);
  });
}

Reference<css::document::XDocumentProperties> TLoDocument::Properties() {
  Reference<css::document::XDocumentPropertiesSupplier> s(doc_, UNO_QUERY_THROW);
  return s->getDocumentProperties();
}

namespace {

class TGenericDocument : public IAutomationDocument, public TLoDocument {
 public:
  TGenericDocument(TAutomationState& State, Reference<css::lang::XComponent> Doc,
                   TDocumentMode Mode)
      : TLoDocument(State, std::move(Doc)), mode_(Mode) {}
  TDocumentMode Mode() const override { return mode_; }
  // Expands to the overrides that pass the interface's calls to TLoDocument.
  PQ_DOCUMENT_BASICS

 private:
  TDocumentMode mode_;
};

}  // namespace

std::unique_ptr<IAutomationDocument> NewGenericDocument(TAutomationState& State,
                                                        Reference<css::lang::XComponent> Document,
                                                        TDocumentMode Mode) {
  return std::make_unique<TGenericDocument>(State, std::move(Document), Mode);
}

}  // namespace pq::lo
