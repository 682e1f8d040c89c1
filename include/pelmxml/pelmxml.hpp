#pragma once

#include <pelmxml/attribute.hpp>
#include <pelmxml/build_check.hpp>
#include <pelmxml/clock.hpp>
#include <pelmxml/component.hpp>
#include <pelmxml/error.hpp>
#include <pelmxml/genlib.hpp>
#include <pelmxml/node_entry.hpp>
#include <pelmxml/string_array.hpp>
#include <pelmxml/template_line.hpp>
#include <pelmxml/text.hpp>
#include <pelmxml/variant.hpp>
