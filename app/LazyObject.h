// SPDX-License-Identifier: AGPL-3.0-or-later
#pragma once
// A child object made on first use. The window's dialogs cost more to build than the
// rest of the window; most runs never open them. Used like a pointer.
#include <functional>
#include <utility>

namespace pq {

template <class T>
class TLazy {
 public:
  using TFactory = std::function<T*()>;
  void SetFactory(TFactory Factory) { FFactory = std::move(Factory); }
  T* get() const {
    if (FObject == nullptr && FFactory) FObject = FFactory();
    return FObject;
  }
  T* operator->() const { return get(); }
  operator T*() const { return get(); }
  bool Created() const { return FObject != nullptr; }

 private:
  TFactory FFactory;
  mutable T* FObject = nullptr;  // owned by its Qt parent
};

}  // namespace pq
