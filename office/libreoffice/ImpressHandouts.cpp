// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/libreoffice/ImpressHandouts.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/drawing/XDrawPage.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/presentation/XHandoutMasterSupplier.hpp>
#include <com/sun/star/presentation/XPresentationPage.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "office/PrintedLinks.h"
#include "office/PrintedPdf.h"

namespace pq::lo {

namespace {

// Makes a PDF of handouts by rebuilding each handout page on a notes page of a hidden copy of the
// presentation. PrintHandoutsToPdf stores and loads the copy, ExportHandouts sets the handout
// master's layout, reads its frames as slots and fills them with page shapes, and the suite
// exports just those notes pages. The copy is closed and its file removed on success and failure
// alike; a failure inside the work also removes the PDF.
struct TSlot {
  css::awt::Point Position;
  css::awt::Size Size;
};

// The handout master's slide frames, row by row as Impress fills them.
std::vector<TSlot> Slots(const Reference<css::drawing::XDrawPage>& Master) {
  std::vector<TSlot> slots;
  for (sal_Int32 i = 0; i < Master->getCount(); ++i) {
    Reference<css::lang::XServiceInfo> info(Master->getByIndex(i), UNO_QUERY);
    // Its slide frames are page shapes.
    if (!info.is() || !info->supportsService("com.sun.star.drawing.PageShape")) continue;
    Reference<css::drawing::XShape> shape(info, UNO_QUERY_THROW);
    slots.push_back({shape->getPosition(), shape->getSize()});
  }
  // Top to bottom, then left to right, so the k-th slot takes the k-th slide of a group.
  std::sort(slots.begin(), slots.end(), [](const TSlot& a, const TSlot& b) {
    return a.Position.Y != b.Position.Y ? a.Position.Y < b.Position.Y : a.Position.X < b.Position.X;
  });
  return slots;
}

// Lays the handout pages out in Copy and exports them to Pdf.
void ExportHandouts(const Reference<css::lang::XComponent>& Copy, std::int16_t Layout,
                    const std::vector<std::int32_t>& Slides, const std::string& Pdf) {
  Reference<css::drawing::XDrawPage> master =
      Reference<css::presentation::XHandoutMasterSupplier>(Copy, UNO_QUERY_THROW)
          ->getHandoutMasterPage();
  Reference<css::beans::XPropertySet> masterProps(master, UNO_QUERY_THROW);
  // The layout must be set before the frames are read, as the slots are to be those of this many
  // slides per page.
  masterProps->setPropertyValue("Layout", Any(Layout));
  const Any width = masterProps->getPropertyValue("Width");
  const Any height = masterProps->getPropertyValue("Height");
  const std::vector<TSlot> slots = Slots(master);
  // With no slots the loop below would advance by zero and never end.
  if (slots.empty()) throw OfficeError("LibreOffice Impress has no handout layout for this");

  Reference<css::container::XIndexAccess> pages(
      Reference<css::drawing::XDrawPagesSupplier>(Copy, UNO_QUERY_THROW)->getDrawPages(),
      UNO_QUERY_THROW);
  Reference<css::lang::XMultiServiceFactory> factory(Copy, UNO_QUERY_THROW);
  std::string range;
  // With two slots, slides 1, 3, 4, 6, 7 form the groups 1 and 3, 4 and 6, and 7. The notes pages
  // of 1, 4 and 7 carry them, and the range becomes "1,4,7".
  for (std::size_t first = 0; first < Slides.size(); first += slots.size()) {
    // The notes page of the first slide of the group carries the handout page.
    Reference<css::drawing::XDrawPage> notes =
        Reference<css::presentation::XPresentationPage>(pages->getByIndex(Slides[first] - 1),
                                                        UNO_QUERY_THROW)
            ->getNotesPage();
    Reference<css::beans::XPropertySet> notesProps(notes, UNO_QUERY_THROW);
    // The slot positions are measured on the handout master, so the notes page takes its size.
    notesProps->setPropertyValue("Width", width);
    notesProps->setPropertyValue("Height", height);
    // Each removal moves the rest down, so index 0 is taken until none is left. What the notes
    // page held would otherwise print among the slides.
    while (notes->getCount() > 0)
      notes->remove(Reference<css::drawing::XShape>(notes->getByIndex(0), UNO_QUERY_THROW));
    // The last group may be short; its remaining slots get no frame.
    for (std::size_t k = 0; k < slots.size() && first + k < Slides.size(); ++k) {
      Reference<css::drawing::XShape> frame(
          factory->createInstance("com.sun.star.drawing.PageShape"), UNO_QUERY_THROW);
      notes->add(frame);
      frame->setPosition(slots[k].Position);
      frame->setSize(slots[k].Size);
      // PageNumber is 1-based like Slides and picks the slide the frame shows.
      Reference<css::beans::XPropertySet>(frame, UNO_QUERY_THROW)
          ->setPropertyValue("PageNumber", Any(static_cast<sal_Int16>(Slides[first + k])));
    }
    if (!range.empty()) range += ',';
    range += std::to_string(Slides[first]);
  }

  // Slides is already the caller's choice, hidden ones included or not. Hidden slides are
  // therefore let through here, or a group led by one would lose its whole handout page.
  const std::vector<css::beans::PropertyValue> filter{
      Prop("ExportNotesPages", Any(true)), Prop("ExportOnlyNotesPages", Any(true)),
      Prop("ExportHiddenSlides", Any(true)), Prop("ExportBookmarks", Any(false)),
      Prop("PageRange", Any(U(range)))};
  Reference<css::frame::XStorable>(Copy, UNO_QUERY_THROW)
      ->storeToURL(
          U(FileUrl(Pdf)),
          Seq({Prop("FilterName", Any(OUString("impress_pdf_Export"))),
               Prop("FilterData", Any(css::uno::Sequence<css::beans::PropertyValue>(
                                      filter.data(), static_cast<sal_Int32>(filter.size()))))}));
}

}  // namespace

std::int16_t HandoutLayout(std::int32_t SlidesPerPage) {
  switch (SlidesPerPage) {
    case 1:
      return 22;
    case 2:
      return 23;
    case 3:
      return 24;
    case 4:
      return 25;
    case 9:
      return 27;
    // Any other number also gets the six-slide layout. No slide is lost by that, because the
    // export steps by the slots it finds and not by the number asked for.
    default:
      return 26;  // six
  }
}

void PrintHandoutsToPdf(const Reference<css::frame::XDesktop2>& Desktop,
                        const Reference<css::lang::XComponent>& Document,
                        std::int32_t SlidesPerPage, const std::vector<std::int32_t>& Slides,
                        const std::string& PdfFile) {
  // Refused before any file is written or the clean-up is set up.
  if (Slides.empty()) throw OfficeError("There are no slides to print");
  const std::string copyFile = PdfFile + ".handouts.odp";
  Reference<css::lang::XComponent> copy;
  std::error_code ec;
  // Holds references, so it sees the copy that is assigned only later. It must be declared after
  // copy and copyFile, which then outlive it.
  struct TCleanUp {
    Reference<css::lang::XComponent>& Copy;
    const std::string& File;
    ~TCleanUp() {
      if (Copy.is()) {
        // The copy is closed before its file is removed. An exception must not leave a destructor,
        // least of all while another one is under way.
        try {
          Reference<css::util::XCloseable>(Copy, UNO_QUERY_THROW)->close(true);
        } catch (const css::uno::Exception&) {
        }
      }
      std::error_code ec;
      std::filesystem::remove(File, ec);
    }
  } cleanUp{copy, copyFile};
  try {
    // The user's presentation stays as it is: the layout goes into a copy.
    Reference<css::frame::XStorable>(Document, UNO_QUERY_THROW)
        ->storeToURL(U(FileUrl(copyFile)), Seq({Prop("FilterName", Any(OUString("impress8")))}));
    // A copy of our own: no entry in the recent documents.
    copy = Reference<css::frame::XComponentLoader>(Desktop, UNO_QUERY_THROW)
               ->loadComponentFromURL(
                   U(FileUrl(copyFile)), "_blank", 0,
                   Seq({Prop("Hidden", Any(true)), Prop("PickListEntry", Any(false))}));
    if (!copy.is()) throw OfficeError("LibreOffice Impress could not open a copy of the slides");
    ExportHandouts(copy, HandoutLayout(SlidesPerPage), Slides, PdfFile);
    // Places in the slides are addresses of the copy; files, of the document's folder.
    KeepPrintedLinksInDocument(PdfFile, DocumentFile(Document), {}, copyFile);
  } catch (const std::runtime_error& e) {
    // No half-made PDF stays behind. The error code keeps a file that was never written from
    // raising an error that hides the first one.
    std::filesystem::remove(PdfFile, ec);
    throw OfficeError(e.what());
  } catch (...) {
    std::filesystem::remove(PdfFile, ec);
    // UNO exceptions do not derive from std::runtime_error, so they come here and go on unchanged.
    throw;
  }
}

}  // namespace pq::lo
