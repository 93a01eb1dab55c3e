// The compiled-in data built from tests/fixtures/dist, beside the real page build's.
#pragma once

#include "core/page/compiled_data.h"

namespace qm::fixture {
/// Same configuration, scripts and icons as the program, page files from the small fixture.
const CompiledData& compiled_data();
}  // namespace qm::fixture
