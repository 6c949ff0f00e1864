// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/libreoffice/WriterItems.h"

#include <com/sun/star/text/XText.hpp>

#include <tuple>

#include "office/libreoffice/WriterRange.h"

namespace pq::lo {

namespace {

// Word's Address and SubAddress of a link target: the part after '#' names
// a place in the document; a file in the document's folder is named relative
// to it.
std::pair<std::string, std::string> SplitUrl(const OUString& Url, const std::string& Folder) {
  // A target such as "#Intro" names only a place, so the address stays empty and the rest,
  // "Intro", becomes the SubAddress.
  if (Url.startsWith("#")) return {"", S(Url.copy(1))};
  std::string address = S(Url), sub;
  // Only file targets are split at '#'. Any other URL stays whole in the address, its '#' part
  // included, and leaves sub empty.
  if (Url.startsWithIgnoreAsciiCase("file:")) {
    OUString file = Url;
    const sal_Int32 hash = file.indexOf('#');
    if (hash >= 0) {
      sub = S(file.copy(hash + 1));
      file = file.copy(0, hash);
    }
    address = PathFromUrl(file);
    // With Folder "/docs/", the path "/docs/img/a.png" becomes "img/a.png". The match relies on
    // Folder ending in "/": without it, "/docs2/a.png" would match too. A new document has an
    // empty Folder, and its links keep the full path.
    if (!Folder.empty() && address.rfind(Folder, 0) == 0) address = address.substr(Folder.size());
  }
  return {address, sub};
}

class TLink : public IWordHyperlink {
 public:
  TLink(TRemote Remote, std::shared_ptr<TWriterModel> Model, Reference<css::text::XText> Text,
        TLinkInfo Info)
      : remote_(std::move(Remote)),
        m_(std::move(Model)),
        text_(std::move(Text)),
        info_(std::move(Info)) {
    // The split is done once here, so the getters just return stored strings. It reads info_ and
    // m_ because the parameters have already been moved from.
    remote_("The hyperlink cannot be read",
            [&] { std::tie(address_, sub_) = SplitUrl(info_.Url, m_->Folder()); });
  }
  std::int32_t Type() override { return info_.Type; }
  std::string Address() override { return address_; }
  std::string SubAddress() override { return sub_; }
  std::unique_ptr<IWordRange> Range() override {
    // Start and End are the positions recorded when the text was read, counted in text_.
    return TextRange(remote_, m_, text_, info_.Start, info_.End);
  }
  std::unique_ptr<IWordShape> Shape() override {
    if (!info_.Shape.is()) throw OfficeError("This hyperlink has no shape");
    return NewShape(remote_, m_, info_.Shape);
  }

 private:
  TRemote remote_;
  std::shared_ptr<TWriterModel> m_;
  Reference<css::text::XText> text_;
  TLinkInfo info_;
  std::string address_, sub_;
};

}  // namespace

std::unique_ptr<IWordHyperlink> NewLink(TRemote Remote, std::shared_ptr<TWriterModel> Model,
                                        Reference<css::text::XText> Text, TLinkInfo Info) {
  return std::make_unique<TLink>(std::move(Remote), std::move(Model), std::move(Text),
                                 std::move(Info));
}

}  // namespace pq::lo
