// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// A Writer document's shapes, hyperlinks and fields as Word's.
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/text/XText.hpp>

#include <memory>

#include "core/OfficeObjects.h"
#include "office/libreoffice/WriterModel.h"

namespace pq::lo {

// Creates the Word-facing objects behind their interfaces, so callers need not know the
// implementing classes. Each factory takes shared ownership of the model, while link and field
// data arrive by value and do not follow later changes to the model's lists.
std::unique_ptr<IWordShape> NewShape(TRemote Remote, std::shared_ptr<TWriterModel> Model,
                                     Reference<css::drawing::XShape> Shape);
std::unique_ptr<IWordHyperlink> NewLink(TRemote Remote, std::shared_ptr<TWriterModel> Model,
                                        Reference<css::text::XText> Text, TLinkInfo Info);
std::unique_ptr<IWordField> NewField(TRemote Remote, std::shared_ptr<TWriterModel> Model,
                                     TFieldInfo Info);

}  // namespace pq::lo
