// SPDX-License-Identifier: AGPL-3.0-or-later
#include "office/libreoffice/LayoutValue.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace pq::lo {

namespace {

// Both ends are this build on this computer: numbers go as their bytes.
class TWriter {
 public:
  // Copied in the machine's own byte order and width, without padding between values.
  template <class T>
  requires std::is_arithmetic_v<T>
  void operator()(T Value) { out_.append(reinterpret_cast<const char*>(&Value), sizeof Value); }
  // The length goes first, as four bytes, so text may hold zero bytes: "ab" takes six bytes in
  // all.
  void operator()(const std::string& Text) {
    (*this)(static_cast<std::uint32_t>(Text.size()));
    out_ += Text;
  }
  // Preferred over the template for numbers, being no template itself; the cast to a byte then
  // leads there.
  void operator()(bool Value) { (*this)(static_cast<std::uint8_t>(Value)); }
  // One byte per enum value, so values must lie within 0 to 255 to come back unchanged.
  template <class T>
  requires std::is_enum_v<T>
  void operator()(T Value) { (*this)(static_cast<std::uint8_t>(Value)); }
  // A count, then each item through its Fields. These are defined further down and found at
  // instantiation through this class's namespace. Vectors inside items, such as a link's
  // rectangles, nest the same way.
  template <class T>
  void operator()(const std::vector<T>& Items) {
    (*this)(static_cast<std::uint32_t>(Items.size()));
    for (const T& item : Items) Fields(*this, item);
  }
  // Moves the buffer out, so it is the writer's last call.
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

// Mirrors TWriter overload for overload; a change to one format needs the same change in the
// other. It only views the bytes, which must outlive it.
class TReader {
 public:
  explicit TReader(std::string_view Bytes) : in_(Bytes) {}
  template <class T>
  requires std::is_arithmetic_v<T>
  void operator()(T& Value) { std::memcpy(&Value, Take(sizeof Value), sizeof Value); }
  void operator()(std::string& Text) {
    std::uint32_t n = 0;
    (*this)(n);
    Text.assign(Take(n), n);
  }
  // Read as a byte first: a bool holding any bit pattern but 0 or 1 would be undefined.
  void operator()(bool& Value) {
    std::uint8_t b = 0;
    (*this)(b);
    Value = b != 0;
  }
  template <class T>
  requires std::is_enum_v<T>
  void operator()(T& Value) {
    std::uint8_t b = 0;
    (*this)(b);
    Value = static_cast<T>(b);
  }
  template <class T>
  void operator()(std::vector<T>& Items) {
    std::uint32_t n = 0;
    (*this)(n);
    // Every item takes a byte at least: a count past the end is damage.
    if (n > in_.size()) throw OfficeError("The layout came back damaged");
    // The count has been checked against the bytes left, so a damaged one cannot ask for billions
    // of items.
    Items.resize(n);
    for (T& item : Items) Fields(*this, item);
  }
  // Bytes left over mean that the two sides disagree about the fields, even if every read
  // succeeded.
  void End() const {
    if (!in_.empty()) throw OfficeError("The layout came back damaged");
  }

 private:
  const char* Take(std::size_t N) {
    // Checked before the view moves, so each read, whatever its type, stays within the input.
    if (N > in_.size()) throw OfficeError("The layout came back damaged");
    const char* at = in_.data();
    in_.remove_prefix(N);
    return at;
  }
  std::string_view in_;
};

// Each value's fields, in one order for writing and reading. A field added to
// a value must be added here too: these sizes tell when one was.
static_assert(sizeof(TLayoutRect) == 4 * sizeof(double));
static_assert(sizeof(TLayoutPage) == 2 * sizeof(double));
static_assert(sizeof(TLayoutHeading) == 3 * sizeof(std::string) + 4 * sizeof(double));
static_assert(sizeof(TLayoutLink) ==
              sizeof(std::vector<TLayoutRect>) + sizeof(std::string) + 3 * sizeof(double));
static_assert(sizeof(TLayoutAnchor) == sizeof(std::string) + 2 * sizeof(double));
static_assert(sizeof(TLayoutSlide) == sizeof(std::string) + 2 * sizeof(double));
// Vectors have the same size whatever they hold, so one item type stands for all six lists.
static_assert(sizeof(TLayout) == 6 * sizeof(std::vector<TLayoutPage>));
static_assert(sizeof(TLayoutRequest) == sizeof(std::vector<std::string>) + 2 * sizeof(double));

// Dropping const lets one function serve both ways: Encode passes a const value and Decode one to
// fill.
template <class A, class T>
requires std::is_same_v<std::remove_const_t<T>, std::string>
void Fields(A& Io, T& Text) { Io(Text); }
// The comma operator runs from left to right, so the order written here is the order of the bytes.
template <class A, class T>
requires std::is_same_v<std::remove_const_t<T>, TLayoutRect>
void Fields(A& Io, T& R) { Io(R.Left), Io(R.Top), Io(R.Width), Io(R.Height); }
template <class A, class T>
requires std::is_same_v<std::remove_const_t<T>, TLayoutPage>
void Fields(A& Io, T& P) { Io(P.Width), Io(P.Height); }
template <class A, class T>
requires std::is_same_v<std::remove_const_t<T>, TLayoutHeading>
void Fields(A& Io, T& H) {
  Io(H.Style), Io(H.OutlineLevel), Io(H.StyleOutlineLevel), Io(H.Number), Io(H.Text);
  Io(H.Page), Io(H.Top), Io(H.AfterSameStyle);
}
template <class A, class T>
requires std::is_same_v<std::remove_const_t<T>, TLayoutLink>
void Fields(A& Io, T& L) { Io(L.Page), Io(L.Rects), Io(L.Target), Io(L.Address), Io(L.TargetPage); }
template <class A, class T>
requires std::is_same_v<std::remove_const_t<T>, TLayoutAnchor>
void Fields(A& Io, T& B) { Io(B.Name), Io(B.Page), Io(B.Top); }
template <class A, class T>
requires std::is_same_v<std::remove_const_t<T>, TLayoutSlide>
void Fields(A& Io, T& S) { Io(S.Number), Io(S.Title), Io(S.Hidden); }
template <class A, class T>
requires std::is_same_v<std::remove_const_t<T>, TLayout>
void Fields(A& Io, T& L) {
  Io(L.Pages), Io(L.Headings), Io(L.Links), Io(L.Bookmarks), Io(L.ReferenceMarks), Io(L.Slides);
}
template <class A, class T>
requires std::is_same_v<std::remove_const_t<T>, TLayoutRequest>
void Fields(A& Io, T& R) {
  Io(R.Headings), Io(R.HeadingStyles), Io(R.OutlineLevels), Io(R.Links), Io(R.Slides);
}

template <class T>
std::string Encode(const T& Value) {
  TWriter w;
  Fields(w, Value);
  return w.Take();
}

template <class T>
T Decode(std::string_view Bytes) {
  T value;
  TReader r(Bytes);
  Fields(r, value);
  // Reached only when every field was read; the value is returned only if nothing remains.
  r.End();
  return value;
}

}  // namespace

std::string EncodeLayoutRequest(const TLayoutRequest& Request) { return Encode(Request); }
TLayoutRequest DecodeLayoutRequest(std::string_view Bytes) { return Decode<TLayoutRequest>(Bytes); }
std::string EncodeLayout(const TLayout& Layout) { return Encode(Layout); }
TLayout DecodeLayout(std::string_view Bytes) { return Decode<TLayout>(Bytes); }

}  // namespace pq::lo
