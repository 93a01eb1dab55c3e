// RAII owners for GLib/GObject references.
#pragma once

#include <glib-object.h>

#include <memory>
#include <utility>

namespace qm::gtk {

/// Owns one reference to a GObject; unrefs it when destroyed.
template <typename T>
class GObjectPtr {
 public:
  GObjectPtr() = default;
  /// Takes over a reference the caller already owns (a "transfer full" result).
  static GObjectPtr adopt(T* object) { return GObjectPtr(object); }
  /// Adds a reference of its own to a borrowed object.
  static GObjectPtr retain(T* object) {
    return GObjectPtr(object ? static_cast<T*>(g_object_ref(object)) : nullptr);
  }

  GObjectPtr(GObjectPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  GObjectPtr& operator=(GObjectPtr&& other) noexcept {
    if (this != &other) {
      reset();
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }
  GObjectPtr(const GObjectPtr&) = delete;
  GObjectPtr& operator=(const GObjectPtr&) = delete;
  ~GObjectPtr() { reset(); }

  void reset() {
    if (object_) g_object_unref(std::exchange(object_, nullptr));
  }
  [[nodiscard]] T* get() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  explicit GObjectPtr(T* object) : object_(object) {}
  T* object_ = nullptr;
};

/// Frees a g_malloc'd block.
struct GFree {
  void operator()(void* block) const { g_free(block); }
};
/// An owned g_malloc'd string.
using GCharPtr = std::unique_ptr<char, GFree>;

/// Frees a GError.
struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
/// An owned GError.
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

}  // namespace qm::gtk
