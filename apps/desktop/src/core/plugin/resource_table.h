// Resource ids: one number space for everything the page holds open (files, found updates), and the
// one `close` that ends any of them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/plugin/plugin_host.h"

namespace qm {

/// A fresh resource id, never handed out before in this process (ids of different owners never clash).
[[nodiscard]] inline std::uint32_t next_resource_id() {
  static std::atomic<std::uint32_t> next{1};
  return next.fetch_add(1);
}

/// The owners of resources, each able to close the ids it handed out.
class ResourceOwners {
 public:
  /// Adds an owner: `close` drops the resource under an id and answers false when it has none.
  void add(std::function<bool(std::uint32_t rid)> close) {
    std::lock_guard lock(mutex_);
    owners_.push_back(std::move(close));
  }
  /// Closes `rid` at whichever owner holds it; false when none does.
  bool close(std::uint32_t rid) const {
    std::vector<std::function<bool(std::uint32_t)>> owners;
    {
      std::lock_guard lock(mutex_);
      owners = owners_;
    }
    for (const auto& owner : owners) {
      if (owner(rid)) return true;
    }
    return false;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<bool(std::uint32_t)>> owners_;
};

/// The slot of a resource owner made at set-up (before any window exists), already registered with
/// `resources` (when given) so that `close` reaches it once the slot is filled.
template <typename Owner>
[[nodiscard]] std::shared_ptr<std::shared_ptr<Owner>> resource_owner_slot(
    const std::shared_ptr<ResourceOwners>& resources) {
  auto slot = std::make_shared<std::shared_ptr<Owner>>();
  if (resources) {
    resources->add([slot](std::uint32_t rid) {
      auto owner = *slot;
      return owner && owner->close(rid);
    });
  }
  return slot;
}

/// The plug-in "resources": `close` ({rid}) ends the file or found update under that id.
[[nodiscard]] Plugin make_resources_plugin(const std::shared_ptr<const ResourceOwners>& owners);

}  // namespace qm
