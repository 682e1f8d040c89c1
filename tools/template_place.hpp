#pragma once

#include <pelmxml/component.hpp>
#include <pelmxml/string_array.hpp>
#include <pelmxml/template_line.hpp>

#include <cstdint>

namespace pelmcli {

// The template line that gives the n-th message line of its Build, counted as Build adds them:
// one message line for every template line but a section marker line; 0 when the template
// gives fewer.
std::int32_t TemplateLineOfMessageLine(const pelm::StringArray& lines, std::int32_t n);

}  // namespace pelmcli
