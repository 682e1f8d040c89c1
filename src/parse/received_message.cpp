#include "parse/received_message.hpp"

#include "parse/element_text.hpp"
#include "parse/path_table.hpp"

namespace pelm::detail {

void ReceivedMessage::ForEachNode(
    const std::function<void(std::int32_t index, const NodeView& node)>& visit) const {
  // Most tables repeat a few paths over and over, so each path's text is kept once it is put
  // together, within a budget. The distinct paths of a deep table take memory quadratic in its
  // depth: past the budget, a path is put together in the cursor's one buffer at each node.
  constexpr std::size_t kKeptUnits = std::size_t{4} << 20;
  std::vector<String> kept(nodes_.Paths().Size());
  std::vector<bool> isKept(kept.size());
  std::size_t keptUnits = 0;
  PathCursor cursor(nodes_.Paths());
  nodes_.ForEachNode([&](std::int32_t index, const NodeRecord& node) {
    std::u16string_view path;
    if (isKept[node.cPath]) {
      path = kept[node.cPath];
    } else {
      path = cursor.MoveTo(node.cPath);
      if (path.size() <= kKeptUnits - keptUnits) {
        keptUnits += path.size();
        kept[node.cPath] = path;
        isKept[node.cPath] = true;
      }
    }
    visit(index, NodeView{WithTexts(node, path, MarkerText(node.cMarker)),
                          static_cast<std::int32_t>(node.cPath)});
  });
}

String ReceivedMessage::NodeText(std::int32_t node) const {
  if (!textNodes_) textNodes_ = std::make_unique<NodeTable>();
  return detail::NodeText(node, nodes_, lines_, *textNodes_);
}

std::vector<Attribute> ReceivedMessage::NodeAttributes(std::int32_t node) const {
  AttributeTable table;
  GetAttributes(node, nodes_, lines_, table);
  std::vector<Attribute> attributes;
  attributes.reserve(table.Entries().size());
  for (const AttributeEntry& entry : table.Entries())
    attributes.push_back({entry.name, entry.value});
  return attributes;
}

}  // namespace pelm::detail
