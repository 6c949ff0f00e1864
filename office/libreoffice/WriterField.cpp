// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/libreoffice/WriterItems.h"

#include "office/libreoffice/WriterContents.h"
#include "office/libreoffice/WriterRange.h"

namespace pq::lo {

namespace {

// Presents one field of the document as a Word field, working from a copy of its TFieldInfo, so
// type and positions stay as they were when the object was made. A table of contents differs in
// its code, which is read from the index at each call and can be written back.
class TField : public IWordField {
 public:
  TField(TRemote Remote, std::shared_ptr<TWriterModel> Model, TFieldInfo Info)
      : remote_(std::move(Remote)), m_(std::move(Model)), info_(std::move(Info)) {}
  std::int32_t Type() override { return info_.Type; }
  std::unique_ptr<IWordRange> Code() override {
    std::string code = info_.Code;
    std::function<void(const std::string&)> onSet;
    if (info_.Index.is()) {
      code = Call<std::string>(remote_, "The field cannot be read",
                               [&] { return TocCode(info_.Index); });
      // The callback holds its own references to index and model, not to this object, so it stays
      // usable after the field is gone.
      auto index = info_.Index;
      auto model = m_;
      onSet = [index, model](const std::string& Code) {
        // The entries' formats change; the text does not until the table is updated.
        model->KeepingText([&] { SetLinks(index, Code.find("\\h") != std::string::npos); });
      };
    }
    return DetachedRange(remote_, m_, code, std::move(onSet));
  }
  std::unique_ptr<IWordRange> Result() override {
    return TextRange(remote_, m_, m_->Body().Text, info_.Start, info_.End);
  }

 private:
  TRemote remote_;
  std::shared_ptr<TWriterModel> m_;
  TFieldInfo info_;
};

}  // namespace

std::unique_ptr<IWordField> NewField(TRemote Remote, std::shared_ptr<TWriterModel> Model,
                                     TFieldInfo Info) {
  return std::make_unique<TField>(std::move(Remote), std::move(Model), std::move(Info));
}

}  // namespace pq::lo
