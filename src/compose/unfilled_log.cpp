/*
 * Resolves each logged entry's key number against the stored keys, so entries sharing one key
 * yield records with equal key text, in logged order.
 */
#include "compose/unfilled_log.hpp"

namespace pelm::detail {

std::vector<UnfilledPlaceholder> UnfilledLog::Placeholders() const {
  std::vector<UnfilledPlaceholder> placeholders;
  placeholders.reserve(entries_.size());
  for (const Entry& e : entries_) {
    placeholders.push_back({e.line, e.placeholder.position,
                            keys_[static_cast<std::size_t>(e.placeholder.key)],
                            e.placeholder.attribute});
  }
  return placeholders;
}

}  // namespace pelm::detail
