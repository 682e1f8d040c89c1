/*
 * Forwards the operations of a PELMXML object to the parts of its State. The receiving side keeps
 * to state_->received: the AddInput forms fill it, Parse works on it and the node queries read it.
 * On the building side, SetKeywordValue fills state_->keywords, Build turns them and a template
 * into state_->output, and the Message readers take the result from there. The two sides share no
 * member, so clearing the input leaves a built message alone.
 */
#include <pelmxml/component.hpp>

#include "component/state.hpp"
#include "compose/template_builder.hpp"

#include <vector>

namespace pelm {
namespace {

// Build reads the clock at every call, so an object cannot be made without one.
std::shared_ptr<const Clock> Required(std::shared_ptr<const Clock> clock) {
  // Runs while the argument for State is worked out, so a null clock ends the constructor before a
  // State exists; Build later dereferences the clock without asking again.
  if (clock == nullptr) throw Error(ErrorKind::InvalidArgument, "a component needs a clock");
  return clock;
}

}  // namespace

PELMXML::PELMXML() : PELMXML(HostClock()) {}

// A new object starts as ClearKeywordTable followed by ClearOutput leave one.
PELMXML::PELMXML(std::shared_ptr<const Clock> clock)
    : state_(std::make_unique<State>(Required(std::move(clock)))) {
  ClearKeywordTable();
  ClearOutput();
}

// Releasing an object empties its input lines as ClearInput does.
PELMXML::~PELMXML() { ClearInput(); }

Variant PELMXML::AddInput(const String& cData) {
  state_->received.AddInput(cData);
  return {};
}

void PELMXML::AddInputBytes(std::string_view bytes) { state_->received.AddInputBytes(bytes); }

void PELMXML::AddInputFile(const std::string& path) { state_->received.AddInputFile(path); }

void PELMXML::AddInputStream(std::FILE* stream) { state_->received.AddInputStream(stream); }

String PELMXML::AttributeNames(std::int32_t nBegNode, std::int32_t nEndNode, std::int16_t nCount,
                               const String& cElement, const String& cAttribute) {
  return state_->received.AttributeNames(nBegNode, nEndNode, nCount, cElement, cAttribute);
}

void PELMXML::Build(const String& cAction, const StringArray& Template,
                    const Variant& bRetainFormat) {
  // The log and the BuildMemory belong to the object, not to one message: neither ClearOutput nor
  // ClearKeywordTable reaches them, so a time stamp or template reading kept from an earlier call
  // stays usable.
  detail::Build(cAction, Template, bRetainFormat, state_->keywords, state_->output, *state_->clock,
                state_->unfilled, state_->built);
}

std::vector<UnfilledPlaceholder> PELMXML::UnfilledPlaceholders() const {
  return state_->unfilled.Placeholders();
}

// Build stores the time stamp itself at every call, whether a template places it or not.
std::vector<String> PELMXML::UnusedKeywords() const {
  std::vector<String> keys = state_->keywords.UnreadKeys();
  // Erases from the fetched copy; the table keeps its key. Unread keys A, the time stamp key and B
  // come back as A and B.
  std::erase(keys, detail::kTimeStampKey);
  return keys;
}

// Also runs from the destructor, which is noexcept by default: an exception leaving this call
// there would end the program.
void PELMXML::ClearInput() { state_->received.ClearInput(); }

void PELMXML::ClearKeywordTable() { state_->keywords.Clear(); }

void PELMXML::ClearOutput() { state_->output.ClearOutput(); }

// The dispatcher treats a std::int32_t& parameter as an output and copies it back even after a
// throw.
void PELMXML::GetNodeBegEnd(std::int32_t nCurrPtr, std::int32_t& nNodeBeg,
                            std::int32_t& nNodeEnd) const {
  state_->received.GetNodeBegEnd(nCurrPtr, nNodeBeg, nNodeEnd);
}

std::int32_t PELMXML::GetNodePointer(std::int32_t nBegNode, std::int32_t nEndNode,
                                     std::int16_t nCount, const String& cElement,
                                     const String& cAttribute, const Variant& cValue) {
  // cValue is handed on unconverted, because a dispatched call that left it out passes
  // Variant::Missing() here.
  return state_->received.GetNodePointer(nBegNode, nEndNode, nCount, cElement, cAttribute, cValue);
}

std::int16_t PELMXML::MessageLineCount() const { return state_->output.MessageLineCount(); }

String PELMXML::MessageLine(std::int16_t nLine) const { return state_->output.MessageLine(nLine); }

std::string PELMXML::MessageBytes() const { return state_->output.MessageBytes(); }

String PELMXML::MessageText() const { return state_->output.MessageText(); }

String PELMXML::NodeValue(std::int32_t nBegNode, std::int32_t nEndNode, std::int16_t nCount,
                          const String& cElement, const String& cAttribute,
                          const Variant& vDefault) {
  return state_->received.NodeValue(nBegNode, nEndNode, nCount, cElement, cAttribute, vDefault);
}

void PELMXML::Parse() { state_->received.Parse(); }

void PELMXML::SetKeywordValue(const String& cKeyWord, const String& cKeyValue) {
  state_->keywords.SetKeywordValue(cKeyWord, cKeyValue);
}

std::int32_t PELMXML::NodeCount() const noexcept { return state_->received.NodeCount(); }

std::int32_t PELMXML::NodeSlotCount() const noexcept { return state_->received.NodeSlotCount(); }

NodeEntry PELMXML::Node(std::int32_t index) const { return state_->received.Node(index); }

String PELMXML::NodeText(std::int32_t node) const { return state_->received.NodeText(node); }

std::vector<Attribute> PELMXML::NodeAttributes(std::int32_t node) const {
  return state_->received.NodeAttributes(node);
}

void PELMXML::ForEachNode(
    const std::function<void(std::int32_t index, const NodeView& node)>& visit) const {
  state_->received.ForEachNode(visit);
}

}  // namespace pelm
