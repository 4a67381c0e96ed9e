#pragma once

#include "../link/LinkFixture.h"
#include "core/ProgramTransfer.h"

namespace varnox::testing {

// The program transfers on the link over the in-process board, with the link's boxes.
class ProgramFixture : public LinkFixture {
protected:
    core::ProgramTransfer programs{rs, prompter, events};
};

}  // namespace varnox::testing
