// The Office stand-in answers as Office does.
#include <gtest/gtest.h>

#include "office/OfficeStandIn.h"

namespace pq {
namespace {

TEST(OfficeStandIn, PropertiesReadAsTextOrDateAndFailLikeOffice) {
  TOfficeStandIn office;
  TOfficeStandIn::TDocument doc;
  doc.Properties = {{1, std::string("Title")},
                    {11, TOfficeDateTime{2006, 3, 15, 14, 30, 5}},
                    {10, std::monostate()}};
  office.Programs[TDocumentMode::dmWord] = {std::string("11.0"), doc};
  auto d = office.ActiveDocument(TDocumentMode::dmWord);
  EXPECT_EQ(d->BuiltInDocumentPropertyText(1), "Title");
  EXPECT_EQ(d->BuiltInDocumentPropertyDate(11).Second, 5);
  EXPECT_EQ(d->BuiltInDocumentPropertyText(11), "2006-03-15 14:30:05");
  EXPECT_THROW(d->BuiltInDocumentPropertyDate(1), OfficeError);
  EXPECT_THROW(d->BuiltInDocumentPropertyText(10), OfficeError);
  EXPECT_THROW(d->BuiltInDocumentPropertyText(99), OfficeError);
  EXPECT_EQ(office.Version(TDocumentMode::dmWord), "11.0");
  EXPECT_THROW(office.Version(TDocumentMode::dmExcel), OfficeError);
  EXPECT_THROW(office.CreateOleObject("Excel.Application"), OfficeError);
}

}  // namespace
}  // namespace pq
