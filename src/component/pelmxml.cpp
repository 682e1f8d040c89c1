#include <pelmxml/component.hpp>

#include "component/state.hpp"

namespace pelm {

PELMXML::PELMXML() : PELMXML(HostClock()) {}

// The creation step: the same as ClearKeywordTable followed by ClearOutput.
PELMXML::PELMXML(std::shared_ptr<const Clock> clock)
    : state_(std::make_unique<State>(std::move(clock))) {
  ClearKeywordTable();
  ClearOutput();
}

PELMXML::~PELMXML() = default;

void PELMXML::ClearKeywordTable() { state_->keywords.ClearKeywordTable(); }

void PELMXML::ClearOutput() { state_->output.ClearOutput(); }

std::int16_t PELMXML::MessageLineCount() const { return state_->output.MessageLineCount(); }

String PELMXML::MessageLine(std::int16_t nLine) const { return state_->output.MessageLine(nLine); }

void PELMXML::SetKeywordValue(const String& cKeyWord, const String& cKeyValue) {
  state_->keywords.SetKeywordValue(cKeyWord, cKeyValue);
}

}  // namespace pelm
