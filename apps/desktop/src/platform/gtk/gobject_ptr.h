// RAII owners for GLib/GObject references, and the hand-over of owned data to GLib callbacks.
#pragma once

#include <glib-object.h>

#include <functional>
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

/// Releases a GLib value of a type that is not a GObject with its own release function.
template <typename T, auto Release>
struct GRelease {
  void operator()(T* value) const { Release(value); }
};
/// An owned GLib value released by `Release` (g_bytes_unref, webkit_user_script_unref, ...).
template <typename T, auto Release>
using GOwned = std::unique_ptr<T, GRelease<T, Release>>;

/// An owned byte buffer.
using GBytesPtr = GOwned<GBytes, g_bytes_unref>;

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

/// Receives a GError from a call that reports one through a GError** and owns it afterwards.
class GErrorOut {
 public:
  explicit GErrorOut(GErrorPtr& owner) : owner_(owner) {}
  GErrorOut(const GErrorOut&) = delete;
  GErrorOut& operator=(const GErrorOut&) = delete;
  ~GErrorOut() { owner_.reset(error_); }
  // NOLINTNEXTLINE(google-explicit-constructor): it stands in for the GError** argument itself.
  operator GError**() { return &error_; }

 private:
  GErrorPtr& owner_;
  GError* error_ = nullptr;
};

/// Hands `data` to a GLib call that keeps it as user data until the matching release runs.
template <typename T>
[[nodiscard]] gpointer give_to_glib(std::unique_ptr<T> data) {
  return data.release();
}

/// The GDestroyNotify that deletes what give_to_glib handed over.
template <typename T>
void release_given(gpointer data) {
  std::unique_ptr<T> owned(static_cast<T*>(data));
}

/// The GClosureNotify that deletes what give_to_glib handed over to a signal connection.
template <typename T>
void release_given_closure(gpointer data, GClosure*) {
  std::unique_ptr<T> owned(static_cast<T*>(data));
}

/// Connects `handler` to `signal` of `instance` with `data`, which lives as long as the connection.
template <typename T>
void connect_owned(gpointer instance, const char* signal, GCallback handler, std::unique_ptr<T> data) {
  g_signal_connect_data(instance, signal, handler, give_to_glib(std::move(data)), release_given_closure<T>,
                        GConnectFlags{});
}

namespace detail {
inline gboolean run_main_thread_task(gpointer task) {
  (*static_cast<std::function<void()>*>(task))();
  return G_SOURCE_REMOVE;
}
}  // namespace detail

/// Runs `task` on the thread of the default main context: at once when called there, else queued.
inline void invoke_on_main_thread(std::function<void()> task) {
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, detail::run_main_thread_task,
                             give_to_glib(std::make_unique<std::function<void()>>(std::move(task))),
                             release_given<std::function<void()>>);
}

}  // namespace qm::gtk
