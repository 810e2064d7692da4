// The tables of the host's database, as the steps that build them: one
// step per schema version, in order. A later host adds steps at the end
// and never changes one that has shipped.
#pragma once

#include <span>

#include "database.h"

namespace serve {

std::span<const SchemaStep> hostSchema();

}  // namespace serve
